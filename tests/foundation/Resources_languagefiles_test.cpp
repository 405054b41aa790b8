// The shipped language and help files: assembled from their fragments, complete in every
// language, and read by the translation engine and the help builders.
#include "languagefiles/modLanguagesFiles.h"
#include "localization/modLanguages.h"
#include "foundation/Resources.h"
#include "foundation/modTessaro.h"
#include "support/TempDataHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The order must match both the order of groups in the language files and the order ListLangs
// returns; the accented names are built from UTF-8.
const QStringList kLanguages = {"English - English", "German - Deutsch", QString::fromUtf8("French - Français"),
                                QString::fromUtf8("Spanish - Español")};

// The source tree, found from this file's own path.
QString sourceRoot()
{
    // The path comes from the WIMBLO_SOURCE_DIR macro given at compile time.
    return QStringLiteral(WIMBLO_SOURCE_DIR);
}

// Gives an empty array when the file cannot be opened, which callers treat as failure.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One LANGUAGE_GROUP: code is its xml:lang, source is empty when the group has no
// TRANSLATION_SOURCE, help is the APP_HELP_HTML body, and duplicates lists keys seen more than
// once.
struct Group {
    QString code, name, source, help;
    QMap<QString, QString> items; // key -> text
    QStringList duplicates;
};

// A plain reading of the layout the engine relies on, independent of the engine's own reader.
QList<Group> parseGroups(const QString& text)
{
    QList<Group> groups;
    // The pattern requires each tag on its own line with single newlines. A group laid out any
    // other way is skipped silently, which then shows as a wrong group count. The lazy match stops
    // at the first closing items tag.
    static const QRegularExpression groupRe(
        "<LANGUAGE_GROUP xml:lang=\"([^\"]*)\">\\n<LANGUAGE_NAME>([^<]*)</LANGUAGE_NAME>\\n"
        "(?:<TRANSLATION_SOURCE>([^<]*)</TRANSLATION_SOURCE>\\n)?<TRANSLATION_ITEMS>\\n(.*?)</TRANSLATION_ITEMS>\\n"
        "</LANGUAGE_GROUP>\\n",
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression helpRe("<APP_HELP_HTML>\\n(.*?)\\n</APP_HELP_HTML>\\n",
                                           QRegularExpression::DotMatchesEverythingOption);
    // The back-reference makes the closing tag repeat the opening key, and each item must sit on
    // one line.
    static const QRegularExpression itemRe("^<([A-Za-z0-9_]+)>(.*)</\\1>$");
    auto it = groupRe.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        Group g{m.captured(1), m.captured(2), m.captured(3), {}, {}, {}};
        QString items = m.captured(4);
        const auto h = helpRe.match(items);
        if (h.hasMatch()) {
            g.help = h.captured(1);
            // The help block is cut out so that its HTML lines are not read as items.
            items.remove(h.capturedStart(), h.capturedLength());
        }
        for (const QString& line : items.split('\n', Qt::SkipEmptyParts)) {
            const auto im = itemRe.match(line);
            if (!im.hasMatch()) {
                // A line that is not an item becomes a marked key, so it fails the key-shape check
                // and the comparison with English's keys.
                g.items.insert("!bad line: " + line, QString());
                continue;
            }
            // The duplicate is noted before insert overwrites it, so the last text of a key wins.
            if (g.items.contains(im.captured(1)))
                g.duplicates << im.captured(1);
            g.items.insert(im.captured(1), im.captured(2));
        }
        groups << g;
    }
    return groups;
}

// The fixture sets the company and website strings that fill the help placeholders and fills
// aMessages through setMessages. It empties the loaded language and help so that each test starts
// with nothing loaded.
class ShippedLanguageFiles : public TempDataHome {
protected:
    void SetUp() override
    {
        TempDataHome::SetUp();
        Resources::setFolderOverride(QString());
        Resources::clearCache();
        ASSERT_FALSE(Resources::folder().isEmpty());
        modTessaro::rbProgName = QStringLiteral("Wimblo");
        modTessaro::rbCompany = QStringLiteral("Harrow Lane Studio");
        modTessaro::rbWebsiteCaption = QStringLiteral("www.wimblo.app");
        modTessaro::rbWebsiteURL = QStringLiteral("http://www.wimblo.app");
        modLanguages::setMessages();
        modLanguages::aLangData.clear();
        modLanguages::strHelpFile.clear();
    }
    void TearDown() override
    {
        modLanguages::aLangData.clear();
        modLanguages::strHelpFile.clear();
        Resources::clearCache();
        TempDataHome::TearDown();
    }

    // Each call parses the file again.
    static QList<Group> program() { return parseGroups(LocalizationLocal()); }
    static QList<Group> shared() { return parseGroups(LocalizationGlobal()); }
};

