#pragma once
// How the window translator walks a window and keys its texts. Text collection for translators
// walks the same way, so a collected key is always one the translator looks up.
#include <QList>
#include <QPointer>
#include <QString>

class QAction;
class QMenuBar;
class QObject;
class QToolBar;
class QWidget;

namespace modLanguages::formwalk {

// A control of the window's own (Qt's helper widgets carry no name or a "qt_" one).
bool isOwnControl(const QObject* o);
// Window key, "_", the control's name, and its array index when above 0.
QString controlKey(const QString& formKey, const QObject* control);
// The window's own controls as they stand now, in creation order.
QList<QPointer<QWidget>> ownControls(QWidget* w);
// The window's menu bar, nullptr when it has none.
QMenuBar* menuBarOf(QWidget* w);
// The name of a menu's action: its menu's name, else the action's own.
QString menuName(const QAction* menuAction);
// The name a menu item is keyed by ("" when it has none or is a separator).
QString menuItemName(const QAction* item);
// The items of a toolbar that are buttons: no separators, no widgets, none without a name.
QList<QAction*> toolbarButtons(const QToolBar* bar);

} // namespace modLanguages::formwalk
