/*
 * Applies the loaded captions to one window: its title, each named label, button, group box, tab
 * and toolbar button, then its menu bar. Keys come from the formwalk helpers and are looked up
 * with getCaption; an empty caption keeps the current text. For the main window it also calls the
 * plugged-in list-column setup, even when translation is switched off.
 */
#include "localization/modLanguages.h"

#include "localization/FormWalk.h"
#include "foundation/modTessaro.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTabWidget>
#include <QToolBar>
#include <QVariant>

namespace modLanguages {

namespace {

using formwalk::controlKey;
using formwalk::menuBarOf;
using formwalk::menuName;

// Outside menus a "&" in a translation must show as itself, not become a mnemonic.
QString literalAmpersands(QString text)
{
    // Each "&" is doubled, so "Save & Exit" shows the ampersand instead of underlining the next
    // letter.
    return text.replace(u'&', QStringLiteral("&&"));
}

void translateControl(QWidget* control, const QString& formKey)
{
    if (auto* tabs = qobject_cast<QTabWidget*>(control)) {
        const QString base = controlKey(formKey, control);
        for (int i = 0; i < tabs->count(); ++i) {
            // Tab keys add the tab position from 0 to the control key, such as "frmMain_tabs0" and
            // "frmMain_tabs1".
            const QString text = getCaption(base + QString::number(i));
            if (!text.isEmpty())
                tabs->setTabText(i, literalAmpersands(text));
        }
        return;
    }
    if (auto* bar = qobject_cast<QToolBar*>(control)) {
        for (QAction* a : formwalk::toolbarButtons(bar)) {
            // Toolbar button keys use the action's name with no index.
            const QString text = getCaption(formKey + u'_' + a->objectName());
            if (!text.isEmpty())
                a->setText(literalAmpersands(text));
        }
        return;
    }

    const bool takesText = qobject_cast<QLabel*>(control) || qobject_cast<QAbstractButton*>(control)
        || qobject_cast<QGroupBox*>(control);
    if (!takesText)
        return;
    const QString text = getCaption(controlKey(formKey, control));
    if (text.isEmpty())
        return;
    if (auto* label = qobject_cast<QLabel*>(control)) {
        // Plain text shows markup in a translation as written; a label turns "&" into a mnemonic
        // only with a buddy, so only then is it doubled.
        label->setTextFormat(Qt::PlainText);
        label->setText(label->buddy() ? literalAmpersands(text) : text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        // Setting a caption must not run the control's handlers.
        const QSignalBlocker block(button);
        button->setText(literalAmpersands(text));
    } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
        group->setTitle(literalAmpersands(text));
    }
}

void translateMenuBar(QMenuBar* bar, const QString& formKey)
{
    for (QAction* top : bar->actions()) {
        QMenu* menu = top->menu();
        if (!menu)
            continue;
        const QString name = menuName(top);
        if (!name.isEmpty()) {
            const QString text = getCaption(formKey + u'_' + name);
            if (!text.isEmpty())
                menu->setTitle(text);
        }
        // Only one level below each top menu is walked: a submenu gets its title, but its own
        // items are not translated here.
        for (QAction* item : menu->actions()) {
            const QString itemName = formwalk::menuItemName(item);
            if (itemName.isEmpty())
                continue;
            const QString text = getCaption(formKey + u'_' + itemName);
            if (text.isEmpty())
                continue;
            if (item->menu())
                item->menu()->setTitle(text);
            else
                item->setText(text);
        }
    }
}

} // namespace

void translateForm(QWidget* w, const QString& formKey)
{
    if (!w)
        return;
    const bool isMain = formKey.compare(QStringLiteral("FRMMAIN"), Qt::CaseInsensitive) == 0;

    if (!bNoTrans) {
        rbCaptionLocal = getCaption(QStringLiteral("RBPROGNAME"));
        // The program-name caption becomes the main window's title only when rbCustID is 6; a
        // non-blank form caption looked up next replaces it.
        if (!rbCaptionLocal.isEmpty() && modTessaro::rbCustID == 6 && isMain)
            w->setWindowTitle(rbCaptionLocal);
        const QString title = getCaption(formKey + QStringLiteral("_CAPTION"));
        // A blank or whitespace-only caption keeps the current title.
        if (!title.trimmed().isEmpty())
            w->setWindowTitle(title);

        // The controls as they stand when the walk starts, in creation order.
        for (const QPointer<QWidget>& c : formwalk::ownControls(w)) {
            // A control deleted during the walk, for example by a handler, reads as null and is
            // skipped.
            if (c)
                translateControl(c, formKey);
        }

        if (QMenuBar* bar = menuBarOf(w))
            translateMenuBar(bar, formKey);
    }

    // This runs whether or not bNoTrans is set.
    if (isMain && frmMainInitListColumns)
        frmMainInitListColumns();
}

} // namespace modLanguages
