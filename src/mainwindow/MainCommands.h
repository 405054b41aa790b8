#pragma once
// Command dispatch of the main window's menu bar (MenuBar1) and toolbar (Toolbar1), by item
// name without regard to letter case.
//
// Integration API for the main window:
//  - MenuBar1 and Toolbar1 call dispatchMenuCommand / dispatchToolbarCommand themselves when an
//    item is chosen; the window only shows them (setMenuBar(MenuBar1::instance()), a Toolbar1 as
//    tbMain) and calls modMainForm::initMainForm (see modMainForm.h).
//  - The viewer that Back, Forward, Home and the Edit commands act on comes from
//    setViewerProvider (the main window's HTMLViewer1).
//  - The main-window operations have built-in defaults that do what the window's methods do
//    (AddWebsiteClick: show frmAdd and refill it; Settings: show frmSettings; Sites: show
//    frmSites; FullscreenStart: enter Kid Mode; Quit: close the main window). A window that has
//    methods of its own for them registers them with setOperation; tests do the same to record.
#include <QString>

#include <functional>

namespace platform {
class HTMLViewer;
}

namespace MainCommands {

// Names of the main-window operations the commands call.
inline const QString opAddWebsiteClick = QStringLiteral("AddWebsiteClick");
inline const QString opSettings = QStringLiteral("Settings");
inline const QString opSites = QStringLiteral("Sites");
inline const QString opFullscreenStart = QStringLiteral("FullscreenStart");
inline const QString opQuit = QStringLiteral("Quit");

// Replaces an operation (an empty function restores the built-in default).
void setOperation(const QString& op, std::function<void()> fn);
// Runs an operation: the registered one, else the built-in default.
void runOperation(const QString& op);
// Forgets every registered operation and the viewer provider (tests).
void resetOperations();

void setViewerProvider(std::function<platform::HTMLViewer*()> provider);
// The main window's viewer, or nullptr while there is none.
platform::HTMLViewer* mainViewer();

// A menu item was chosen: runs its command. True when the name is a menu command
// (every bound item, the Edit items and Quit), false for top-level menus and unknown names.
// During a stay in Kid Mode only the Edit items run; every other name does nothing (false).
bool dispatchMenuCommand(const QString& name);
// A toolbar item was clicked: the website buttons, then the program's commands.
// True when the name ran something; nothing runs during a stay in Kid Mode.
bool dispatchToolbarCommand(const QString& name);

// The Edit commands (EditUndo, EditCut, EditCopy, EditPaste, EditClear, EditSelectAll) on the
// focused text field, else on the focused viewer, else on the main window's viewer.
bool editCommand(const QString& name);

} // namespace MainCommands
