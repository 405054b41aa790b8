#pragma once
// Stand-in window: its accessor and title, until the window itself is built.
#include <QPointer>
#include <QWidget>

class frmLangs : public QWidget {
    Q_OBJECT
public:
    // The single instance, created on first use.
    static frmLangs* instance();

protected:
    // Closing ends the calling window's claim on re-translation.
    void closeEvent(QCloseEvent* e) override;

private:
    frmLangs();
    static inline QPointer<frmLangs> s_instance;
};
