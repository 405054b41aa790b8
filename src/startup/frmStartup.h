#pragma once
// The invisible start-up window: decides between the user agreement and the splash window.
#include <QPointer>
#include <QWidget>

class frmStartup : public QWidget {
    Q_OBJECT
public:
    // The single instance; creating it runs its open handler (the start-up decision).
    static frmStartup* instance();

    // The agreement while "UserAgreement2" is empty, else the splash window.
    void doOpen();
    void continueLoad();

private:
    frmStartup();
    void Event_Open();

    static inline QPointer<frmStartup> s_instance;
};
