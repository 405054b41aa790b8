// Built-in message table, texts by key, message boxes by key, the website-link fragment.
#include "localization/modLanguages.h"
#include "foundation/modTessaro.h"

#include "support/QtPrinters.h"
#include "support/SeamRecorder.h"

#include <gtest/gtest.h>

using namespace modLanguages;

namespace {

// Each test starts from the built-in table with no language loaded, English as the language, and
// fixed program, company and website strings that the placeholders use.
class Captions : public ::testing::Test {
protected:
    void SetUp() override
    {
        setMessages();
        aLangData.clear();
        strLangShort = QStringLiteral("en");
        modTessaro::rbProgName = QStringLiteral("Wimblo");
        modTessaro::rbCompany = QStringLiteral("Harrow Lane Studio");
        modTessaro::rbWebsiteCaption = QStringLiteral("www.wimblo.app");
        modTessaro::rbWebsiteURL = QStringLiteral("http://www.wimblo.app");
    }
    void TearDown() override { aLangData.clear(); }
};

TEST_F(Captions, TableHoldsEngineLinesProgramLinesAndALastEmptyEntry)
{
    // 119 entries, and the last one is empty.
    ASSERT_EQ(aMessages.size(), 119);
    EXPECT_EQ(aMessages.first(), QStringLiteral("MSG_VAULTMERE04|Unable to create a preferences database.  Your preferences will not be saved."));
    EXPECT_EQ(aMessages.at(46), QStringLiteral("MSG_CREATED|Created"));
    EXPECT_EQ(aMessages.at(47), QStringLiteral("FRMSCREENSHOT_CAPTION|Please wait while the page loads"));
    EXPECT_EQ(aMessages.at(99), QStringLiteral("MSG_DELETEALL|Delete all websites?"));
    EXPECT_TRUE(aMessages.last().isEmpty());
    // The program's lines are item lines, one per line, each ended by a line end.
    const QString local = modProgramSpecific::setMessagesLocal();
    // 71 line ends, one for each item line.
    EXPECT_EQ(local.count(u'\n'), 71);
    EXPECT_TRUE(local.startsWith(QStringLiteral("<FRMSCREENSHOT_CAPTION>Please wait while the page loads</FRMSCREENSHOT_CAPTION>\n")));
    EXPECT_TRUE(local.endsWith(QStringLiteral("<MSG_UPDATEREFUSED>The language update was refused. These files were kept as "
                                              "they were:</MSG_UPDATEREFUSED>\n")));
}

// Lookups ignore the case of the key, and getCaption and getMessage agree when no language is
// loaded. An unknown key and an empty key both give an empty string.
TEST_F(Captions, BuiltInTextsWithNoLanguageLoaded)
{
    struct Row { const char* key; const char* text; };
    const Row rows[] = {
        {"MSG_USER", "User"},
        {"msg_user", "User"},
        {"MSG_TOC", "Table of Contents"},
        {"MSG_OPEN", "Open"}, // the first of the two entries wins
        {"MSG_CANCEL", "Cancel"},
        {"MSG_CLOSED", "Kide Mode window closed"},
        {"MSG_PICERROR", "There was an error opening your picture.  Please try again, choose a different picutre or use the screenshot option."},
        {"MSG_TIMEUP", "Time's Up!"},
        {"frmScreenshot_CAPTION", "Please wait while the page loads"},
        {"MSG_PROXY04", "Manual"},
        {"MSG_NO_SUCH_KEY", ""},
        {"", ""},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(getCaption(QString::fromUtf8(r.key)), QString::fromUtf8(r.text)) << r.key;
        EXPECT_EQ(getMessage(QString::fromUtf8(r.key)), QString::fromUtf8(r.text)) << r.key;
    }
}

// Loaded lines are searched first, with tag matching that ignores case. Leading blanks and
// carriage returns are skipped and the first matching line wins. Text after the closing tag is
// dropped, and the first letter is capitalised, so "benutzer" becomes "Benutzer". Empty content
// falls back to the built-in text, but content made only of blanks gives an empty string.
TEST_F(Captions, LoadedLinesComeFirstAndFallBackToBuiltIn)
{
    struct Row { QStringList lines; const char* key; const char* expected; };
    const Row rows[] = {
        {{"<MSG_USER>Benutzer</MSG_USER>"}, "MSG_USER", "Benutzer"},
        {{"<msg_user>Benutzer</msg_user>"}, "MSG_USER", "Benutzer"},
        {{"<MSG_USER>benutzer</MSG_USER>"}, "MSG_USER", "Benutzer"},
        {{"<MSG_USER></MSG_USER>"}, "MSG_USER", "User"},
        {{"<MSG_USER>   </MSG_USER>"}, "MSG_USER", ""},
        {{"<MSG_USER>Erster</MSG_USER>", "<MSG_USER>Zweiter</MSG_USER>"}, "MSG_USER", "Erster"},
        {{"", "  <MSG_USER>Eingerückt</MSG_USER>"}, "MSG_USER", "Eingerückt"},
        {{"\r<MSG_USER>Nach CR</MSG_USER>\r"}, "MSG_USER", "Nach CR"},
        {{"<MSG_USER>Text</MSG_USER> trailing <junk>"}, "MSG_USER", "Text"},
        {{"<MSG_USERX>Other</MSG_USERX>"}, "MSG_USER", "User"},
        // A one-character key's line is never matched: the part before ">" is too short.
        {{"<A>Eins</A>"}, "A", ""},
        // Damaged lines end the walk and give nothing, so the built-in text shows.
        {{"<MSG_USER>No close", "<MSG_USER>Later</MSG_USER>"}, "MSG_USER", "User"},
        {{"<MSG_USER>Wrong close</MSG_SITES>"}, "MSG_USER", "User"},
        {{"</MSG_USER>Backwards<MSG_USER>"}, "MSG_USER", "User"},
        {{"<FRMADD_LBLNAME>Name:</FRMADD_LBLNAME>"}, "frmadd_lblname", "Name:"},
    };
    for (const Row& r : rows) {
        aLangData = r.lines;
        // The joined lines are attached to a failure so that the failing row can be told apart.
        EXPECT_EQ(getCaption(QString::fromUtf8(r.key)), QString::fromUtf8(r.expected)) << r.lines.join(u'/').toStdString();
        // The built-in table never sees the loaded language.
        EXPECT_EQ(getMessage(QStringLiteral("MSG_USER")), QStringLiteral("User"));
    }
}

// Only the first occurrence of each placeholder is replaced, and the placeholder's own case does
// not matter. The result is trimmed and its first letter capitalised, even when the replacement is
// a URL.
TEST_F(Captions, PlaceholdersFillFirstOccurrenceAndTextIsTidied)
{
    struct Row { const char* text; const char* expected; };
    const Row rows[] = {
        {"  [ProgramName] and [ProgramName]  ", "Wimblo and [ProgramName]"},
        {"about [programname]", "About Wimblo"},
        {"[CompanyName] at [Website] ([WebsiteURL])", "Harrow Lane Studio at www.wimblo.app (http://www.wimblo.app)"},
        {"[WEBSITEURL]", "Http://www.wimblo.app"},
        {"élan", "Élan"},
    };
    for (const Row& r : rows) {
        aLangData = QStringList{QStringLiteral("<MSG_X1>") + QString::fromUtf8(r.text) + QStringLiteral("</MSG_X1>")};
        EXPECT_EQ(getCaption(QStringLiteral("MSG_X1")), QString::fromUtf8(r.expected)) << r.text;
    }
    modTessaro::rbCompany.clear();
    aLangData = QStringList{QStringLiteral("<MSG_X1>by [CompanyName]</MSG_X1>")};
    // With the company empty, "by " is trimmed and capitalised to "By".
    EXPECT_EQ(getCaption(QStringLiteral("MSG_X1")), QStringLiteral("By"));
}

// myMsgBox adds the "MSG_" prefix to the key and sends the text through the message seam recorded
// here. An unknown key shows "Message not found". Loaded markup is passed on as it stands. A
// loaded text made only of blanks shows the built-in text, unlike getCaption, which gives an empty
// string.
TEST_F(Captions, MessageBoxByKey)
{
    SeamRecorder rec;
    myMsgBox(QStringLiteral("VAULTMERE04"));
    myMsgBox(QStringLiteral("NOTHING_HERE"));
    aLangData = QStringList{QStringLiteral("<MSG_PASSERROR>Falsches Passwort & <b>fett</b></MSG_PASSERROR>")};
    myMsgBox(QStringLiteral("PASSERROR"));
    aLangData = QStringList{QStringLiteral("<MSG_PASSERROR>   </MSG_PASSERROR>")};
    myMsgBox(QStringLiteral("passerror"));
    EXPECT_EQ(rec.messages, (QStringList{
        QStringLiteral("Unable to create a preferences database.  Your preferences will not be saved."),
        QStringLiteral("Message not found"),
        QStringLiteral("Falsches Passwort & <b>fett</b>"),
        QStringLiteral("That password was not correct."),
    }));
}

TEST_F(Captions, WebsiteFragmentIsEmptyForThisProgramsSites)
{
    // With this program's website URL the fragment is empty for every language code tried.
    for (const char* code : {"en", "EN", "", "de", "zh-TW"}) {
        strLangShort = QString::fromUtf8(code);
        EXPECT_EQ(googleLangString(), QString()) << code;
    }
    modTessaro::rbWebsiteURL = QStringLiteral("http://www.harrowlanesoftware.com/kids");
    strLangShort = QStringLiteral("de");
    // With another website URL, a language other than English gives the translation fragment.
    EXPECT_EQ(googleLangString(), QStringLiteral("#googtrans/en/de"));
    strLangShort = QStringLiteral("En");
    // English is recognised without regard to case, so "En" gives no fragment.
    EXPECT_EQ(googleLangString(), QString());
}

} // namespace
