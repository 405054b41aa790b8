/*
 * Applies the override table to one window. changeFormIcons walks the window's child widgets and
 * then its menu bar, and builds each lookup key from formKey, an underscore and the control's
 * objectName. getIcon answers each key from aIconArray, and an icon is replaced only when that
 * answer is not a null image.
 */
#include "mainwindow/modIcons.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

namespace modIcons {

QImage getIcon(const QString& name)
{
    QImage result;
    // The loop never breaks at a match, so among duplicate names the latest entry's image stands;
    // null entries are skipped.
    for (const auto& entry : aIconArray) {
        if (entry && entry->Name.compare(name, Qt::CaseInsensitive) == 0)
            result = entry->Image;
    }
    return result;
}

namespace {

void applyTo(QAction* action, const QString& key)
{
    if (!action)
        return;
    const QImage pic = getIcon(key);
    if (!pic.isNull())
        action->setIcon(QIcon(QPixmap::fromImage(pic)));
}

// Qt's own helper widgets (toolbar extension, menu bar extension) are not the window's controls.
bool isInternal(const QObject* o)
{
    return o->objectName().startsWith(QLatin1String("qt_"));
}

} // namespace

void changeFormIcons(QWidget* window, const QString& formKey)
{
    if (!window)
        return;
    // Example: formKey "frmMain" and a tool button named "tbBack" look up "frmMain_tbBack", and
    // "FRMMAIN_TBBACK" in the table matches too.
    const QString prefix = formKey + QLatin1Char('_');

    const auto children = window->findChildren<QWidget*>();
    for (QWidget* child : children) {
        if (isInternal(child))
            continue;
        // Toolbars are reached through their QActions, so items that are plain actions rather than
        // child widgets get icons as well.
        if (auto* bar = qobject_cast<QToolBar*>(child)) {
            for (QAction* a : bar->actions())
                applyTo(a, prefix + a->objectName());
        } else if (auto* button = qobject_cast<QToolButton*>(child)) {
            if (qobject_cast<QToolBar*>(button->parentWidget()))
                continue;  // a toolbar's buttons are reached through its actions
            const QImage pic = getIcon(prefix + button->objectName());
            if (!pic.isNull())
                button->setIcon(QIcon(QPixmap::fromImage(pic)));
        }
    }

    // A menu bar directly under the window is preferred; only without one is the first menu bar
    // deeper in the tree used.
    QMenuBar* menuBar = window->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
    if (!menuBar)
        menuBar = window->findChild<QMenuBar*>();
    if (!menuBar)
        return;
    for (QAction* top : menuBar->actions()) {
        QMenu* menu = top->menu();
        // A top entry that carries a submenu is keyed by the menu's objectName rather than the
        // action's.
        const QString name = menu ? menu->objectName() : top->objectName();
        applyTo(top, prefix + name);
        if (!menu)
            continue;
        // Only the items directly inside each top menu are visited; deeper submenus are not
        // walked.
        for (QAction* item : menu->actions())
            applyTo(item, prefix + item->objectName());
    }
}

} // namespace modIcons
