// The English template from the program's real windows: its items translate the windows so that
// collecting again gives the same lines, and Make File leaves the screen as it found it.
#include "kidmode/kidwin_Fixture.h"
#include "kidmode/web/kidwin_WebFixture.h"

#include "kidmode/frmBrowser.h"
#include "languagefiles/TranslationTemplates.h"
#include "languagefiles/frmLangs.h"
#include "mainwindow/frmMain.h"
#include "platform/HTMLViewer.h"
#include "settings/frmSettings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace modLanguages;

namespace {

// Names the windows that are shown while it is installed.
struct ShowSpy : QObject {
    // Object names in the order their Show events arrive.
    QStringList shown;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Only top-level windows count; child widgets being shown are ignored.
        if (e->type() == QEvent::Show && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow())
            shown << o->objectName();
        // Returning false lets every event go on to its widget unchanged.
        return false;
    }
};

} // namespace

class TemplateWindows : public KidwinTest {
protected:
    void SetUp() override
    {
        // The server is in place before the base set-up and before the main window loads its home
        // page.
        kidwinServer();
        KidwinTest::SetUp();
        bNoTrans = false;
        main = frmMain::instance();
        main->show();
        // Waiting for the home page means the main window is fully loaded before its texts are
        // collected.
        ASSERT_TRUE(kidwinWaitFor([&] { return modKidBrowser::isHomePage(main->HTMLViewer1->currentURL()); }));
    }
    void TearDown() override
    {
        // Globals are reset and the windows removed so no test's state reaches the next one.
        bNoTrans = false;
        aLangData.clear();
        if (frmLangs* w = frmLangs::existing())
            w->close();
        delete frmSettings::existing();
        delete main.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        KidwinTest::TearDown();
    }
    static QByteArray readBytes(const QString& path)
    {
        QFile f(path);
        // An unreadable or missing file reads as an empty array.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QSet<QWidget*> topLevels()
    {
        // Deferred deletions are flushed first, so windows already closed with deleteLater are not
        // counted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QWidgetList list = QApplication::topLevelWidgets();
        return QSet<QWidget*>(list.begin(), list.end());
    }

    // QPointer makes the delete in TearDown a no-op if the window is already gone.
    QPointer<frmMain> main;
};

TEST_F(TemplateWindows, TemplateTranslatesTheWindowsIntoTheSameLines)
{
    // bNoTrans is set only around taking the template and is cleared before the windows are
    // collected.
    bNoTrans = true;
    const QString template1 = modProgramSpecific::languageFileText();
    bNoTrans = false;
    const QString lines = collectWindowTexts(templateWindows());
    // A pop-up shows no text of its own until a page loads.
    for (const char* key : {"FRMMAIN_", "FRMBROWSER_", "FRMPASS_", "FRMSETTINGS_"})
        EXPECT_TRUE(lines.contains(u'<' + QLatin1String(key))) << key;
    EXPECT_TRUE(lines.contains(QStringLiteral("<FRMSETTINGS_TABPANEL10>Users</FRMSETTINGS_TABPANEL10>\n")));
    EXPECT_TRUE(lines.contains(QStringLiteral("<FRMSETTINGS_RBBACKGROUND1>")));

    // Every text marked in the template comes back marked (its first letter upper-cased, as
    // every translated text is), but for the titles these windows' openings set after translating.
    QString marked = template1;
    // Each whole item line gets a '~' before its closing tag, so text that came through
    // translation can be told from text that did not.
    marked.replace(QRegularExpression(QStringLiteral("^(<FRM[^>]*>)(.*)(</FRM[^>]*>)$"), QRegularExpression::MultilineOption),
                   QStringLiteral("\\1\\2~\\3"));
    writeDataFile(QStringLiteral("Localization.xml"), marked.toUtf8());
    LoadLang(QStringLiteral("English - English"));
    // Only the main window is translated explicitly here; the other windows are expected to
    // translate as they open.
    translateForm(main, QStringLiteral("FRMMAIN"));

    QString expected;
    for (const QString& line : lines.split(u'\n', Qt::SkipEmptyParts)) {
        static const QRegularExpression ownTitle(QStringLiteral("^<FRM(MAIN|BROWSER|SETTINGS)_CAPTION>"));
        if (ownTitle.match(line).hasMatch()) {
            expected += line + u'\n';
            continue;
        }
        // Example: "<FRMMAIN_X>open</FRMMAIN_X>" becomes "<FRMMAIN_X>Open~</FRMMAIN_X>"; for an
        // empty text the character after '>' is the '~', which upper-casing leaves as it is.
        QString translated = QString(line).replace(QStringLiteral("</"), QStringLiteral("~</"));
        const qsizetype text = translated.indexOf(u'>') + 1;
        translated[text] = translated[text].toUpper();
        expected += translated + u'\n';
    }
    // Collecting the same windows again after translation must give exactly the marked lines.
    EXPECT_EQ(collectWindowTexts(templateWindows()), expected);
}

TEST_F(TemplateWindows, MakeFileWritesBothTemplatesAndLeavesTheScreenAsItWas)
{
    frmMain::Settings();
    QPointer<frmSettings> settings = frmSettings::existing();
    ASSERT_TRUE(settings);
    // The '&' should be dropped in the template, which gives "Open  changed".
    settings->setWindowTitle(QStringLiteral("Open & changed"));
    frmLangs* langs = frmLangs::instance();
    const QString folder = dataFolder() + QStringLiteral("/Files");
    // Large old files stand at both template names, so the checks below show they are overwritten,
    // not kept.
    writeDataFile(QStringLiteral("Files/Translation32.txt"), QByteArray(100000, 'x'));
    writeDataFile(QStringLiteral("Files/Localization.txt"), QByteArray(100000, 'x'));
    const QSet<QWidget*> before = topLevels();
    QStringList visibleBefore;
    for (QWidget* w : before)
        if (w->isVisible())
            visibleBefore << w->objectName();

    ShowSpy spy;
    // The spy is installed only around the action, so only windows shown by Make File are
    // recorded.
    qApp->installEventFilter(&spy);
    langs->PushButton1_Action();
    qApp->removeEventFilter(&spy);

    EXPECT_EQ(spy.shown, QStringList());
    EXPECT_EQ(topLevels(), before);
    QStringList visibleAfter;
    for (QWidget* w : topLevels())
        if (w->isVisible())
            visibleAfter << w->objectName();
    visibleBefore.sort();
    visibleAfter.sort();
    EXPECT_EQ(visibleAfter, visibleBefore);
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(frmBrowser::existing());
    EXPECT_FALSE(modKidBrowser::bKidsMode);
    EXPECT_FALSE(bNoTrans);
    EXPECT_EQ(frmSettings::existing(), settings.data());
    // Both templates open in order, then the translation page.
    EXPECT_EQ(seams->opened, (QList<QUrl>{QUrl::fromLocalFile(folder + QStringLiteral("/Translation32.txt")),
                                          QUrl::fromLocalFile(folder + QStringLiteral("/Localization.txt")),
                                          QUrl(QStringLiteral("https://translate.google.com/"))}));
    EXPECT_TRUE(seams->messages.isEmpty());

    const QString english = QString::fromUtf8(readBytes(folder + QStringLiteral("/Translation32.txt")));
    EXPECT_TRUE(english.startsWith(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<XML_DIZ_INFO>\n<LOCALIZATION_FILE_INFO>\n"
        "<LOCALIZATION_FILE_VERSION>1.0</LOCALIZATION_FILE_VERSION>\n</LOCALIZATION_FILE_INFO>\n"
        "<DESCRIPTION>This files containts translations for program components that are shared by all of our "
        "programs.</DESCRIPTION>\n<VARIABLES>Items in brackets like [ProgramName] are variable and should not be "
        "translated</VARIABLES>\n</XML_DIZ_INFO>\n<VERSION_NOTES>1.0 Added English</VERSION_NOTES>\n"
        "<LANGUAGE_GROUP xml:lang=\"en\">\n<LANGUAGE_NAME>English</LANGUAGE_NAME>\n<TRANSLATION_ITEMS>\n<FRMMAIN_")));
    EXPECT_TRUE(english.endsWith(modProgramSpecific::setMessagesLocal() + QStringLiteral("</TRANSLATION_ITEMS>\n</LANGUAGE_GROUP>\n")));
    EXPECT_TRUE(english.contains(QStringLiteral("\n<FRMSETTINGS_CAPTION>Open  changed</FRMSETTINGS_CAPTION>\n")));
    qsizetype last = -1;
    // Each window's items must come after the previous window's items.
    for (const char* key : {"<FRMMAIN_", "<FRMBROWSER_", "<FRMPASS_", "<FRMSETTINGS_"}) {
        const qsizetype at = english.indexOf(QLatin1String(key));
        EXPECT_GT(at, last) << key;
        last = at;
    }
    const QByteArray multi = readBytes(folder + QStringLiteral("/Localization.txt"));
    EXPECT_TRUE(multi.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<XML_DIZ_INFO>\n"));
    // The multi-language template holds twelve empty groups, one for each language.
    EXPECT_EQ(multi.count("<TRANSLATION_ITEMS>\n\n</TRANSLATION_ITEMS>\n"), 12);

    // A file where the template folder should be: both templates reported, only the page opened.
    QDir(folder).removeRecursively();
    // A plain file named Files blocks the folder, so both writes fail, each is reported, and only
    // the page opens.
    writeDataFile(QStringLiteral("Files"), "in the way");
    seams->opened.clear();
    langs->PushButton1_Action();
    EXPECT_EQ(seams->opened, QList<QUrl>{QUrl(QStringLiteral("https://translate.google.com/"))});
    EXPECT_EQ(seams->messages,
              (QStringList{QStringLiteral("This file could not be written:\n") + folder + QStringLiteral("/Translation32.txt"),
                           QStringLiteral("This file could not be written:\n") + folder + QStringLiteral("/Localization.txt")}));
    EXPECT_FALSE(bNoTrans);
    EXPECT_EQ(topLevels(), before);
}
