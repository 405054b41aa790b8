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
#include "sites/frmAdd.h"
#include "sites/frmScreenshot.h"
#include "sites/frmSites.h"
#include "kidmode/modDefaults.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace modLanguages;

namespace {

// Names the windows that are shown while it is installed.
struct ShowSpy : QObject {
    // Records the object name of each window as it receives a Show event. Returning false lets
    // every event go on unchanged.
    QStringList shown;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow())
            shown << o->objectName();
        return false;
    }
};

} // namespace

// The kidwin server is started before the base SetUp. bNoTrans is cleared at both ends so no test
// leaves it set. TearDown closes the languages window and deletes the other four, then runs
// deferred deletes before the base teardown.
class TemplateWindowsClosed : public KidwinTest {
protected:
    void SetUp() override
    {
        kidwinServer();
        KidwinTest::SetUp();
        bNoTrans = false;
    }
    void TearDown() override
    {
        bNoTrans = false;
        aLangData.clear();
        if (frmLangs* w = frmLangs::existing())
            w->close();
        delete frmSettings::existing();
        delete frmAdd::existing();
        delete frmScreenshot::existing();
        delete frmSites::existing();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        KidwinTest::TearDown();
    }
    // Gives an empty array when the file cannot be opened.
    static QByteArray readBytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Pending deferred deletes run first, so windows already scheduled for deletion are not
    // counted. A set ignores order.
    static QSet<QWidget*> topLevels()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QWidgetList list = QApplication::topLevelWidgets();
        return QSet<QWidget*>(list.begin(), list.end());
    }
    // The windows' first lines in the template's order (the pop-up shows none).
    static void expectWindowsInOrder(const QString& english)
    {
        // Each key's first position must lie after the previous one's. A missing key gives -1,
        // which fails the check.
        qsizetype last = -1;
        for (const char* key : {"<FRMMAIN_", "<FRMADD_", "<FRMBROWSER_", "<FRMPASS_", "<FRMSCREENSHOT_", "<FRMSETTINGS_",
                                "<FRMSITES_"}) {
            const qsizetype at = english.indexOf(QLatin1String(key));
            EXPECT_GT(at, last) << key;
            last = at;
        }
    }
    // Sorted so two snapshots compare equal whatever order the windows are listed in.
    static QStringList visibleNames()
    {
        QStringList names;
        for (QWidget* w : topLevels())
            if (w->isVisible())
                names << w->objectName();
        names.sort();
        return names;
    }
    // Every file of the data folder but the templates' folder, with its bytes: the preference
    // store, the log, site pictures.
    QMap<QString, QByteArray> dataFiles() const
    {
        QMap<QString, QByteArray> files;
        const QDir root(dataFolder());
        // Walks hidden files and subfolders too. Paths under "Files/", where Make File writes its
        // templates, are left out, so only other changes show.
        for (QDirIterator it(dataFolder(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
            const QString rel = root.relativeFilePath(it.next());
            if (!rel.startsWith(QLatin1String("Files/")))
                files.insert(rel, readBytes(it.filePath()));
        }
        return files;
    }
};

class TemplateWindows : public TemplateWindowsClosed {
protected:
    void SetUp() override
    {
        TemplateWindowsClosed::SetUp();
        // The main window is opened and the test waits until its viewer shows the home page before
        // starting.
        main = frmMain::instance();
        main->show();
        ASSERT_TRUE(kidwinWaitFor([&] { return modKidBrowser::isHomePage(main->HTMLViewer1->currentURL()); }));
    }
    void TearDown() override
    {
        // main is a QPointer, so if the window is already gone this deletes null, which does
        // nothing.
        delete main.data();
        TemplateWindowsClosed::TearDown();
    }

    QPointer<frmMain> main;
};

TEST_F(TemplateWindows, TemplateTranslatesTheWindowsIntoTheSameLines)
{
    // Template and window texts are both taken with bNoTrans set. The collected lines must appear
    // as one unbroken run in the template.
    bNoTrans = true;
    const QString template1 = modProgramSpecific::languageFileText();
    const QString lines = collectWindowTexts(templateWindows());
    bNoTrans = false;
    EXPECT_TRUE(template1.contains(lines));
    // A pop-up shows no text of its own until a page loads.
    for (const char* key : {"FRMMAIN_", "FRMADD_", "FRMBROWSER_", "FRMPASS_", "FRMSCREENSHOT_", "FRMSETTINGS_", "FRMSITES_"})
        EXPECT_TRUE(lines.contains(u'<' + QLatin1String(key))) << key;
    EXPECT_TRUE(lines.contains(QStringLiteral("<FRMSETTINGS_TABPANEL10>Users</FRMSETTINGS_TABPANEL10>\n")));
    EXPECT_TRUE(lines.contains(QStringLiteral("<FRMSETTINGS_RBBACKGROUND1>")));

    // Every text marked in the template comes back marked (its first letter upper-cased, as
    // every translated text is), but for the titles these windows' openings set after translating.
    QString marked = template1;
    // Each whole line of the form <FRM…>text</FRM…> gets '~' before its closing tag. The marked
    // file is then loaded as English and applied to the main window.
    marked.replace(QRegularExpression(QStringLiteral("^(<FRM[^>]*>)(.*)(</FRM[^>]*>)$"), QRegularExpression::MultilineOption),
                   QStringLiteral("\\1\\2~\\3"));
    writeDataFile(QStringLiteral("Localization.xml"), marked.toUtf8());
    LoadLang(QStringLiteral("English - English"));
    translateForm(main, QStringLiteral("FRMMAIN"));

    QString expected;
    // Expected lines are built the same way. Captions of the four windows that set their titles
    // after translating stay as collected. In every other line, '~' goes before "</" and the first
    // letter of the text is upper-cased. For example, <FRMX_Y>go</FRMX_Y> becomes
    // <FRMX_Y>Go~</FRMX_Y>.
    for (const QString& line : lines.split(u'\n', Qt::SkipEmptyParts)) {
        static const QRegularExpression ownTitle(QStringLiteral("^<FRM(MAIN|BROWSER|SETTINGS|SITES)_CAPTION>"));
        if (ownTitle.match(line).hasMatch()) {
            expected += line + u'\n';
            continue;
        }
        QString translated = QString(line).replace(QStringLiteral("</"), QStringLiteral("~</"));
        const qsizetype text = translated.indexOf(u'>') + 1;
        translated[text] = translated[text].toUpper();
        expected += translated + u'\n';
    }
    EXPECT_EQ(collectWindowTexts(templateWindows()), expected);
}

TEST_F(TemplateWindows, MakeFileWritesBothTemplatesAndLeavesTheScreenAsItWas)
{
    frmMain::Settings();
    QPointer<frmSettings> settings = frmSettings::existing();
    ASSERT_TRUE(settings);
    settings->setWindowTitle(QStringLiteral("Open & changed"));
    frmLangs* langs = frmLangs::instance();
    const QString folder = dataFolder() + QStringLiteral("/Files");
    // Both templates are first filled with 100000 'x' bytes, so the startsWith checks show they
    // were overwritten, not appended to.
    writeDataFile(QStringLiteral("Files/Translation32.txt"), QByteArray(100000, 'x'));
    writeDataFile(QStringLiteral("Files/Localization.txt"), QByteArray(100000, 'x'));
    const QSet<QWidget*> before = topLevels();
    const QStringList visibleBefore = visibleNames();

    ShowSpy spy;
    qApp->installEventFilter(&spy);
    langs->PushButton1_Action();
    qApp->removeEventFilter(&spy);

    // No window may be shown, created or removed. The open settings window must be the same
    // object, Kid Mode off, and bNoTrans cleared. The two templates are opened in order, then the
    // translation page.
    EXPECT_EQ(spy.shown, QStringList());
    EXPECT_EQ(topLevels(), before);
    EXPECT_EQ(visibleNames(), visibleBefore);
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(frmBrowser::existing());
    EXPECT_FALSE(modKidBrowser::bKidsMode);
    EXPECT_FALSE(bNoTrans);
    EXPECT_EQ(frmSettings::existing(), settings.data());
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
    // The title "Open & changed" is written with its '&' dropped, leaving two spaces.
    EXPECT_TRUE(english.contains(QStringLiteral("\n<FRMSETTINGS_CAPTION>Open  changed</FRMSETTINGS_CAPTION>\n")));
    expectWindowsInOrder(english);
    const QByteArray multi = readBytes(folder + QStringLiteral("/Localization.txt"));
    EXPECT_TRUE(multi.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<XML_DIZ_INFO>\n"));
    // The multi-language template holds 12 empty item lists.
    EXPECT_EQ(multi.count("<TRANSLATION_ITEMS>\n\n</TRANSLATION_ITEMS>\n"), 12);

    // A file where the template folder should be: both templates reported, only the page opened.
    QDir(folder).removeRecursively();
    // A plain file named "Files" blocks the folder. Each template gets its own message, only the
    // page is opened, and the screen is unchanged.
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

// Each of the four windows that are usually closed, open and as it stands: its lines are those a
// hidden build gives, but for the title it shows now.
TEST_F(TemplateWindows, OpenWindowsAreCollectedAsTheyStandAndHiddenBuildsAlike)
{
    // open returns the window as it stands; hidden returns a new hidden build that the caller
    // owns.
    struct Case {
        const char* key;
        std::function<QWidget*()> open;
        std::function<std::unique_ptr<QWidget>()> hidden;
    };
    const Case cases[] = {
        {"FRMMAIN", [] { return frmMain::instance(); }, [] { return std::unique_ptr<QWidget>(frmMain::buildHidden()); }},
        {"FRMADD", [] { return frmAdd::instance(); }, [] { return std::unique_ptr<QWidget>(frmAdd::buildHidden()); }},
        {"FRMSCREENSHOT", [] { return frmScreenshot::instance(); },
         [] { return std::unique_ptr<QWidget>(frmScreenshot::buildHidden()); }},
        {"FRMSITES", [] { return frmSites::instance(); }, [] { return std::unique_ptr<QWidget>(frmSites::buildHidden()); }},
    };
    bNoTrans = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const QString key = QLatin1String(c.key);
        // The unique_ptr lives until the end of this full expression, so the hidden build is freed
        // once its lines are taken.
        const QString hiddenLines = getLangXML(c.hidden().get(), key);
        QWidget* open = c.open();
        const QString openLines = getLangXML(open, key);
        EXPECT_EQ(hiddenLines, openLines);
        EXPECT_TRUE(hiddenLines.contains(u'<' + key + QStringLiteral("_CAPTION>")));
        // At least a caption and one more line.
        EXPECT_GE(hiddenLines.count(u'\n'), 2);

        open->setWindowTitle(QStringLiteral("Open & changed"));
        const QString collected = collectWindowTexts(templateWindows());
        const QString title = u'<' + key + QStringLiteral("_CAPTION>Open  changed</") + key + QStringLiteral("_CAPTION>\n");
        QString expected = openLines;
        // '^' without the multiline option matches only the start, so the caption must be the
        // first line. ".*\n" replaces the rest of that line with the new title.
        expected.replace(QRegularExpression(u'^' + QRegularExpression::escape(u'<' + key + QStringLiteral("_CAPTION>")) + QStringLiteral(".*\n")),
                         title);
        EXPECT_TRUE(collected.contains(expected)) << collected.toStdString();
    }
    bNoTrans = false;
}

// Make File with none of the four windows open. Top-level windows, visible names and data files
// are captured first. The preference store must be among those files so any write to it shows.
TEST_F(TemplateWindowsClosed, MakeFileBuildsClosedWindowsHiddenAndLeavesNoTrace)
{
    // An opened main window would start Kid Mode and load the site list.
    setPref(QStringLiteral("DefaultchkRunStart"), QStringLiteral("True"));
    modDefaults::strDefaultWebsites.clear();
    modKidBrowser::currURL = QStringLiteral("http://pictures.test/");
    frmLangs* langs = frmLangs::instance();
    const QSet<QWidget*> before = topLevels();
    const QStringList visibleBefore = visibleNames();
    const QMap<QString, QByteArray> filesBefore = dataFiles();
    ASSERT_TRUE(filesBefore.contains(QStringLiteral("prefs.rsd")));

    ShowSpy spy;
    qApp->installEventFilter(&spy);
    langs->PushButton1_Action();
    qApp->removeEventFilter(&spy);
    // Longer than the main window's Kid Mode timer, had a hidden build set it going.
    kidwinSettle(1000);

    // Afterwards nothing was shown and no window is left. Kid Mode, the current address, the site
    // lists and every data file are as before.
    EXPECT_EQ(spy.shown, QStringList());
    EXPECT_EQ(topLevels(), before);
    EXPECT_EQ(visibleNames(), visibleBefore);
    EXPECT_FALSE(frmMain::existing());
    EXPECT_FALSE(frmAdd::existing());
    EXPECT_FALSE(frmScreenshot::existing());
    EXPECT_FALSE(frmSites::existing());
    EXPECT_FALSE(frmBrowser::existing());
    EXPECT_FALSE(modKidBrowser::bKidsMode);
    EXPECT_EQ(modKidBrowser::currURL, QStringLiteral("http://pictures.test/"));
    EXPECT_TRUE(modKidBrowser::aClsWebsites.empty());
    EXPECT_TRUE(modDefaults::strDefaultWebsites.isEmpty());
    EXPECT_EQ(dataFiles(), filesBefore);
    EXPECT_TRUE(seams->messages.isEmpty());

    // The four windows are there in their place, each as its hidden build shows it.
    const QString english =
        QString::fromUtf8(readBytes(dataFolder() + QStringLiteral("/Files/Translation32.txt")));
    // The main window's hidden lines are taken again as the reference. They must follow
    // "<TRANSLATION_ITEMS>\n" directly and be followed directly by the add window's caption.
    bNoTrans = true;
    const QString mainLines = getLangXML(frmMain::buildHidden().get(), QStringLiteral("FRMMAIN"));
    bNoTrans = false;
    EXPECT_TRUE(english.contains(QStringLiteral("<TRANSLATION_ITEMS>\n") + mainLines + QStringLiteral("<FRMADD_CAPTION>")));
    // Lines that only a real build gives, such as the sites caption naming the user "Default",
    // show that each closed window was built for the template.
    for (const char* line : {"<FRMMAIN_CMDGO>Go</FRMMAIN_CMDGO>\n", "<FRMMAIN_TIADDWEBSITE>Add Website</FRMMAIN_TIADDWEBSITE>\n",
                             "<FRMMAIN_FILEMENU>File</FRMMAIN_FILEMENU>\n", "<FRMMAIN_MNUVIEWHELP>View Help</FRMMAIN_MNUVIEWHELP>\n",
                             "<FRMADD_CAPTION>Add a website</FRMADD_CAPTION>\n", "<FRMADD_RBICON2>Download an image:</FRMADD_RBICON2>\n",
                             "<FRMSCREENSHOT_CMDSCREENSHOT>Take Screenshot</FRMSCREENSHOT_CMDSCREENSHOT>\n",
                             "<FRMSITES_CAPTION>Manage Websites | User: Default</FRMSITES_CAPTION>\n",
                             "<FRMSITES_CMDDEFAULTS>Restore Defaults</FRMSITES_CMDDEFAULTS>\n"})
        EXPECT_TRUE(english.contains(QLatin1String(line))) << line;
    expectWindowsInOrder(english);
}
