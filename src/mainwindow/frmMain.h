#pragma once
// The parent's main window (shell): maximized, its page viewer; closing it ends the program.
#include <QMainWindow>
#include <QPointer>

namespace platform {
class HTMLViewer;
}

class frmMain : public QMainWindow {
    Q_OBJECT
public:
    // The single instance; creating it runs its open handling, which leaves it maximized.
    static frmMain* instance();

    platform::HTMLViewer* HTMLViewer1 = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    frmMain();
    void Event_Open();
    void Event_Close();

    static inline QPointer<frmMain> s_instance;
};
