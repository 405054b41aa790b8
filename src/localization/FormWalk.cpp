/*
 * Picks out the named controls, menu bar, menu items and toolbar buttons of a window and builds
 * the caption keys they are looked up by. Every helper is stateless, so one window walk can call
 * them in any order.
 */
#include "localization/FormWalk.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QVariant>
#include <QWidgetAction>

namespace modLanguages::formwalk {

bool isOwnControl(const QObject* o)
{
    const QString name = o->objectName();
    // A control counts only with a non-empty name that does not start with "qt_"; the prefix check
    // is case-sensitive.
    return !name.isEmpty() && !name.startsWith(QStringLiteral("qt_"));
}

QString controlKey(const QString& formKey, const QObject* control)
{
    QString key = formKey + u'_' + control->objectName();
    const QVariant index = control->property("ctlIndex");
    // A missing or non-numeric property reads as 0 and adds nothing: form "frmMain" with control
    // "cmdGo" and ctlIndex 2 gives "frmMain_cmdGo2", and with index 0 gives "frmMain_cmdGo".
    if (index.isValid() && index.toInt() > 0)
        key += QString::number(index.toInt());
    return key;
}

QList<QPointer<QWidget>> ownControls(QWidget* w)
{
    QList<QPointer<QWidget>> controls;
    // findChildren searches at any depth, so nested controls are included; the QPointer lets a
    // caller skip a control deleted while the list is used.
    for (QWidget* c : w->findChildren<QWidget*>()) {
        if (isOwnControl(c))
            controls << c;
    }
    return controls;
}

QMenuBar* menuBarOf(QWidget* w)
{
    // A main window counts only its menu widget, and gives nullptr when that widget is not a
    // QMenuBar; other widgets give the first QMenuBar child found at any depth.
    if (auto* mw = qobject_cast<QMainWindow*>(w))
        return qobject_cast<QMenuBar*>(mw->menuWidget());
    return w->findChild<QMenuBar*>();
}

QString menuName(const QAction* menuAction)
{
    if (const QMenu* m = menuAction->menu(); m && !m->objectName().isEmpty())
        return m->objectName();
    return menuAction->objectName();
}

QString menuItemName(const QAction* item)
{
    if (item->isSeparator())
        return QString();
    return item->menu() ? menuName(item) : item->objectName();
}

QList<QAction*> toolbarButtons(const QToolBar* bar)
{
    QList<QAction*> buttons;
    for (QAction* a : bar->actions()) {
        // Actions that embed a widget are left out along with separators and unnamed actions.
        if (a->isSeparator() || a->objectName().isEmpty() || qobject_cast<QWidgetAction*>(a))
            continue;
        buttons << a;
    }
    return buttons;
}

} // namespace modLanguages::formwalk
