// Translation templates: the texts a window shows as item lines, the multi-language template with
// the codes of the shared language file, and the language list.
#include "languagefiles/langsvc_Fixture.h"

#include "languagefiles/TranslationTemplates.h"
#include "languagefiles/frmLangs.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include <functional>

using namespace modLanguages;

namespace {

template <class T>
T* named(T* w, const char* name)
{
    // Sets the object name and hands back the same pointer, so each source can be created, named
    // and kept in one expression; it serves both widgets and actions, since both take an object
    // name.
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A window with one of each kind of text source, and sources that yield nothing.
struct FixtureWindow {
    // The main window owns every widget, action and menu built below, so they all go when the
    // fixture goes.
    QMainWindow w;
    // Kept so the test can check that collecting the texts leaves the button's own text, ampersand
    // included, untouched.
    QPushButton* save = nullptr;

    // Builds one source of each kind and several that kBody shows yield no line: a "-" check box,
    // a blank radio button, an "UNTITLED" button, a tool button, a line edit, separators, a widget
    // in the toolbar, an action with no text, a "-" menu and an item of a submenu.
    FixtureWindow()
    {
        auto* area = named(new QWidget(&w), "qt_area");
        w.setCentralWidget(area);
        auto* hello = named(new QLabel(QStringLiteral("Hello"), area), "lblHello");
        save = named(new QPushButton(QStringLiteral("&Save"), area), "cmdSave");
        named(new QCheckBox(QStringLiteral("-"), area), "chkDash");
        named(new QRadioButton(QStringLiteral(" "), area), "rbBlank");
        named(new QPushButton(QStringLiteral("&"), area), "cmdAmp");
        named(new QPushButton(QStringLiteral("UNTITLED"), area), "cmdUntitled");
        named(new QGroupBox(QStringLiteral("Options"), area), "GroupBox1");
        named(new QToolButton(area), "cmdPicture")->setText(QStringLiteral("Picture"));
        named(new QLineEdit(QStringLiteral("typed"), area), "txtField");
        for (int i = 0; i < 4; ++i) {
            // Four radio buttons share one name and differ by ctlIndex; kBody gives index 0 the
            // bare key and indexes 1 to 3 the key with the index appended.
            auto* member = named(new QRadioButton(QString(QChar(u'A' + i)), area), "rbKind");
            member->setProperty("ctlIndex", i);
        }
        auto* tabs = named(new QTabWidget(area), "TabPanel1");
        tabs->addTab(new QWidget, QStringLiteral("One"));
        // The middle tab, "Visit our website", has no line in kBody, so the two tabs that do
        // appear keep their own indexes: TABPANEL10 and TABPANEL12.
        tabs->addTab(new QWidget, QStringLiteral("Visit our website"));
        tabs->addTab(new QWidget, QStringLiteral("T&wo"));

        auto* bar = named(new QToolBar(&w), "tbMain");
        w.addToolBar(bar);
        named(bar->addAction(QStringLiteral("Go")), "tiGo");
        named(bar->addSeparator(), "ToolItem1");
        named(bar->addWidget(named(new QLineEdit, "tbField")), "tiField");
        named(bar->addAction(QString()), "tiBlank");

        QMenu* file = named(w.menuBar()->addMenu(QStringLiteral("&File")), "FileMenu");
        named(file->addAction(QStringLiteral("&Open...")), "mnuOpen");
        named(file->addSeparator(), "UntitledMenu1");
        QMenu* recent = named(file->addMenu(QStringLiteral("Recent")), "mnuRecent");
        named(recent->addAction(QStringLiteral("Deep")), "mnuDeep");
        named(w.menuBar()->addMenu(QStringLiteral("-")), "DashMenu");

        // Collected as the window shows it now.
        hello->setText(QStringLiteral("Changed"));
    }
};

// Each line is the prefix and the upper-cased object name, with the text stripped of its
// ampersand, in the order the sources were added; a lone "&" leaves an empty element, and mnuDeep,
// the item of the Recent submenu, has no line.
const QString kBody = QStringLiteral(
    "<FRMT_LBLHELLO>Changed</FRMT_LBLHELLO>\n"
    "<FRMT_CMDSAVE>Save</FRMT_CMDSAVE>\n"
    "<FRMT_CMDAMP></FRMT_CMDAMP>\n"
    "<FRMT_GROUPBOX1>Options</FRMT_GROUPBOX1>\n"
    "<FRMT_RBKIND>A</FRMT_RBKIND>\n"
    "<FRMT_RBKIND1>B</FRMT_RBKIND1>\n"
    "<FRMT_RBKIND2>C</FRMT_RBKIND2>\n"
    "<FRMT_RBKIND3>D</FRMT_RBKIND3>\n"
    "<FRMT_TABPANEL10>One</FRMT_TABPANEL10>\n"
    "<FRMT_TABPANEL12>Two</FRMT_TABPANEL12>\n"
    "<FRMT_TIGO>Go</FRMT_TIGO>\n"
    "<FRMT_FILEMENU>File</FRMT_FILEMENU>\n"
    "<FRMT_MNUOPEN>Open...</FRMT_MNUOPEN>\n"
    "<FRMT_MNURECENT>Recent</FRMT_MNURECENT>\n");

} // namespace

// The title decides only the caption line. "Untitled" in either letter case gives none, an empty
// title gives an empty caption element, and "Fi&xture <b>" loses its ampersand while "<b>" is
// written as it stands, with no escaping.
TEST(WindowTexts, EveryKindOfSourceUnderTheTranslatorsKeys)
{
    const struct {
        const char* title;
        const char* captionLine;
    } rows[] = {
        {"Untitled", ""},
        {"untitled", ""},
        {"", "<FRMT_CAPTION></FRMT_CAPTION>\n"},
        {"Fi&xture <b>", "<FRMT_CAPTION>Fixture <b></FRMT_CAPTION>\n"},
    };
    for (const auto& row : rows) {
        // A fresh window for each row, so the title is the only thing that differs between rows.
        FixtureWindow f;
        f.w.setWindowTitle(QString::fromUtf8(row.title));
        EXPECT_EQ(getLangXML(&f.w, QStringLiteral("FRMT")), QString::fromUtf8(row.captionLine) + kBody) << row.title;
        EXPECT_EQ(f.save->text(), QStringLiteral("&Save"));
    }
    // A window with no texts and an "Untitled" title gives an empty result, not even an empty
    // element.
    QWidget bare;
    bare.setWindowTitle(QStringLiteral("Untitled"));
    EXPECT_EQ(getLangXML(&bare, QStringLiteral("FRMT")), QString());
}

class Templates : public LangServiceFixture {
protected:
    void TearDown() override
    {
        // aLangList is program-wide, so it is cleared after each test.
        aLangList.clear();
        LangServiceFixture::TearDown();
    }
    // Writes the shared language file, as UTF-8, into the data folder that getLangShort reads.
    void writeShared(const QString& text) { writeDataFile(QStringLiteral("LocalizationGlobal.xml"), text.toUtf8()); }
};

TEST_F(Templates, CodeLookupMatchesWholeNamesAndEndsOnDamage)
{
    // Builds one group with the given attribute text and language name and an empty item list.
    const auto g = [](const char* attrs, const char* name) {
        return QStringLiteral("<LANGUAGE_GROUP ") + QString::fromUtf8(attrs) + QStringLiteral(">\n<LANGUAGE_NAME>")
            + QString::fromUtf8(name) + QStringLiteral("</LANGUAGE_NAME>\n<TRANSLATION_ITEMS>\n</TRANSLATION_ITEMS>\n</LANGUAGE_GROUP>\n");
    };
    // Names match whole and in any letter case: "German" and a doubled space miss, and a trailing
    // space makes the first group miss, so the lookup goes on to "at". With two groups of the same
    // name the first wins ("fr"), and the code is found among other attributes, even as XML:LANG.
    const struct {
        QString file;
        const char* name;
        const char* code;
    } rows[] = {
        {g("xml:lang=\"de\"", "german - DEUTSCH"), "German - Deutsch", "de"},
        {g("xml:lang=\"de\"", "German"), "German - Deutsch", ""},
        {g("xml:lang=\"de\"", "German -  Deutsch"), "German - Deutsch", ""},
        {g("xml:lang=\"de\"", "German - Deutsch ") + g("xml:lang=\"at\"", "German - Deutsch"), "German - Deutsch", "at"},
        {g("xml:lang=\"fr\"", "French - Français") + g("xml:lang=\"fx\"", "French - Français"), "French - Français", "fr"},
        {g("id=\"1\" XML:LANG=\"pt-BR\" x=\"y\"", "Portuguese - Português"), "Portuguese - Português", "pt-BR"},
        // Damaged: no attribute before the name, a code without its closing quote, a group
        // never closed; the first damaged match ends the lookup with no code.
        {g("lang=\"nl\"", "Dutch - Nederlands") + g("xml:lang=\"nl\"", "Dutch - Nederlands"), "Dutch - Nederlands", ""},
        {g("xml:lang=\"it", "Italian - Italiano") + g("xml:lang=\"it\"", "Italian - Italiano"), "Italian - Italiano", ""},
        {g("xml:lang=\"sv\"", "Swedish - Svenska").chopped(18), "Swedish - Svenska", ""},
        {QStringLiteral("<LANGUAGE_GROUP xml:lang=\"ko\">") + g("xml:lang=\"ko\"", "Korean - 한국의"), "Korean - 한국의", "ko"},
        {QString(), "English - English", ""},
    };
    for (const auto& row : rows) {
        // Each row replaces the shared file before its lookup.
        writeShared(row.file);
        EXPECT_EQ(getLangShort(QString::fromUtf8(row.name)), QString::fromUtf8(row.code)) << row.file.toStdString();
    }
    // With no shared file at all, the lookup gives an empty code.
    QFile::remove(dataFolder() + QStringLiteral("/LocalizationGlobal.xml"));
    EXPECT_EQ(getLangShort(QStringLiteral("English - English")), QString());
}

TEST_F(Templates, MultiLanguageTemplateAgainstTheGoldenFile)
{
    QFile golden(QStringLiteral(WIMBLO_SOURCE_DIR "/tests/languagefiles/data/Localization_template.txt"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    const QByteArray expected = golden.readAll();
    QFile shared(QStringLiteral(WIMBLO_SOURCE_DIR "/tests/languagefiles/data/LocalizationGlobal_codes.xml"));
    ASSERT_TRUE(shared.open(QIODevice::ReadOnly));
    writeShared(QString::fromUtf8(shared.readAll()));
    // An older, longer file is put in place first, so the exact byte comparison shows the template
    // replaces it whole, leaving nothing of the old text at its end.
    writeDataFile(QStringLiteral("Files/Localization.txt"), "an old template that is longer than nothing");

    makeTransTemplate();
    const QString path = dataFolder() + QStringLiteral("/Files/Localization.txt");
    EXPECT_EQ(readBytes(path), expected);
    // The written template is handed on once, as a local file address, and no message is shown.
    EXPECT_EQ(seams().opened, QList<QUrl>{QUrl::fromLocalFile(path)});
    EXPECT_TRUE(seams().messages.isEmpty());

    // No shared file: the same template with every code empty.
    QFile::remove(dataFolder() + QStringLiteral("/LocalizationGlobal.xml"));
    QString noCodes = QString::fromUtf8(expected);
    // Every code value in the golden text is emptied, giving what the template must be with no
    // shared file to take codes from.
    noCodes.replace(QRegularExpression(QStringLiteral("xml:lang=\"[^\"]*\"")), QStringLiteral("xml:lang=\"\""));
    EXPECT_EQ(transTemplateText(), noCodes);
    // Twelve groups, each with an empty code.
    EXPECT_EQ(noCodes.count(QStringLiteral("<LANGUAGE_GROUP xml:lang=\"\">\n")), 12);
}

TEST_F(Templates, LanguageListIsWrittenAndOpenedOrReported)
{
    Resources::clearCache();
    frmLangs* w = frmLangs::instance();
    const QString path = dataFolder() + QStringLiteral("/Files/langs.txt");

    aLangList = {QStringLiteral("English - English"), QStringLiteral("Japanese - 日本語")};
    w->PushButton2_Action();
    // One name per line, each followed by a newline, written as UTF-8.
    EXPECT_EQ(readBytes(path), QStringLiteral("English - English\nJapanese - 日本語\n").toUtf8());

    aLangList.clear();
    // An empty list still writes an empty file and opens it, so the opened addresses hold the path
    // twice.
    w->PushButton2_Action();
    QFile written(path);
    EXPECT_TRUE(written.exists());
    EXPECT_EQ(written.size(), 0);
    EXPECT_EQ(seams().opened, (QList<QUrl>{QUrl::fromLocalFile(path), QUrl::fromLocalFile(path)}));
    EXPECT_TRUE(seams().messages.isEmpty());

    // A file where the folder should be: reported by name, nothing opened.
    QDir(dataFolder() + QStringLiteral("/Files")).removeRecursively();
    // A plain file named "Files" stands where the folder should be, so the list cannot be written:
    // one message gives the full path and nothing is opened.
    writeDataFile(QStringLiteral("Files"), "in the way");
    seams().opened.clear();
    w->PushButton2_Action();
    EXPECT_TRUE(seams().opened.isEmpty());
    ASSERT_EQ(seams().messages.size(), 1);
    EXPECT_EQ(seams().messages.first(), QStringLiteral("This file could not be written:\n") + path);
    w->close();
    // Delivers the deferred deletion, so the window is gone before the next test asks for an
    // instance.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A link planted at a template file, or in place of the template folder, must not carry the
// file onto another file of the user: the file's own name is replaced, and a folder that is a
// link is not used (the file is reported as not written).
TEST_F(Templates, LinksPlantedAtTheTemplateFilesAreNeverWrittenThrough)
{
    Resources::clearCache();
    frmLangs* w = frmLangs::instance();
    aLangList = {QStringLiteral("English - English")};
    const QString files = dataFolder() + QStringLiteral("/Files");
    // A folder of the user's own files, each holding "dear diary"; none of them may change
    // whichever way the link is planted.
    const QString documents = dataHome() + QStringLiteral("/documents");
    const QStringList ownFiles = {QStringLiteral("Localization.txt"), QStringLiteral("langs.txt"), QStringLiteral("letter.txt")};
    ASSERT_TRUE(QDir().mkpath(documents));
    for (const QString& name : ownFiles) {
        QFile f(documents + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("dear diary");
    }

    const struct {
        const char* what;
        const char* name;
        bool folderLinked;   // "Files" links to the user's folder, else the file to the letter
        std::function<void()> run;
    } rows[] = {
        {"Make File with Files/Localization.txt a link", "Localization.txt", false, [] { makeTransTemplate(); }},
        {"List Langs with Files/langs.txt a link", "langs.txt", false, [w] { w->PushButton2_Action(); }},
        {"Make File with Files a link", "Localization.txt", true, [] { makeTransTemplate(); }},
        {"List Langs with Files a link", "langs.txt", true, [w] { w->PushButton2_Action(); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const QString path = files + u'/' + QLatin1String(row.name);
        // A previous row may have left "Files" as a link; the link itself is removed first, and
        // then the folder is cleared.
        if (QFileInfo(files).isSymLink())
            ASSERT_TRUE(QFile::remove(files));
        ASSERT_TRUE(QDir(files).removeRecursively());
        if (row.folderLinked) {
            ASSERT_TRUE(QFile::link(documents, files));
        } else {
            ASSERT_TRUE(QDir().mkpath(files));
            ASSERT_TRUE(QFile::link(documents + QStringLiteral("/letter.txt"), path));
        }
        seams().messages.clear();
        seams().opened.clear();

        row.run();

        // The user's folder still holds exactly the same three names, hidden files included, and
        // each still holds its own text.
        EXPECT_EQ(QDir(documents).entryList(QDir::Files | QDir::Hidden, QDir::Name), ownFiles);
        for (const QString& name : ownFiles)
            EXPECT_EQ(readBytes(documents + u'/' + name), QByteArray("dear diary")) << qPrintable(name);
        if (row.folderLinked) {
            // A linked folder is not used: the file is reported as not written, with its full
            // path, and nothing is opened.
            EXPECT_EQ(seams().messages, QStringList({QStringLiteral("This file could not be written:\n") + path}));
            EXPECT_TRUE(seams().opened.isEmpty());
        } else {
            EXPECT_TRUE(seams().messages.isEmpty());
            // A linked file is replaced by a regular file holding the list ("English") or the
            // template ("<?xml"), which is then opened.
            EXPECT_FALSE(QFileInfo(path).isSymLink());
            EXPECT_TRUE(readBytes(path).startsWith("English") || readBytes(path).startsWith("<?xml")) << readBytes(path).left(40).toStdString();
            EXPECT_EQ(seams().opened, QList<QUrl>({QUrl::fromLocalFile(path)}));
        }
    }
    // Removes a "Files" link left by the last row.
    if (QFileInfo(files).isSymLink())
        QFile::remove(files);
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