// Runs the fragment assembly script into a temporary folder, then requires the committed copy and
// the build's Resources copy to match it byte for byte. The test is skipped when cmake is not on
// PATH.
TEST_F(ShippedLanguageFiles, CommittedFilesMatchTheirFragments)
{
    const QString cmake = QStandardPaths::findExecutable(QStringLiteral("cmake"));
    if (cmake.isEmpty())
        GTEST_SKIP() << "cmake not on PATH";
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    QProcess p;
    p.start(cmake, {"-DWIMBLO_LANG_OUT=" + out.path(), "-P", sourceRoot() + "/tools/assemble_lang.cmake"});
    // waitForFinished returns false after 60 seconds, which fails the test instead of hanging it.
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    for (const char* name : {"Localization.txt", "LocalizationGlobal.txt", "HelpEN.txt"}) {
        SCOPED_TRACE(name);
        const QByteArray fresh = readBytes(out.filePath(name));
        ASSERT_FALSE(fresh.isEmpty());
        // A plain == inside EXPECT_TRUE keeps gtest from printing both whole files when they
        // differ.
        EXPECT_TRUE(fresh == readBytes(sourceRoot() + "/resources/" + name))
            << "resources/ is stale: run  cmake -P tools/assemble_lang.cmake";
        EXPECT_TRUE(fresh == Resources::textItem(name)) << "the build's Resources copy differs";
    }
}

TEST_F(ShippedLanguageFiles, EveryLanguageHasEveryItemAndAHelpPage)
{
    const QList<Group> groups = program();
    const QList<Group> globals = shared();
    ASSERT_EQ(groups.size(), kLanguages.size());
    ASSERT_EQ(globals.size(), kLanguages.size()) << "the shared file is never empty";
    // English is the first group and is the reference for keys and help sections.
    const Group& en = groups[0];
    const QStringList placeholders = {"[ProgramName]", "[CompanyName]", "[Website]", "[WebsiteURL]"};
    static const QRegularExpression bracket("\\[[A-Za-z]+\\]");
    static const QRegularExpression keyShape("^(MSG|FRM[A-Z]+)_[A-Za-z0-9_]+$");
    for (int i = 0; i < groups.size(); ++i) {
        // Each language is checked in both files, and each file is compared against its own
        // English group.
        for (const Group* g : {&groups[i], &globals[i]}) {
            SCOPED_TRACE(g->name.toStdString());
            EXPECT_EQ(g->name, kLanguages[i]);
            // The language code at one index must agree between the two files.
            EXPECT_EQ(g->code, globals[i].code);
            EXPECT_EQ(g->source, "Human");
            EXPECT_TRUE(g->duplicates.isEmpty()) << g->duplicates.join(' ').toStdString();
            const Group& english = (g == &groups[i]) ? en : globals[0];
            EXPECT_EQ(g->items.keys(), english.items.keys()) << "same keys as English";
            for (auto it = g->items.cbegin(); it != g->items.cend(); ++it) {
                EXPECT_TRUE(keyShape.match(it.key()).hasMatch()) << it.key().toStdString();
                EXPECT_FALSE(it.value().trimmed().isEmpty()) << it.key().toStdString();
                auto b = bracket.globalMatch(it.value());
                while (b.hasNext()) {
                    const QString ph = b.next().captured(0);
                    EXPECT_TRUE(placeholders.contains(ph)) << it.key().toStdString() << " " << ph.toStdString();
                    EXPECT_EQ(it.value().count(ph), 1) << "only the first of a placeholder is filled";
                }
            }
        }
        EXPECT_FALSE(groups[i].help.isEmpty());
        EXPECT_TRUE(globals[i].help.isEmpty());
        // Equal counts of h1 headings stand for equal help sections.
        EXPECT_EQ(groups[i].help.count("<h1>"), en.help.count("<h1>")) << "every help section translated";
    }
    // The English help file holds the same help as the program file's English group.
    const QList<Group> helpEn = parseGroups(HelpEN());
    ASSERT_EQ(helpEn.size(), 1);
    EXPECT_EQ(helpEn[0].name, "English - English");
    EXPECT_EQ(helpEn[0].help, en.help);
    EXPECT_TRUE(helpEn[0].items.isEmpty());
}

