#pragma once
// The invisible start-up window: decides between the user agreement and the splash window, and
// after the splash between the main window and Kid Mode. While the preference store cannot say
// which, only the waiting window shows, and the decision is tried again.
#include <QPointer>
#include <QWidget>

class QTimer;

class frmStartup : public QWidget {
    Q_OBJECT
public:
    // The single instance; creating it runs its open handler (the start-up decision).
    static frmStartup* instance();
    // The window when it exists, without creating it (and deciding again).
    static frmStartup* existing();

    // The agreement while "UserAgreement2" is empty, else the splash window.
    void doOpen();
    void continueLoad();
    // After the splash: Kid Mode when the current user's "chkRunStart" is on (from the hidden main
    // window's timer), else the main window.
    void openMain();
    // Kid Mode could not begin (the store could not be read for the stay): the waiting window,
    // never the main window, and the start tried again.
    void kidModeStartFailed();

    // Between tries while the store cannot be read; each try waits at most the store's own
    // short time.
    static inline int retryMs = 1000;
    QTimer* timRetry = nullptr;

private:
    frmStartup();
    void Event_Open();
    enum class Step { Decide, OpenMain };
    void waitForPrefs(Step step, const QString& messageKey);
    void stopWaiting();

    Step m_retryStep = Step::Decide;
    bool m_kidModeSaid = false;  // the last reading put this start in Kid Mode
    static inline QPointer<frmStartup> s_instance;
};
