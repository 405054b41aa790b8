// The language window: opening, picking a language (at once for the running program and the
// calling window), OK and the close box, the translation-source line and the service buttons.
#include "languagefiles/langsvc_Fixture.h"

#include "languagefiles/frmLangs.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace modLanguages;

namespace {

const QString kEnglish = QStringLiteral("English - English");
const QString kGerman = QStringLiteral("German - Deutsch");

// The program's file has three languages. Only German has a window title and an OK text, and its
// source kind is "Computer" while the others are "Human". The shared file gives German its own
// word for the source line.
class LangWindow : public LangServiceFixture {
protected:
    void SetUp() override
    {
        LangServiceFixture::SetUp();
        program = file(QStringLiteral("1.00"),
                       group("en", kEnglish,
                             "<FRMLANGS_CAPTION>Languages</FRMLANGS_CAPTION>\n<FRMTEST_lblX>Hello</FRMTEST_lblX>\n", "Human")
                           + group("de", kGerman,
                                   "<FRMLANGS_CAPTION>Sprachen</FRMLANGS_CAPTION>\n<FRMLANGS_cmdOK>Gut</FRMLANGS_cmdOK>\n"
                                   "<FRMTEST_lblX>Hallo</FRMTEST_lblX>\n",
                                   "Computer")
                           + group("fr", QStringLiteral("French - Français"), "<FRMTEST_lblX>Bonjour</FRMTEST_lblX>\n", "Human"));
        writeResource(QStringLiteral("Localization.txt"), program);
        writeResource(QStringLiteral("LocalizationGlobal.txt"),
                      file(QStringLiteral("1.00"),
                           group("en", kEnglish, "") + group("de", kGerman, "<MSG_TRANSSOURCE>Quelle</MSG_TRANSSOURCE>\n")
                               + group("fr", QStringLiteral("French - Français"), "")));
        // German is listed twice; the test that opens with English expects the list's rows exactly
        // as they are, duplicate included.
        aLangList = {kEnglish, kGerman, QStringLiteral("French - Français"), kGerman};
        aLangData.clear();

        // Stands in for the window that opened the language window. With frmCallingName set to
        // FRMTEST, the FRMTEST_lblX entries translate its label.
        caller = std::make_unique<QWidget>();
        label = new QLabel(QStringLiteral("before"), caller.get());
        label->setObjectName(QStringLiteral("lblX"));
        frmCalling = caller.get();
        frmCallingName = QStringLiteral("FRMTEST");
    }
    void TearDown() override
    {
        // Closes a window left open by a test and delivers its deletion, then resets the
        // program-wide language state.
        if (frmLangs* w = frmLangs::existing())
            w->close();
        settle();
        frmCalling = nullptr;
        frmCallingName.clear();
        aLangList.clear();
        strLang.clear();
        LangServiceFixture::TearDown();
    }
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // Gives "<unset>" for a preference never stored, so a test can tell never saved apart from
    // saved empty.
    static QString pref(const char* name) { return modVaultmere::getPrefsData(QString::fromLatin1(name), QStringLiteral("<unset>")); }
    // Picks row i as the user does from the list.
    static void pick(frmLangs* w, int i)
    {
        w->cmbLang->setCurrentIndex(i);
        // setCurrentIndex alone does not emit activated, which Qt sends only for a choice by the
        // user, so it is emitted here as a pick from the list would emit it.
        emit w->cmbLang->activated(i);
    }