TEST_F(ShippedLanguageFiles, EveryBuiltInMessageIsTranslated)
{
    // Built-in entries that nothing in the program looks up.
    const QStringList unused = {"MSG_SOCIAL", "MSG_SOCIAL_RATE", "MSG_SOCIAL_TWEET", "MSG_SOCIAL_FOLLOW",
                                "MSG_SOCIAL_LIKE", "MSG_SOCIAL_FRIEND", "MSG_SOCIAL_HOMEPAGE", "MSG_SOCIAL_SUPPORT",
                                "FRMRATE_CAPTION", "FRMRATE_LBLTHANKS", "FRMRATE_LBLRATE", "FRMMAIN_MNUSOCIAL",
                                "FRMMAIN_MNURATE", "FRMMAIN_MNUTWEET", "FRMMAIN_MNUFOLLOW", "FRMMAIN_MNULIKE",
                                "FRMMAIN_MNUFRIEND", "MSG_THANK01", "MSG_THANK02", "MSG_THANK03", "MSG_THANK04",
                                "MSG_THANK05", "MSG_REVIEW", "MSG_CHECKOUT", "MSG_CREATED"};
    QStringList keys;
    // aMessages entries have the form "key|text"; keys are upper-cased, like the file keys below,
    // so case does not matter when comparing.
    for (const QString& entry : modLanguages::aMessages)
        if (entry.contains('|'))
            keys << entry.section('|', 0, 0).toUpper();
    // A floor of 60 keys stops an empty message table from passing without checking anything.
    ASSERT_GE(keys.size(), 60);
    const QList<Group> groups = program();
    const QList<Group> globals = shared();
    ASSERT_EQ(groups.size(), globals.size());
    for (int i = 0; i < groups.size(); ++i) {
        QStringList known;
        for (const Group* g : {&groups[i], &globals[i]})
            for (const QString& k : g->items.keys())
                known << k.toUpper();
        for (const QString& key : keys)
            if (!unused.contains(key))
                EXPECT_TRUE(known.contains(key)) << groups[i].name.toStdString() << ": " << key.toStdString();
    }
}

TEST_F(ShippedLanguageFiles, TheEngineOffersAndLoadsEachLanguage)
{
    using namespace modLanguages;
    EXPECT_EQ(ListLangs(), kLanguages);
    // The shared file is copied into the data folder under an .xml name; MSG_PROXY01 below is
    // expected to come from it.
    ASSERT_TRUE(QFile::copy(Resources::folder() + "/LocalizationGlobal.txt", dataFolder() + "/LocalizationGlobal.xml"));

    LoadLang("German - Deutsch");
    EXPECT_EQ(strLangShort, "de");
    EXPECT_EQ(langVersion, "1.00");
    EXPECT_EQ(getCaption("FRMBROWSER_tiExit"), "Beenden");
    EXPECT_EQ(getCaption("FRMSETTINGS_TabPanel13"), "Sicherheit");
    EXPECT_EQ(getCaption("MSG_PROXY01"), "Proxy eingeschaltet"); // from the shared file

    // Only "Spanish" is passed, not the full display name, and Spanish captions are still
    // expected.
    LoadLang(QString::fromUtf8("Spanish"));
    EXPECT_EQ(getCaption("MSG_TIMEUP"), QString::fromUtf8("¡Se acabó el tiempo!"));

    LoadLang("English - English");
    EXPECT_EQ(getCaption("MSG_USER"), "User");
    EXPECT_EQ(getCaption("FRMMAIN_mnuViewHelp"), "View &Help");
}

TEST_F(ShippedLanguageFiles, HelpPagesBuildWithWorkingContentsLinks)
{
    using namespace modLanguages;
    // Captures the anchor target between single quotes of each contents link.
    static const QRegularExpression link("<a href='#([^']*)'>");
    for (const QString& name : kLanguages) {
        SCOPED_TRACE(name.toStdString());
        strHelpFile.clear();
        LoadHelpLocalNew(name);
        const QString page = strHelpFile;
        ASSERT_FALSE(page.isEmpty());
        // Any '[' left in the page counts as an unfilled placeholder.
        EXPECT_FALSE(page.contains('[')) << "placeholders filled";
        EXPECT_TRUE(page.contains("Harrow Lane Studio"));
        // Each section title is a link target: a title with a quote would cut its link short.
        int links = 0;
        auto it = link.globalMatch(page);
        while (it.hasNext()) {
            const QString target = it.next().captured(1);
            EXPECT_FALSE(target.isEmpty());
            // Each link needs a matching named anchor directly followed by an h1 with the same
            // text.
            EXPECT_TRUE(page.contains("<a name='" + target + "'></a><h1>" + target + "</h1>")) << target.toStdString();
            ++links;
        }
        EXPECT_GE(links, 10);
    }
    // Without a program file's help item, the English help file serves.
    strHelpFile.clear();
    // The call is made without a language name.
    LoadHelpLocal();
    EXPECT_TRUE(strHelpFile.contains("Table of Contents"));
    EXPECT_TRUE(strHelpFile.contains("Kid Mode</h1>"));
}

} // namespace
