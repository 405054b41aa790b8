// The packaged language files carry every menu and toolbar item of the main window in every
// packaged language, and no two entries a user picks among share an access key.
#include "localization/lang_EveryLanguage.h"
#include "support/TempDataHome.h"

#include "localization/modLanguages.h"
#include "mainwindow/MenuBar1.h"
#include "mainwindow/Toolbar1.h"
#include "foundation/Resources.h"
#include "foundation/modTessaro.h"

#include <QMainWindow>
#include <QMenu>
#include <QSet>

namespace {

// Returns the lower-cased character that follows the first single '&'. A "&&" is an escaped
// literal and is skipped. For example, "Cu&t" gives 't', "A&&B" gives a null QChar, and "Save &&
// &Quit" gives 'q'. Because the loop stops one short of the end, a trailing '&' also gives null.
QChar accessKey(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&')) {
            if (text.at(i + 1) == QLatin1Char('&')) {
                ++i;
                continue;
            }
            return text.at(i + 1).toLower();
        }
    }
    return QChar();
}

// Access keys of a group of entries must differ; entries without one are fine.
void expectDistinctKeys(const QList<QAction*>& entries, const QString& language)
{
    // Keys are lower-cased by accessKey, so "&File" and "&file" count as a clash.
    QSet<QChar> seen;
    for (QAction* a : entries) {
        const QChar k = accessKey(a->text());
        if (k.isNull())
            continue;
        EXPECT_FALSE(seen.contains(k)) << language.toStdString() << ": " << a->text().toStdString();
        seen.insert(k);
    }
}

// SetUp clears the resource override and cache, so the packaged language files are the ones read.
// TearDown empties aLangData and sets strLangShort back to "en", so later tests do not inherit the
// last language checked.
class MenusTranslation : public TempDataHome {
protected:
    void SetUp() override
    {
        TempDataHome::SetUp();
        Resources::setFolderOverride(QString());
        Resources::clearCache();
        modTessaro::rbProgName = QStringLiteral("Wimblo");
        modLanguages::setMessages();
    }
    void TearDown() override
    {
        modLanguages::aLangData.clear();
        modLanguages::strLangShort = QStringLiteral("en");
        TempDataHome::TearDown();
    }
};

} // namespace

TEST_F(MenusTranslation, EveryPackagedLanguageNamesEveryItem)
{
    // The body runs once per packaged language, with that language loaded into aLangData.
    inEveryPackagedLanguage([&](const QString& language) {
        ASSERT_FALSE(modLanguages::aLangData.isEmpty());

        QMainWindow window;
        // setMenuBar hands the bar to the window, which deletes it when the window goes out of
        // scope.
        auto* bar = new MenuBar1;
        window.setMenuBar(bar);
        auto* tools = new Toolbar1(&window);
        window.addToolBar(tools);
        // The translation of the form is what puts the texts on the items. Each item is then
        // checked against getCaption under "FRMMAIN_" plus its objectName, e.g. "FRMMAIN_EditCut".
        modLanguages::translateForm(&window, QStringLiteral("FRMMAIN"));

        QList<QAction*> tops = bar->actions();
        for (QAction* top : tops) {
            QList<QAction*> items;
            for (QAction* a : top->menu()->actions()) {
                if (a->isSeparator())
                    continue;
                items << a;
                const QString text = modLanguages::getCaption(QStringLiteral("FRMMAIN_") + a->objectName());
                EXPECT_FALSE(text.isEmpty()) << a->objectName().toStdString();
                // The window's translation put it on the item.
                EXPECT_EQ(a->text(), text) << a->objectName().toStdString();
            }
            const QString menuText = modLanguages::getCaption(QStringLiteral("FRMMAIN_") + top->objectName());
            EXPECT_FALSE(menuText.isEmpty()) << top->objectName().toStdString();
            EXPECT_EQ(top->text(), menuText) << top->objectName().toStdString();
            // Keys must differ within each menu and among the top-level menus, but may repeat
            // across different menus.
            expectDistinctKeys(items, language);
        }
        expectDistinctKeys(tops, language);

        for (QAction* a : tools->actions()) {
            // tbWebsite is skipped, in line with the toolbar test, which also leaves its caption
            // unchecked.
            if (a->isSeparator() || a == tools->tbWebsite)
                continue;
            const QString text = modLanguages::getCaption(QStringLiteral("FRMMAIN_") + a->objectName());
            EXPECT_FALSE(text.isEmpty()) << a->objectName().toStdString();
            // A toolbar caption shows an "&" as itself.
            EXPECT_EQ(a->text(), QString(text).replace(QLatin1Char('&'), QLatin1String("&&")))
                << a->objectName().toStdString();
        }
        // The About window's labels must exist in every language too, even though that window is
        // not built here.
        for (const char* key : {"FRMABOUT_lblVersion", "FRMABOUT_lblOwner", "FRMABOUT_lblWebsite"})
            EXPECT_FALSE(modLanguages::getCaption(QLatin1String(key)).isEmpty()) << key;
    });
}
