#pragma once
// Stand-in window: its accessor and title, until the window itself is built.
#include <QPointer>
#include <QWidget>

class frmHelp : public QWidget {
    Q_OBJECT
public:
    // The single instance, created on first use.
    static frmHelp* instance();

private:
    frmHelp();
    static inline QPointer<frmHelp> s_instance;
};
