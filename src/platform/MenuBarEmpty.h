#pragma once
// A menu bar without menus, one shared instance, for windows that show no menus of their own.
#include <QMenuBar>
#include <QPointer>

class MenuBarEmpty : public QMenuBar {
    Q_OBJECT
public:
    // The shared instance, created on first use. It has no parent: a window that shows it must
    // not take ownership of it (QMainWindow::setMenuBar would).
    static MenuBarEmpty* instance();

private:
    MenuBarEmpty();
    static inline QPointer<MenuBarEmpty> s_instance;
};
