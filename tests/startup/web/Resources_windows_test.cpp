// The packaged language files against the program's real windows: every control that shows a
// fixed text has an item in every packaged language, under the key the translation engine asks
// for, and no item of a real window names a control that window does not have (or one whose
// text the program sets itself, which a translation would overwrite).
#include "kidmode/kidwin_Fixture.h"
#include "kidmode/web/kidwin_WebFixture.h"

#include "kidmode/frmBrowser.h"
#include "kidmode/frmNewBrowser.h"
#include "kidmode/frmPass.h"
#include "languagefiles/frmHelp.h"
#include "languagefiles/frmLangs.h"
#include "mainwindow/frmAbout.h"
#include "mainwindow/frmMain.h"
#include "settings/frmProxy.h"
#include "settings/frmSettings.h"
#include "sites/frmAdd.h"
#include "sites/frmScreenshot.h"
#include "sites/frmSites.h"
#include "foundation/Resources.h"
#include "startup/frmAgreement.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

struct LanguageItems {
    QString name;
    QSet<QString> keys; // upper case: lookups ignore letter case
};

// The item keys of each language group of a packaged file, read independently of the engine.
QList<LanguageItems> packagedKeys(const QString& text)
{
    QList<LanguageItems> out;
    static const QRegularExpression groupRe(
        "<LANGUAGE_NAME>([^<]*)</LANGUAGE_NAME>.*?<TRANSLATION_ITEMS>\\n(.*?)</TRANSLATION_ITEMS>",
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression itemRe("^<([A-Za-z0-9_]+)>.*</\\1>$");
    auto it = groupRe.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        LanguageItems g{m.captured(1), {}};
        for (const QString& line : m.captured(2).split(u'\n', Qt::SkipEmptyParts)) {
            const auto im = itemRe.match(line);
            if (im.hasMatch())
                g.keys.insert(im.captured(1).toUpper());
        }
        out << g;
    }
    return out;
}

// What one window offers the translation engine.
struct WindowKeys {
    QSet<QString> fixedText; // controls, tabs, tool buttons and menus that show a layout text
    QSet<QString> all;       // every key the engine would look up, title included
};

QString controlKey(const QString& formKey, const QObject* c)
{
    QString key = formKey + u'_' + c->objectName();
    const QVariant index = c->property("ctlIndex");
    if (index.isValid() && index.toInt() > 0)
        key += QString::number(index.toInt());
    return key.toUpper();
}

// Walks the window as the translation engine does. valueControls: controls whose text the
// program puts there itself (they must carry no item).
WindowKeys collect(QWidget* w, const QString& formKey, const QStringList& valueControls)
{
    WindowKeys k;
    k.all << (formKey + QStringLiteral("_CAPTION")).toUpper();
    auto add = [&](const QString& key, const QString& text, const QString& name) {
        if (valueControls.contains(name))
            return;
        k.all << key;
        if (!text.isEmpty())
            k.fixedText << key;
    };
    for (QWidget* c : w->findChildren<QWidget*>()) {
        const QString name = c->objectName();
        if (name.isEmpty() || name.startsWith(QStringLiteral("qt_")))
            continue;
        if (auto* tabs = qobject_cast<QTabWidget*>(c)) {
            for (int i = 0; i < tabs->count(); ++i)
                add((formKey + u'_' + name + QString::number(i)).toUpper(), tabs->tabText(i), name);
        } else if (auto* bar = qobject_cast<QToolBar*>(c)) {
            for (QAction* a : bar->actions())
                if (!a->isSeparator() && !a->objectName().isEmpty())
                    add((formKey + u'_' + a->objectName()).toUpper(), a->text(), a->objectName());
        } else if (auto* l = qobject_cast<QLabel*>(c)) {
            add(controlKey(formKey, c), l->text(), name);
        } else if (auto* b = qobject_cast<QAbstractButton*>(c)) {
            add(controlKey(formKey, c), b->text(), name);
        } else if (auto* g = qobject_cast<QGroupBox*>(c)) {
            add(controlKey(formKey, c), g->title(), name);
        }
    }
    auto* mw = qobject_cast<QMainWindow*>(w);
    if (QMenuBar* bar = mw ? qobject_cast<QMenuBar*>(mw->menuWidget()) : w->findChild<QMenuBar*>()) {
        for (QAction* top : bar->actions()) {
            if (!top->menu())
                continue;
            add((formKey + u'_' + top->menu()->objectName()).toUpper(), top->text(), top->menu()->objectName());
            for (QAction* item : top->menu()->actions())
                if (!item->isSeparator())
                    add((formKey + u'_' + item->objectName()).toUpper(), item->text(), item->objectName());
        }
    }
    return k;
}

} // namespace

