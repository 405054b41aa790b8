#pragma once
// The splash window: the splash picture for a moment, then the main window or Kid Mode.
#include <QPointer>
#include <QWidget>

class QLabel;
class QTimer;

class frmSplash : public QWidget {
    Q_OBJECT
public:
    static frmSplash* instance();

    // The splash timer's period; tests shorten it before the window is created.
    static inline int periodMs = 3000;

    QLabel* imgSplash = nullptr;
    QTimer* timSplash = nullptr;

    void timSplash_Action();

protected:
    // The user cannot close the splash window; it only hides itself.
    void closeEvent(QCloseEvent* e) override;

private:
    frmSplash();
    void Event_Open();

    static inline QPointer<frmSplash> s_instance;
};
