/*
 * Builds the main window's toolbar in a fixed order of buttons and named separators, keeping each
 * action in its member. A single actionTriggered connection sends the objectName of whatever
 * action was clicked to MainCommands::dispatchToolbarCommand, so actions appended after
 * construction dispatch with no wiring of their own. item() finds any action by name, ignoring
 * case.
 */
#include "mainwindow/Toolbar1.h"

#include "mainwindow/MainCommands.h"
#include "foundation/PackagedItems.h"

#include <QAction>
#include <QIcon>
#include <QPixmap>

namespace {

// The tooltip is cleared explicitly; a null image from the icon function leaves a text-only
// button.
QAction* makeButton(Toolbar1* bar, const char* name, const QString& caption, QImage (*icon)())
{
    auto* a = new QAction(bar);
    a->setObjectName(QString::fromLatin1(name));
    a->setEnabled(true);
    a->setText(caption);
    a->setToolTip(QString());
    const QImage pic = icon();
    if (!pic.isNull())
        a->setIcon(QIcon(QPixmap::fromImage(pic)));
    bar->addAction(a);
    return a;
}

// Separators get a name so item() can find them like buttons.
QAction* makeSeparator(Toolbar1* bar, const char* name)
{
    QAction* a = bar->addSeparator();
    a->setObjectName(QString::fromLatin1(name));
    a->setText(QStringLiteral("Untitled"));
    return a;
}

} // namespace

Toolbar1::Toolbar1(QWidget* parent) : QToolBar(parent)
{
    setObjectName(QStringLiteral("tbMain"));
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setIconSize(QSize(32, 32));
    // The window's context menu would offer to hide the toolbar; nothing here asks for that.
    toggleViewAction()->setEnabled(false);
    toggleViewAction()->setVisible(false);

    tiBack = makeButton(this, "tiBack", QStringLiteral("Back"), &v_1_07092);
    tiForward = makeButton(this, "tiForward", QStringLiteral("Forward"), &v_1_08011);
    tiHome = makeButton(this, "tiHome", QStringLiteral("Home"), &v_1_01032);
    ToolItem3 = makeSeparator(this, "ToolItem3");
    tiAddWebsite = makeButton(this, "tiAddWebsite", QStringLiteral("Add Website"), &v_1_09041);
    tiSites = makeButton(this, "tiSites", QStringLiteral("Manage Websites"), &v_1_0211);
    tiSettings = makeButton(this, "tiSettings", QStringLiteral("Preferences"), &v_1_0908);
    ToolItem1 = makeSeparator(this, "ToolItem1");
    tiFullscreen = makeButton(this, "tiFullscreen", QStringLiteral("Enter Kid Mode"), &v_1_05011);
    ToolItem2 = makeSeparator(this, "ToolItem2");
    // The set-up always replaces this caption with the product website's, or removes the button.
    tbWebsite = makeButton(this, "tbWebsite", QStringLiteral("Website"), &v_1_03081);

    // actionTriggered covers every action the bar holds at click time, not only those created
    // here.
    connect(this, &QToolBar::actionTriggered, this, &Toolbar1::tbMain_Action);
}

QAction* Toolbar1::item(const QString& name) const
{
    for (QAction* a : actions()) {
        if (a->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return a;
    }
    return nullptr;
}

void Toolbar1::tbMain_Action(QAction* item)
{
    // A null action is ignored instead of being passed on.
    if (item)
        MainCommands::dispatchToolbarCommand(item->objectName());
}
