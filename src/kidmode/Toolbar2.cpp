/*
 * Builds the Kid Mode window's toolbar: three picture actions, a separator, then a fourth picture
 * action. Each action's object name is its command name, and the window's click handler reads that
 * name. A null packaged picture gives an action with no icon.
 */
#include "kidmode/Toolbar2.h"

#include "foundation/PackagedItems.h"

#include <QAction>
#include <QIcon>
#include <QPixmap>

namespace {

QIcon iconOf(const QImage& picture)
{
    return picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture));
}

QAction* pushItem(QToolBar* bar, const QString& name, const QString& caption, const QImage& picture)
{
    auto* a = new QAction(iconOf(picture), caption, bar);
    a->setObjectName(name);
    a->setEnabled(true);
    a->setToolTip(QString());
    bar->addAction(a);
    return a;
}

} // namespace

Toolbar2::Toolbar2(QWidget* parent) : QToolBar(parent)
{
    setObjectName(QStringLiteral("Toolbar21"));
    tiBack = pushItem(this, QStringLiteral("tiBack"), QStringLiteral("Back"), Arrow_10());
    tiForward = pushItem(this, QStringLiteral("tiForward"), QStringLiteral("Forward"), Arrow_8());
    tiHome = pushItem(this, QStringLiteral("tiHome"), QStringLiteral("Home"), House());
    // addSeparator returns the separator's own action, so it also gets a name and text. The
    // window's handler matches no command to that name, so it does nothing.
    ToolItem1 = addSeparator();
    ToolItem1->setObjectName(QStringLiteral("ToolItem1"));
    ToolItem1->setText(QStringLiteral("Untitled"));
    tiExit = pushItem(this, QStringLiteral("tiExit"), QStringLiteral("Exit"), Delete_3());
}
