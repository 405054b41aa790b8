// The language list and loading a language from the program and shared files in the data folder.
#include "localization/lang_Fixture.h"

#include <QFileInfo>

using namespace modLanguages;

namespace {

// Paths of the two language files in the data folder: the program file and the shared file.
class Languages : public LangFixture {
protected:
    QString programFile() const { return dataFolder() + QStringLiteral("/Localization.xml"); }
    QString sharedFile() const { return dataFolder() + QStringLiteral("/LocalizationGlobal.xml"); }
};

// With the packaged copy present but empty and no program file, ListLangs still creates the data
// folder and falls back to the built-in list of 56 names without writing a program file.
TEST_F(Languages, BuiltInListWhenThereIsNoProgramFile)
{
    writeResource(QStringLiteral("Localization.txt"), QByteArray()); // packaged copy present but empty
    const QStringList list = ListLangs();
    EXPECT_TRUE(QFileInfo(dataFolder()).isDir());
    EXPECT_FALSE(QFileInfo::exists(programFile()));
    // The spot checks pin the order of the built-in list at its ends and a few middle positions.
    ASSERT_EQ(list.size(), 56);
    EXPECT_EQ(list, builtInLanguageNames());
    EXPECT_EQ(list.first(), QStringLiteral("English - English"));
    EXPECT_EQ(list.at(10), QStringLiteral("Croatian - Hrvatski"));
    EXPECT_EQ(list.at(11), QStringLiteral("Chinese (Traditional) - 中文（繁體）"));
    EXPECT_EQ(list.at(12), QStringLiteral("Chinese (Simplified) - 中文（简体）"));
    EXPECT_EQ(list.at(24), QStringLiteral("Hatian Creole - Hatian kreyòl"));
    EXPECT_EQ(list.at(39), QStringLiteral("Polish - Polish"));
    EXPECT_EQ(list.last(), QStringLiteral("Yiddish - ייִדיש"));
}

TEST_F(Languages, ListComesFromTheProgramFileGroups)
{
    struct Row { const char* what; QString text; QStringList expected; };
    const QString items = QStringLiteral("<MSG_USER>x</MSG_USER>\n");
    // The rows show the scan rules: names keep their spaces; an empty name survives at the start
    // or the end but not between two others; a '|' splits one name into two; tags match in any
    // letter case; a group missing its closing tag ends the scan; a stray closing tag before the
    // first group is skipped.
    const Row rows[] = {
        {"two groups in file order",
         group("en", "English - English", items) + group("de", "German - Deutsch", items),
         {"English - English", "German - Deutsch"}},
        {"spaces kept", group("de", "  German - Deutsch ", items), {"  German - Deutsch "}},
        {"empty first", group("x", "", items) + group("de", "German", items), {"", "German"}},
        {"empty between", group("a", "A", items) + group("x", "", items) + group("b", "B", items), {"A", "B"}},
        {"empty last", group("a", "A", items) + group("x", "", items), {"A", ""}},
        {"bar in a name", group("a", "A|B", items), {"A", "B"}},
        {"lower-case tags",
         QStringLiteral("<language_group xml:lang=\"fr\"><language_name>French - Français</language_name>"
                        "</language_group>"),
         {"French - Français"}},
        {"unterminated group ends the scan",
         group("a", "A", items) + QStringLiteral("<LANGUAGE_GROUP><LANGUAGE_NAME>B</LANGUAGE_NAME>"), {"A"}},
        {"closing tag before its opening one",
         QStringLiteral("</LANGUAGE_GROUP>") + group("a", "A", items), {"A"}},
        {"no groups", QString(), {}},
    };
    for (const Row& r : rows) {
        // Each row overwrites the program file, so the list comes from that row's groups alone.
        writeDataFile(QStringLiteral("Localization.xml"), file("1.00", r.text));
        EXPECT_EQ(ListLangs(), r.expected) << r.what;
    }
}

// A non-empty packaged copy overwrites the program file in the data folder, even one with a higher
// version, and the list then comes from the packaged groups.
TEST_F(Languages, PackagedProgramFileReplacesTheOneInTheDataFolder)
{
    const QByteArray packaged = file("1.00", group("en", "English - English", QString()) + group("fr", "French - Français", QString()));
    writeResource(QStringLiteral("Localization.txt"), packaged);
    writeDataFile(QStringLiteral("Localization.xml"), file("9.99", group("xx", "Downloaded", QString())));
    EXPECT_EQ(ListLangs(), (QStringList{"English - English", "French - Français"}));
    // The data-folder file now holds exactly the packaged bytes.
    EXPECT_EQ(readBytes(programFile()), packaged);
}

// LoadLang compares the parts before the first '-' of both names, ignoring case, surrounding
// spaces and a leading '*'. For example, "  *German-Deutsch  " and "GERMAN - anything" both reduce
// to German and load the de group, and "Serbo - whatever" matches "Serbo-Croatian" through
// "Serbo". The first matching group wins, so de-AT is never chosen.
TEST_F(Languages, LoadLangMatchesTheEnglishPartOfTheName)
{
    writeDataFile(QStringLiteral("Localization.xml"),
                  file("1.07", group("en", "English - English", "<MSG_USER>User</MSG_USER>\n")
                              + group("de", "German - Deutsch", "<MSG_USER>Benutzer</MSG_USER>\n", "Computer")
                              + group("de-AT", "German - Österreich", "<MSG_USER>Second German</MSG_USER>\n")
                              + group("sh", "Serbo-Croatian - Srpskohrvatski", "<MSG_USER>Korisnik</MSG_USER>\n")));
    struct Row { const char* chosen; const char* user; const char* code; };
    const Row rows[] = {
        {"German - Deutsch", "Benutzer", "de"},
        {"german", "Benutzer", "de"},
        {"  *German-Deutsch  ", "Benutzer", "de"},
        {"GERMAN - anything", "Benutzer", "de"},
        {"Serbo - whatever", "Korisnik", "sh"},
        {"English - English", "User", "en"},
    };
    for (const Row& r : rows) {
        // Clearing between rows makes each caption come from this load alone.
        aLangData.clear();
        LoadLang(QString::fromUtf8(r.chosen));
        EXPECT_EQ(getCaption(QStringLiteral("MSG_USER")), QString::fromUtf8(r.user)) << r.chosen;
        EXPECT_EQ(strLangShort, QString::fromUtf8(r.code)) << r.chosen;
        // The program file's version is recorded whichever group is loaded.
        EXPECT_EQ(langVersion, QStringLiteral("1.07"));
    }
    // The German group has TRANSLATION_SOURCE "Computer" and the English group has none, so
    // loading English leaves langTransSource unchanged.
    LoadLang(QStringLiteral("German"));
    EXPECT_EQ(langTransSource, QStringLiteral("Computer"));
    LoadLang(QStringLiteral("English"));
    EXPECT_EQ(langTransSource, QStringLiteral("Computer")) << "a group without a source keeps the previous one";
}

// strLangShort takes the xml:lang value of the loaded group's opening tag exactly, letter case
// kept, and becomes empty when the tag has no attribute. The "before" value shows it is
// overwritten in each case.
TEST_F(Languages, ShortCodeOfTheOpeningTag)
{
    struct Row { QString groupText; const char* code; };
    const Row rows[] = {
        {group("EN", "A", QString()), "EN"},
        {group("zh-TW", "A", QString()), "zh-TW"},
        {QStringLiteral("<LANGUAGE_GROUP><LANGUAGE_NAME>A</LANGUAGE_NAME></LANGUAGE_GROUP>"), ""},
    };
    for (const Row& r : rows) {
        writeDataFile(QStringLiteral("Localization.xml"), file("1.00", r.groupText));
        strLangShort = QStringLiteral("before");
        LoadLang(QStringLiteral("A"));
        EXPECT_EQ(strLangShort, QString::fromUtf8(r.code));
    }
}

// Each row loads German from both files. The program file's items win where both files have a key,
// shared items fill the rest, and a key in neither falls back to the built-in caption. A language
// present in only one file still loads from that file.
TEST_F(Languages, ProgramAndSharedFilesTogether)
{
    const QString de = QStringLiteral("German - Deutsch");
    struct Row {
        const char* what;
        QString program, shared;
        QStringList keys;
        QStringList expected;
    };
    const QStringList keys{"MSG_USER", "MSG_SITES", "MSG_PREFS"};
    const Row rows[] = {
        {"both", group("de", de, "<MSG_USER>Benutzer</MSG_USER>\n<MSG_SITES>Seiten</MSG_SITES>\n"),
         group("de", de, "<MSG_SITES>Geteilt</MSG_SITES>\n<MSG_PREFS>Einstellungen</MSG_PREFS>\n"), keys,
         {"Benutzer", "Seiten", "Einstellungen"}},
        {"program only", group("de", de, "<MSG_USER>Benutzer</MSG_USER>\n"),
         group("fr", "French", "<MSG_PREFS>Préférences</MSG_PREFS>\n"), keys,
         {"Benutzer", "Manage Websites", "Preferences"}},
        {"shared only", group("fr", "French", "<MSG_USER>Utilisateur</MSG_USER>\n"),
         group("de", de, "<MSG_PREFS>Einstellungen</MSG_PREFS>\n"), keys,
         {"User", "Manage Websites", "Einstellungen"}},
    };
    for (const Row& r : rows) {
        writeDataFile(QStringLiteral("Localization.xml"), file("2.00", r.program));
        writeDataFile(QStringLiteral("LocalizationGlobal.xml"), file("3.00", r.shared));
        aLangData.clear();
        LoadLang(de);
        QStringList got;
        for (const QString& k : r.keys)
            got << getCaption(k);
        EXPECT_EQ(got, r.expected) << r.what;
        // The shared file's version is recorded in every row, even when that file has no German
        // group.
        EXPECT_EQ(langVersionGlobal, QStringLiteral("3.00"));
    }
}

// When neither file has the chosen language, aLangData keeps the lines of the earlier load, while
// the new version is still read and strLangShort is emptied.
TEST_F(Languages, ALanguageInNeitherFileKeepsThePreviousLines)
{
    writeDataFile(QStringLiteral("Localization.xml"), file("1.00", group("de", "German", "<MSG_USER>Benutzer</MSG_USER>\n")));
    LoadLang(QStringLiteral("German"));
    const QStringList loaded = aLangData;
    writeDataFile(QStringLiteral("Localization.xml"), file("4.20", group("fr", "French", "<MSG_USER>Utilisateur</MSG_USER>\n")));
    LoadLang(QStringLiteral("Klingon"));
    EXPECT_EQ(aLangData, loaded);
    EXPECT_EQ(langVersion, QStringLiteral("4.20"));
    EXPECT_EQ(strLangShort, QString());
    EXPECT_EQ(getCaption(QStringLiteral("MSG_USER")), QStringLiteral("Benutzer"));
}

// Without a program file LoadLang changes nothing: the shared file's version is not taken, the
// preset lines stay and the short code stays "en".
TEST_F(Languages, NoProgramFileChangesNothingEvenWithASharedFile)
{
    writeDataFile(QStringLiteral("LocalizationGlobal.xml"), file("5.00", group("de", "German", "<MSG_USER>Benutzer</MSG_USER>\n")));
    aLangData = QStringList{QStringLiteral("<MSG_USER>Earlier</MSG_USER>")};
    LoadLang(QStringLiteral("German"));
    EXPECT_EQ(aLangData, QStringList{QStringLiteral("<MSG_USER>Earlier</MSG_USER>")});
    EXPECT_EQ(langVersionGlobal, QStringLiteral("0"));
    EXPECT_EQ(strLangShort, QStringLiteral("en"));
}

TEST_F(Languages, AnyLineEndingAndUtf8)
{
    // Each pass rewrites the same Japanese file with one line-ending style. No loaded line keeps a
    // CR or LF, and the UTF-8 text comes through intact.
    for (const char* eol : {"\r\n", "\r", "\n"}) {
        QString text = QString::fromUtf8(file("1.00", group("ja", "Japanese - 日本語",
                                                            "<MSG_USER>ユーザー</MSG_USER>\n<MSG_SITES>サイト</MSG_SITES>\n")));
        text.replace(u'\n', QString::fromLatin1(eol));
        writeDataFile(QStringLiteral("Localization.xml"), text.toUtf8());
        aLangData.clear();
        LoadLang(QStringLiteral("Japanese - 日本語"));
        EXPECT_EQ(getCaption(QStringLiteral("MSG_USER")), QStringLiteral("ユーザー"));
        EXPECT_EQ(getCaption(QStringLiteral("MSG_SITES")), QStringLiteral("サイト"));
        for (const QString& line : std::as_const(aLangData))
            EXPECT_FALSE(line.contains(u'\r') || line.contains(u'\n'));
    }
}

// Each of these files ends inside a tag or breaks one, so no items load and MSG_USER keeps its
// built-in caption. The loop finishing, with ListLangs called on each file, shows that neither
// scan runs forever.
TEST_F(Languages, DamagedFilesLoadNothingAndNeverHang)
{
    const QString damaged[] = {
        QStringLiteral("<LANGUAGE_GROUP xml:lang=\"de\"><LANGUAGE_NAME>German</LANGUAGE_NAME><TRANSLATION_ITEMS>\n"
                       "<MSG_USER>Benutzer</MSG_USER>\n"),
        QStringLiteral("</LANGUAGE_GROUP></LANGUAGE_GROUP><LANGUAGE_GROUP xml:lang=\"de\"><LANGUAGE_NAME>German"),
        QStringLiteral("<LANGUAGE_GROUP xml:lang=\"de<LANGUAGE_NAME>German</LANGUAGE_GROUP>"),
        QStringLiteral("<LOCALIZATION_FILE_VERSION>"),
    };
    for (const QString& text : damaged) {
        writeDataFile(QStringLiteral("Localization.xml"), text.toUtf8());
        aLangData.clear();
        LoadLang(QStringLiteral("German"));
        EXPECT_EQ(getCaption(QStringLiteral("MSG_USER")), QStringLiteral("User")) << text.toStdString();
        ListLangs();
    }
}

// constLang maps a locale name to a built-in language name. "C" and locales with no offered
// language give English, and the form without an argument still returns a name.
TEST_F(Languages, DefaultLanguageByLocale)
{
    EXPECT_EQ(constLang(QStringLiteral("en_US")), QStringLiteral("English - English"));
    EXPECT_EQ(constLang(QStringLiteral("C")), QStringLiteral("English - English"));
    EXPECT_EQ(constLang(QStringLiteral("de_DE")), QStringLiteral("German - Deutsch"));
    EXPECT_EQ(constLang(QStringLiteral("zh_TW")), QStringLiteral("Chinese (Traditional) - 中文（繁體）"));
    EXPECT_EQ(constLang(QStringLiteral("zh_CN")), QStringLiteral("Chinese (Simplified) - 中文（简体）"));
    EXPECT_EQ(constLang(QStringLiteral("nb_NO")), QStringLiteral("Norwegian - Norsk"));
    EXPECT_EQ(constLang(QStringLiteral("km_KH")), QStringLiteral("English - English")); // not offered
    EXPECT_FALSE(constLang().isEmpty());
}

} // namespace
