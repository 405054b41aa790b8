#pragma once
// Stand-in window: its accessor and title, until the window itself is built.
#include <QPointer>
#include <QWidget>

class frmAdd : public QWidget {
    Q_OBJECT
public:
    // The single instance, created on first use.
    static frmAdd* instance();
    // Refills the window from the page last begun in the main window.
    void updateForm();

private:
    frmAdd();
    static inline QPointer<frmAdd> s_instance;
};
