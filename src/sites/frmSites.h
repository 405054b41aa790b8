#pragma once
// Stand-in window: its accessor and title, until the window itself is built.
#include <QPointer>
#include <QWidget>

class frmSites : public QWidget {
    Q_OBJECT
public:
    // The single instance, created on first use.
    static frmSites* instance();

private:
    frmSites();
    static inline QPointer<frmSites> s_instance;
};
