// The help page builders: help file, packaged English help, help item of the program file.
#include "localization/lang_Fixture.h"

#include <QCoreApplication>
#include <QFileInfo>

using namespace modLanguages;

namespace {

// Every page that LoadHelp builds from a help file opens with kHead, which declares UTF-8, and
// closes with kFoot.
const QString kHead = QStringLiteral(
    "<HTML><HEAD><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"></HEAD><BODY>");
const QString kFoot = QStringLiteral("</BODY></HTML>");

class HelpPage : public LangFixture {
protected:
    // The default version 2.05 is what the tests expect to find in helpVersion afterwards.
    void writeHelp(const QString& groups, const QString& version = QStringLiteral("2.05"))
    {
        writeDataFile(QStringLiteral("Help.xml"), file(version, groups));
    }
    // Wraps a page in the APP_HELP_HTML item that the loaders search for, ending it with a line
    // break.
    static QString helpItem(const QString& html)
    {
        return QStringLiteral("<APP_HELP_HTML>") + html + QStringLiteral("</APP_HELP_HTML>\n");
    }
};

// Worked page: the leading '*' is dropped before matching. Each heading, <h1> or <H1>, adds a
// contents link and an anchor. The anchor name escapes & as &amp; and ' as &#39;, while the link
// text stays raw. An opening tag is written lower case and a closing one as found. [programname]
// becomes the program's name, and [WebsiteURL] in either case becomes the site address.
TEST_F(HelpPage, HelpFilePageMatchesTheExpectedPage)
{
    writeHelp(group("en", "English - English", helpItem("English help"))
              + group("de", "German - Deutsch",
                      helpItem("Intro [programname]\n<h1>Start</h1>Go to [WebsiteURL] or [WEBSITEURL].\n"
                               "<H1>Regeln & 'Tipps'</H1>Sei nett.\n")));
    LoadHelp(QStringLiteral("*German - Deutsch"));
    const QString expected = kHead
        + QStringLiteral("<font face='Helvetica'><h3><H1>Table of Contents</H1>"
                         "<a href='#Start'>Start</a><BR>"
                         "<a href='#Regeln &amp; &#39;Tipps&#39;'>Regeln & 'Tipps'</a><BR></h3></font>"
                         "\nIntro Wimblo\n"
                         "<a name='Start'></a><h1>Start</h1>Go to http://www.wimblo.app or http://www.wimblo.app.\n"
                         "<a name='Regeln &amp; &#39;Tipps&#39;'></a><h1>Regeln & 'Tipps'</H1>Sei nett.\n\n")
        + kFoot;
    EXPECT_EQ(strHelpFile, expected);
    EXPECT_EQ(helpVersion, QStringLiteral("2.05"));
}

// strHelpFile is reset to non-empty each row, so a miss shows as an empty page. The '*' is ignored
// and case is ignored. A partial name fails, and blanks count: " French - Français" is found only
// with its leading space. helpVersion is taken from the file even when no group matches.
TEST_F(HelpPage, GroupIsFoundByItsWholeName)
{
    writeHelp(group("de", "German - Deutsch", helpItem("Deutsch")) + group("fr", " French - Français", helpItem("Français")));
    struct Row { const char* name; bool found; };
    const Row rows[] = {
        {"*German - Deutsch", true},
        {"german - deutsch", true},
        {"German", false},
        {"French - Français", false},
        {" French - Français", true},
    };
    for (const Row& r : rows) {
        strHelpFile = QStringLiteral("before");
        LoadHelp(QString::fromUtf8(r.name));
        EXPECT_EQ(!strHelpFile.isEmpty(), r.found) << r.name;
        EXPECT_EQ(helpVersion, QStringLiteral("2.05"));
    }
}

// Rows: a closing tag alone starts no section. An unclosed heading gives an empty title, with "#"
// as the link and '' as the anchor. A title holding markup is escaped in the anchor but kept raw
// in the link text. Empty help still gives the two line breaks around the body.
TEST_F(HelpPage, SectionsAndPreamble)
{
    struct Row { const char* what; const char* html; const char* contents; const char* body; };
    const Row rows[] = {
        {"no sections", "Just text </h1> here", "", "\nJust text </h1> here\n"},
        {"heading without close", "Pre<h1>Loose text", "<a href='#'></a><BR>", "\nPre<a name=''></a><h1>Loose text\n"},
        {"empty help", "", "", "\n\n"},
        {"markup title", "<h1><b>Big</b></h1>x", "<a href='#&lt;b&gt;Big&lt;/b&gt;'><b>Big</b></a><BR>",
         "\n<a name='&lt;b&gt;Big&lt;/b&gt;'></a><h1><b>Big</b></h1>x\n"},
    };
    for (const Row& r : rows) {
        writeHelp(group("en", "English - English", helpItem(QString::fromUtf8(r.html))));
        LoadHelp(QStringLiteral("English - English"));
        EXPECT_EQ(strHelpFile,
                  kHead + QStringLiteral("<font face='Helvetica'><h3><H1>Table of Contents</H1>") + QString::fromUtf8(r.contents)
                      + QStringLiteral("</h3></font>") + QString::fromUtf8(r.body) + kFoot)
            << r.what;
    }
}

TEST_F(HelpPage, MissingFileChangesNothingAndAMissingGroupEmptiesThePage)
{
    // With no help file, the earlier page and helpVersion "1" are kept, and the data folder is
    // still a folder afterwards.
    strHelpFile = QStringLiteral("earlier page");
    LoadHelp(QStringLiteral("English - English"));
    EXPECT_EQ(strHelpFile, QStringLiteral("earlier page"));
    EXPECT_EQ(helpVersion, QStringLiteral("1"));
    EXPECT_TRUE(QFileInfo(dataFolder()).isDir());

    // A file with an empty version and no English group empties both the page and the version.
    writeHelp(group("de", "German - Deutsch", helpItem("x")), QString());
    LoadHelp(QStringLiteral("English - English"));
    EXPECT_EQ(strHelpFile, QString());
    EXPECT_EQ(helpVersion, QString());

    // Damaged files end the scan with no match.
    for (const char* text : {"<LANGUAGE_GROUP><LANGUAGE_NAME>English - English</LANGUAGE_NAME><TRANSLATION_ITEMS>x",
                             "</LANGUAGE_GROUP></LANGUAGE_GROUP>", ""}) {
        // Each damaged file must end with an empty page, not the earlier one: an unclosed group,
        // stray closing tags, or an empty file.
        strHelpFile = QStringLiteral("earlier page");
        writeDataFile(QStringLiteral("Help.xml"), text);
        LoadHelp(QStringLiteral("English - English"));
        EXPECT_EQ(strHelpFile, QString()) << text;
    }
}

// With neither HelpEN.xml beside the application nor the packaged resource, LoadHelpLocal leaves
// the page and version alone.
TEST_F(HelpPage, PackagedEnglishHelpIsNotWrapped)
{
    ASSERT_FALSE(QFileInfo::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/HelpEN.xml")));
    LoadHelpLocal();
    EXPECT_EQ(strHelpFile, QString()) << "no packaged help: nothing changes";
    EXPECT_EQ(helpVersion, QStringLiteral("1"));

    // The cache is cleared so the resource written next is read, not an earlier lookup.
    Resources::clearCache();
    writeResource(QStringLiteral("HelpEN.txt"),
                  file("3.10", group("en", "English - English", helpItem("<h1>[CompanyName]</h1>by [companyname]"))));
    LoadHelpLocal();
    // The packaged English page has no font or h3 wrapper around its contents and no blank lines.
    // [CompanyName] is replaced whatever its case.
    EXPECT_EQ(strHelpFile, kHead
                  + QStringLiteral("<H1>Table of Contents</H1><a href='#Harrow Lane Studio'>Harrow Lane Studio</a><BR>"
                                   "\n<a name='Harrow Lane Studio'></a><h1>Harrow Lane Studio</h1>by Harrow Lane Studio\n")
                  + kFoot);
    EXPECT_EQ(helpVersion, QStringLiteral("3.10"));
}

// The packaged program file has two German groups, and only the second holds a help item.
// LoadHelpLocalNew overwrites the downloaded program file with the packaged bytes, takes version
// 4.00, and builds the page from that item. A name with no group gives an empty page.
TEST_F(HelpPage, ProgramFileHelpItemAfterRewritingTheProgramFile)
{
    const QByteArray packaged = file("4.00", group("de", "German - Deutsch", "<MSG_USER>Benutzer</MSG_USER>\n")
                                             + group("de", "German - Deutsch",
                                                     "<MSG_USER>Benutzer</MSG_USER>\n" + helpItem("<h1>Hilfe</h1>Text")
                                                         + "<MSG_SITES>Seiten</MSG_SITES>\n"));
    writeResource(QStringLiteral("Localization.txt"), packaged);
    writeDataFile(QStringLiteral("Localization.xml"), "downloaded");
    LoadHelpLocalNew(QStringLiteral("*German - Deutsch"));
    EXPECT_EQ(readBytes(dataFolder() + QStringLiteral("/Localization.xml")), packaged);
    EXPECT_EQ(helpVersion, QStringLiteral("4.00"));
    EXPECT_EQ(strHelpFile, kHead + QStringLiteral("<H1>Table of Contents</H1><a href='#Hilfe'>Hilfe</a><BR>"
                                                  "<a name='Hilfe'></a><h1>Hilfe</h1>Text")
                               + kFoot);

    LoadHelpLocalNew(QStringLiteral("French"));
    EXPECT_EQ(strHelpFile, QString());
}

} // namespace
