#pragma once
// The main window's menu bar: File, Edit, Go, Languages, About and Help.
//
// Every menu and item carries its command name as objectName ("FileMenu", "mnuAddWebsite",
// "UntitledMenu1" for a separator); a top-level QMenu and its menuAction() both carry the menu's
// name. Texts keep their "&" access keys. Shortcuts are written as "Cmd+Shift+H" and the menu
// command key "Cmd" is Ctrl here. Items also carry two dynamic properties: "menuClass"
// ("MenuItem", "PrefsMenuItem", "QuitMenuItem") and "shortcutText" (the written shortcut; absent
// on separators and top-level menus).
//
// Choosing an item runs MainCommands::dispatchMenuCommand(objectName), so the window that shows
// the bar needs no wiring of its own: QMainWindow::setMenuBar(MenuBar1::instance()).
#include <QMenuBar>
#include <QKeySequence>
#include <QString>

class QAction;
class QMenu;

class MenuBar1 : public QMenuBar {
    Q_OBJECT
public:
    // The shared bar, built on the first call. A window that takes it with setMenuBar owns it;
    // once that window is gone the next call builds a new one.
    static MenuBar1* instance();

    explicit MenuBar1(QWidget* parent = nullptr);

    // Each builds one top-level menu with its items and appends it to the bar.
    void FileMenu();
    void EditMenu();
    void mnuGo();
    void mnuLanguages();
    void mnuAbout();
    void mnuHelp();

    // The top-level menu or item of that name (case ignored); nullptr when there is none.
    QAction* item(const QString& name) const;
    QMenu* menu(const QString& name) const;

    // "Cmd+Shift+H" -> Ctrl+Shift+H, "Cmd++" -> Ctrl+Plus, "F1" -> F1, "" -> no shortcut.
    static QKeySequence shortcutFromText(const QString& text);

private:
    QMenu* addTopMenu(const QString& name, const QString& text);
};