class ResourcesWindowItems : public KidwinTest {
protected:
    void SetUp() override
    {
        kidwinServer(); // every host name reaches the local server, never the internet
        KidwinTest::SetUp();
        Resources::setFolderOverride(QString());
        Resources::clearCache();
        ASSERT_FALSE(Resources::folder().isEmpty());
        program = packagedKeys(LocalizationLocal());
        shared = packagedKeys(LocalizationGlobal());
        ASSERT_GE(program.size(), 4);
        ASSERT_EQ(program.size(), shared.size());
    }

    void TearDown() override
    {
        if (frmBrowser::existing())
            modKidBrowser::FullscreenEnd();
        for (frmNewBrowser* p : frmNewBrowser::openWindows())
            p->close();
        QList<QPointer<QWidget>> doomed;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!w->parentWidget())
                doomed << w;
        for (const auto& w : doomed)
            delete w.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Resources::clearCache();
        KidwinTest::TearDown();
    }

    // Every fixed text has an item in every language; every item of the window is one the
    // engine looks up. fixedTitle: the window's designed title is a text to translate.
    void check(QWidget* w, const QString& formKey, const QStringList& valueControls, bool fixedTitle = false)
    {
        ASSERT_TRUE(w);
        SCOPED_TRACE(formKey.toStdString());
        WindowKeys k = collect(w, formKey, valueControls);
        if (fixedTitle)
            k.fixedText << (formKey + QStringLiteral("_CAPTION")).toUpper();
        ASSERT_FALSE(k.fixedText.isEmpty());
        const QString prefix = formKey.toUpper() + u'_';
        for (qsizetype i = 0; i < program.size(); ++i) {
            SCOPED_TRACE(program[i].name.toStdString());
            for (const QString& key : k.fixedText)
                EXPECT_TRUE(program[i].keys.contains(key) || shared[i].keys.contains(key))
                    << "no item for " << key.toStdString();
            for (const QSet<QString>* keys : {&program[i].keys, &shared[i].keys})
                for (const QString& key : *keys)
                    if (key.startsWith(prefix))
                        EXPECT_TRUE(k.all.contains(key)) << "item names no translatable control: " << key.toStdString();
        }
    }

    QList<LanguageItems> program, shared;
};

TEST_F(ResourcesWindowItems, AgreementAboutAndPasswordWindows)
{
    check(frmAgreement::instance(), QStringLiteral("FRMAGREEMENT"), {QStringLiteral("imgBanner")});
    check(frmAbout::instance(), QStringLiteral("FRMABOUT"),
          {QStringLiteral("txtProgramName"), QStringLiteral("txtVersion"), QStringLiteral("txtOwner"),
           QStringLiteral("txtWebsite")});
    check(frmPass::instance(), QStringLiteral("FRMPASS"), {});
    check(frmSettings::instance(), QStringLiteral("FRMSETTINGS"), {});
}

TEST_F(ResourcesWindowItems, ConnectionSettingsWindow)
{
    // The status line's design text is shown while no mode is stored, so it keeps its item.
    check(frmProxy::instance(), QStringLiteral("FRMPROXY"), {});
}

TEST_F(ResourcesWindowItems, MainAndKidModeWindows)
{
    frmMain* main = frmMain::instance();
    // Website buttons carry their sites' names; the status line shows the viewer's status.
    QStringList mainValues = {QStringLiteral("txtStatus")};
    for (QAction* a : main->findChildren<QAction*>())
        if (a->objectName().startsWith(QStringLiteral("tbWebsite")))
            mainValues << a->objectName();
    check(main, QStringLiteral("FRMMAIN"), mainValues);

    modKidBrowser::FullscreenStart();
    check(frmBrowser::existing(), QStringLiteral("FRMBROWSER"), {QStringLiteral("txtStatus")});
}

TEST_F(ResourcesWindowItems, SiteWindows)
{
    // The editor's title is put together by the program; the other two come from their items.
    check(frmSites::instance(), QStringLiteral("FRMSITES"), {});
    check(frmAdd::instance(), QStringLiteral("FRMADD"), {}, true);
    check(frmScreenshot::instance(), QStringLiteral("FRMSCREENSHOT"), {}, true);
}

TEST_F(ResourcesWindowItems, LanguageAndHelpWindows)
{
    modLanguages::strLang = QStringLiteral("English - English");
    // The product name and the translation-source line are the program's own texts.
    check(frmLangs::instance(), QStringLiteral("FRMLANGS"),
          {QStringLiteral("txtProgramName"), QStringLiteral("lblSource")}, true);
    check(frmHelp::instance(), QStringLiteral("FRMHELP"), {}, true);
}
