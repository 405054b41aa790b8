#pragma once
// Shown while the preference store cannot say where the start goes (the agreement, the main
// window or Kid Mode): it says so and offers to quit, nothing else.
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;

class frmPrefsWait : public QWidget {
    Q_OBJECT
public:
    static frmPrefsWait* instance();
    static frmPrefsWait* existing();

    QLabel* lblWait = nullptr;
    QPushButton* cmdQuit = nullptr;

    // Shows the window with the text of the message key.
    void showWaiting(const QString& messageKey);

protected:
    // Closing it ends the program, as Quit does.
    void closeEvent(QCloseEvent* e) override;

private:
    frmPrefsWait();
    static inline QPointer<frmPrefsWait> s_instance;
};
