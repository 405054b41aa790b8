#pragma once
// Stand-in window: its accessor and title, until the window itself is built.
#include <QPointer>
#include <QWidget>

class frmSettings : public QWidget {
    Q_OBJECT
public:
    // The single instance, created on first use.
    static frmSettings* instance();

private:
    frmSettings();
    static inline QPointer<frmSettings> s_instance;
};
