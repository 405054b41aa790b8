// The group scan over damaged language files: the same groups as the plain step-by-step walk,
// and a damaged file of a megabyte read to the right answer.
#include "localization/lang_Fixture.h"

#include "localization/LanguageFileText.h"

#include <QRandomGenerator>

using namespace modLanguages;

namespace {

// The walk as the file format describes it, one step per closing tag: a closing tag found
// before the next opening tag is passed over.
QStringList stepwiseGroups(const QString& text)
{
    const QString open = QStringLiteral("<LANGUAGE_GROUP");
    const QString close = QStringLiteral("</LANGUAGE_GROUP>");
    QStringList groups;
    qsizetype p = 0;
    while (true) {
        const qsizetype s = text.indexOf(open, p, Qt::CaseInsensitive);
        const qsizetype e = s < 0 ? -1 : text.indexOf(close, p, Qt::CaseInsensitive);
        if (e < 0)
            return groups;
        p = e + close.size();
        if (e >= s)
            groups << text.mid(s, e - s);
    }
}

QStringList scannedGroups(const QString& text)
{
    QStringList groups;
    filetext::scanGroups(text, [&](const QString& g) {
        groups << g;
        return false;
    });
    return groups;
}

class GroupScan : public LangFixture {};

TEST_F(GroupScan, SameGroupsAsTheStepwiseWalkOnDamagedText)
{
    // Pieces that damaged files are made of, mixed at random; letter case varies too.
    const QString pieces[] = {
        QStringLiteral("<LANGUAGE_GROUP xml:lang=\"de\">"), QStringLiteral("</LANGUAGE_GROUP>"),
        QStringLiteral("<language_group>"), QStringLiteral("</Language_Group>"),
        QStringLiteral("<LANGUAGE_NAME>German</LANGUAGE_NAME>"), QStringLiteral("text "),
        QStringLiteral("</LANGUAGE_GROUP"), QStringLiteral("<LANGUAGE_GROU"), QStringLiteral("<"),
    };
    QRandomGenerator rng(13);
    for (int round = 0; round < 3000; ++round) {
        QString text;
        const int count = int(rng.bounded(14));
        for (int k = 0; k < count; ++k)
            text += pieces[rng.bounded(int(std::size(pieces)))];
        ASSERT_EQ(scannedGroups(text), stepwiseGroups(text)) << text.toStdString();
    }
}

TEST_F(GroupScan, MegabyteOfDamageStillFindsTheGroup)
{
    const QString german = group("de", "German - Deutsch", QStringLiteral("<MSG_USER>Benutzer</MSG_USER>\n"));
    const QString strays = QStringLiteral("</LANGUAGE_GROUP>\n").repeated(1024 * 1024 / 18);
    struct Row { const char* what; QString text; };
    const Row rows[] = {
        {"stray closing tags before the group", strays + german},
        {"stray closing tags around an unclosed group",
         strays + QStringLiteral("<LANGUAGE_GROUP><LANGUAGE_NAME>Broken") + strays.left(100) + german},
        {"groups with no name between strays", (QStringLiteral("<LANGUAGE_GROUP>x</LANGUAGE_GROUP>\n") + strays.left(180)).repeated(5000) + german},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_GE(r.text.size(), 1000 * 1000);
        writeDataFile(QStringLiteral("Localization.xml"), file("2.00", r.text));
        aLangData.clear();
        LoadLang(QStringLiteral("German"));
        EXPECT_EQ(getCaption(QStringLiteral("MSG_USER")), QStringLiteral("Benutzer"));
        EXPECT_EQ(langVersion, QStringLiteral("2.00"));
        EXPECT_EQ(ListLangs().last(), QStringLiteral("German - Deutsch"));

        writeDataFile(QStringLiteral("Help.xml"),
                      file("2.00", QString(r.text).replace(QStringLiteral("<MSG_USER>Benutzer</MSG_USER>"),
                                                           QStringLiteral("<h1>Hilfe</h1>Text"))));
        LoadHelp(QStringLiteral("German - Deutsch"));
        EXPECT_TRUE(strHelpFile.contains(QStringLiteral("<a name='Hilfe'></a><h1>Hilfe</h1>Text")));
    }
}

} // namespace