    QByteArray program;
    std::unique_ptr<QWidget> caller;
    QLabel* label = nullptr;
};

TEST_F(LangWindow, OpensWithEnglishWithoutProvisioning)
{
    // The data folder already holds the program's file, and with English chosen no shared file is
    // copied there.
    writeDataFile(QStringLiteral("Localization.xml"), program);
    strLang = kEnglish;
    frmLangs* w = frmLangs::instance();
    ASSERT_TRUE(w->isVisible());

    QStringList rows;
    for (int i = 0; i < w->cmbLang->count(); ++i)
        rows << w->cmbLang->itemText(i);
    EXPECT_EQ(rows, aLangList);
    EXPECT_EQ(w->cmbLang->currentText(), kEnglish);
    EXPECT_TRUE(w->cmbLang->isEditable());
    EXPECT_TRUE(w->cmdOK->isEnabled());
    EXPECT_FALSE(QFileInfo::exists(dataPath("LocalizationGlobal.xml"))) << "English needs no provisioning";
    EXPECT_EQ(label->text(), QStringLiteral("Hello"));
    EXPECT_EQ(w->txtProgramName->text(), QStringLiteral("Wimblo"));
    EXPECT_EQ(w->lblSource->text(), QStringLiteral("Translation Source: Human"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Languages"));
    // The service buttons and the source line are hidden when the window opens.
    for (QWidget* hidden : {static_cast<QWidget*>(w->cmdUpdates), static_cast<QWidget*>(w->cmdTrans),
                            static_cast<QWidget*>(w->PushButton1), static_cast<QWidget*>(w->PushButton2),
                            static_cast<QWidget*>(w->lblSource)})
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
    EXPECT_EQ(frmLangs::instance(), w) << "a second use brings the same window";
}

TEST_F(LangWindow, OpensWithGermanAfterProvisioning)
{
    strLang = kGerman;
    // No file is written in the data folder beforehand: opening with German copies the program's
    // file there byte for byte, adds the shared file and shows the German texts.
    frmLangs* w = frmLangs::instance();
    EXPECT_EQ(readBytes(dataPath("Localization.xml")), program);
    EXPECT_TRUE(QFileInfo::exists(dataPath("LocalizationGlobal.xml")));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Sprachen"));
    EXPECT_EQ(w->cmdOK->text(), QStringLiteral("Gut"));
    EXPECT_EQ(label->text(), QStringLiteral("Hallo"));
    // The label is the shared file's German word for the source line, followed by the kind named
    // by the German group.
    EXPECT_EQ(w->lblSource->text(), QStringLiteral("Quelle: Computer"));
    EXPECT_EQ(w->txtProgramName->text(), QStringLiteral("Wimblo")) << "the product name is never translated away";
}

TEST_F(LangWindow, TypedTextTakesEffectOnlyWhenFinishedAsAnOfferedName)
{
    writeDataFile(QStringLiteral("Localization.xml"), program);
    strLang = kEnglish;
    frmLangs* w = frmLangs::instance();
    QLineEdit* edit = w->cmbLang->lineEdit();
    edit->setFocus();
    edit->selectAll();
    // While typing, a partial name changes no text and leaves OK disabled; Return on a name that
    // is not offered changes nothing and copies no shared file.
    QTest::keyClicks(edit, QStringLiteral("Ger"));
    EXPECT_EQ(label->text(), QStringLiteral("Hello"));
    EXPECT_FALSE(w->cmdOK->isEnabled());
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(label->text(), QStringLiteral("Hello")) << "no language of that name";
    EXPECT_FALSE(QFileInfo::exists(dataPath("LocalizationGlobal.xml")));

    // The edit now holds "German - deutsch": OK is enabled as soon as the text matches an offered
    // name, but the texts change only on Return, and the box then shows the offered spelling.
    QTest::keyClicks(edit, QStringLiteral("man - deutsch"));
    EXPECT_TRUE(w->cmdOK->isEnabled()) << "letter case does not matter";
    EXPECT_EQ(label->text(), QStringLiteral("Hello"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(label->text(), QStringLiteral("Hallo"));
    EXPECT_EQ(w->cmbLang->currentText(), kGerman) << "the offered spelling";

    for (const char* text : {"", "Klingon", "German"}) {
        w->cmbLang->setEditText(QString::fromUtf8(text));
        EXPECT_FALSE(w->cmdOK->isEnabled()) << text;
    }
    // Neither typing nor Return changes the chosen language; only OK does that.
    EXPECT_EQ(strLang, kEnglish);
}

TEST_F(LangWindow, PickAndOkKeepTheLanguage)
{
    writeDataFile(QStringLiteral("Localization.xml"), program);
    strLang = kEnglish;
    QPointer<frmLangs> w = frmLangs::instance();
    // The pick translates the calling window and this one at once, but stores no choice.
    pick(w, 1);
    EXPECT_EQ(label->text(), QStringLiteral("Hallo"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Sprachen"));
    EXPECT_EQ(strLang, kEnglish) << "a pick alone chooses nothing";
    EXPECT_EQ(pref("Language"), QStringLiteral("<unset>"));

    // OK stores the language, marks it as chosen, sets strLang, clears the calling window's name
    // and saves the window's size. The window is deleted once deferred deletions are delivered, so
    // the guarded pointer ends up empty.
    w->cmdOK->click();
    settle();
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(frmLangs::existing(), nullptr);
    EXPECT_EQ(pref("Language"), kGerman);
    EXPECT_EQ(pref("ChoseLang"), QStringLiteral("True"));
    EXPECT_EQ(strLang, kGerman);
    EXPECT_TRUE(frmCallingName.isEmpty());
    EXPECT_NE(pref("WimbloFRMLANGSwidth"), QStringLiteral("<unset>"));
    EXPECT_EQ(pref("WimbloFRMLANGSmax"), QStringLiteral("False"));
}

TEST_F(LangWindow, CloseBoxKeepsTheTextsButNotTheChoice)
{
    writeDataFile(QStringLiteral("Localization.xml"), program);
    strLang = kEnglish;
    frmLangs* w = frmLangs::instance();
    // Picking French translates the label. Closing by the box keeps that text, but stores no
    // choice and clears the calling name; the window's position is still saved.
    pick(w, 2);
    EXPECT_EQ(label->text(), QStringLiteral("Bonjour"));
    w->close();
    settle();
    EXPECT_EQ(frmLangs::existing(), nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Bonjour"));
    EXPECT_EQ(strLang, kEnglish);
    EXPECT_EQ(pref("Language"), QStringLiteral("<unset>"));
    EXPECT_EQ(pref("ChoseLang"), QStringLiteral("<unset>"));
    EXPECT_TRUE(frmCallingName.isEmpty());
    EXPECT_NE(pref("WimbloFRMLANGStop"), QStringLiteral("<unset>"));
}

TEST_F(LangWindow, TranslationSourceLineNamesTheKindInAnyLetterCase)
{
    // The kind matches in any letter case; anything else, empty or "Humans", gives "Unknown".
    const struct {
        const char* source;
        const char* line;
    } rows[] = {
        {"computer", "Translation Source: Computer"},
        {"HUMAN", "Translation Source: Human"},
        {"", "Translation Source: Unknown"},
        {"Humans", "Translation Source: Unknown"},
    };
    for (const auto& row : rows) {
        langTransSource = QString::fromLatin1(row.source);
        EXPECT_EQ(frmLangs::translationSourceLine(), QString::fromLatin1(row.line)) << row.source;
    }
    // Puts back the fixture's source kind for the tests that follow.
    langTransSource = QStringLiteral("Human");
}

TEST_F(LangWindow, UpdateButtonReportsNoUpdateOrInstallsTheNewFiles)
{
    writeDataFile(QStringLiteral("Localization.xml"), program);
    strLang = kGerman;
    frmLangs* w = frmLangs::instance();
    ASSERT_EQ(langVersion, QStringLiteral("1.00"));
    QByteArray serviceVersion = "1.00";
    // The reply's first field is the service's version; the window compares it with langVersion.
    service().route("/checkvers.asp", [&serviceVersion](const HttpRequest&) { return reply(serviceVersion + "|2024"); });
    service().clearRequests();

    w->cmdUpdates->click();
    // An equal version gives "No updates available.", after a single request carrying document 108
    // and the current version.
    EXPECT_EQ(seams().messages, QStringList{QStringLiteral("No updates available.")});
    EXPECT_EQ(requestPaths(), QStringList{QStringLiteral("/checkvers.asp?doc_id=108&vers=1.00")});

    // A newer file whose download fails: the window says the update was refused and nothing changes.
    seams().messages.clear();
    // A newer version whose documents cannot be fetched is reported as refused, naming the three
    // files kept, and langVersion stays "1.00".
    serviceVersion = "1.05";
    w->cmdUpdates->click();
    EXPECT_EQ(seams().messages, QStringList{QStringLiteral("The language update was refused. These files were kept as they "
                                                           "were: Help.xml, Localization.xml, LocalizationGlobal.xml")});
    EXPECT_EQ(langVersion, QStringLiteral("1.00"));

    seams().messages.clear();
    const QString french = QStringLiteral("French - Français");
    const QByteArray newer = file(QStringLiteral("1.05"), group("en", kEnglish, "<FRMLANGS_CAPTION>Languages</FRMLANGS_CAPTION>\n"
                                                                                 "<FRMTEST_lblX>Hi</FRMTEST_lblX>\n")
                                                              + group("de", kGerman, "<FRMLANGS_CAPTION>Sprachen</FRMLANGS_CAPTION>\n"
                                                                                     "<FRMLANGS_cmdOK>Gut</FRMLANGS_cmdOK>\n"
                                                                                     "<FRMTEST_lblX>Servus</FRMTEST_lblX>\n", "Human")
                                                              + group("fr", french, "<FRMTEST_lblX>Salut</FRMTEST_lblX>\n"));
    const QByteArray newShared = file(QStringLiteral("1.05"), group("en", kEnglish, "") + group("de", kGerman, "<MSG_TRANSSOURCE>Q</MSG_TRANSSOURCE>\n")
                                                                  + group("fr", french, ""));
    const QByteArray newHelp = file(QStringLiteral("1.05"), group("de", kGerman, "<APP_HELP_HTML>\n<h1>Hilfe</h1>\n</APP_HELP_HTML>\n"));
    // Document 108 is the program's file and 109 the help; any other document gets the shared
    // file.
    serveDocuments([&](const QString& doc) {
        return reply(doc == QLatin1String("108") ? newer : doc == QLatin1String("109") ? newHelp : newShared);
    });
    w->cmdUpdates->click();
    EXPECT_EQ(seams().messages, QStringList{QStringLiteral("The language file has been updated with version 1.05.")});
    // The file is stored trimmed. The source kind comes from the new German group, and the label
    // keeps "Hallo", since no window is translated again.
    EXPECT_EQ(readBytes(dataPath("Localization.xml")), newer.trimmed());
    EXPECT_EQ(langTransSource, QStringLiteral("Human"));
    EXPECT_EQ(label->text(), QStringLiteral("Hallo")) << "no window is translated again";

    // A good reply that cannot be written is told apart from a refused one.
    seams().messages.clear();
    serviceVersion = "1.06";
    QFile::remove(dataPath("LocalizationGlobal.xml"));
    // A folder takes the shared file's place, so a good reply is reported as a file that could not
    // be written, not as a refused update.
    ASSERT_TRUE(QDir().mkdir(dataPath("LocalizationGlobal.xml")));
    w->cmdUpdates->click();
    EXPECT_EQ(seams().messages, QStringList{QStringLiteral("This file could not be written: LocalizationGlobal.xml")});
}

TEST_F(LangWindow, AddTranslationOpensTheServicePage)
{
    writeDataFile(QStringLiteral("Localization.xml"), program);
    frmLangs* w = frmLangs::instance();
    // The page for adding a translation is opened in the browser with document 108 on the
    // service's host; the service itself receives no request.
    w->cmdTrans->click();
    ASSERT_EQ(seams().opened.size(), 1);
    EXPECT_EQ(seams().opened.at(0).toString(), QStringLiteral("http://%1/addtrans.asp?doc_id=108").arg(service().hostPort()));
    EXPECT_TRUE(service().requests().isEmpty()) << "the page is only handed to the browser";
}

} // namespace
