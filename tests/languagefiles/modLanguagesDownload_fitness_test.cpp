// A download replaces a language file only when it is that kind of file and loses nothing the
// current one gives: hostile or broken answers of the service leave every file byte for byte.
#include "languagefiles/langsvc_Fixture.h"

#include "languagefiles/LanguageFileCheck.h"
#include "languagefiles/frmLangs.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPushButton>

using namespace modLanguages;

namespace {

const QString kEnglish = QStringLiteral("English - English");
const QString kGerman = QStringLiteral("German - Deutsch");
const QString kFrench = QStringLiteral("French - Français");

QString programItems(const char* word)
{
    return QStringLiteral("<FRMLANGS_CAPTION>%1</FRMLANGS_CAPTION>\n<FRMTEST_lblX>%1 x</FRMTEST_lblX>\n"
                          "<APP_HELP_HTML>\n<h1>%1</h1>\n<p>program help</p>\n</APP_HELP_HTML>\n")
        .arg(QLatin1String(word));
}
QString sharedItems(const char* word)
{
    return QStringLiteral("<MSG_NOUPDATES>%1</MSG_NOUPDATES>\n<MSG_TOC>%1 toc</MSG_TOC>\n").arg(QLatin1String(word));
}
QString helpItems(const char* word)
{
    return QStringLiteral("<APP_HELP_HTML>\n<h1>%1</h1>\n<p>help text</p>\n</APP_HELP_HTML>\n").arg(QLatin1String(word));
}

class DownloadFitness : public LangServiceFixture {
protected:
    using Items = QString (*)(const char*);

    static QString threeGroups(Items items)
    {
        return group("en", kEnglish, items("en"), "Human") + group("de", kGerman, items("de"), "Human")
            + group("fr", kFrench, items("fr"), "Human");
    }
    // Trimmed, as a replaced file is stored.
    static QByteArray threeLanguages(const QString& version, Items items)
    {
        return file(version, threeGroups(items)).trimmed();
    }

    void SetUp() override
    {
        LangServiceFixture::SetUp();
        program = threeLanguages("1.00", programItems);
        shared = threeLanguages("1.00", sharedItems);
        help = threeLanguages("1.00", helpItems);
        writeResource(QStringLiteral("Localization.txt"), program);
        writeResource(QStringLiteral("LocalizationGlobal.txt"), shared);
        strLang = kGerman;
    }

    void TearDown() override
    {
        if (frmLangs* w = frmLangs::existing())
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        strLang.clear();
        LangServiceFixture::TearDown();
    }

    void writeCurrentFiles()
    {
        writeDataFile(QStringLiteral("Localization.xml"), program);
        writeDataFile(QStringLiteral("LocalizationGlobal.xml"), shared);
        writeDataFile(QStringLiteral("Help.xml"), help);
    }

    // Serves the answers by document: program 108, help 109, shared 100.
    void serve(const QByteArray& programAnswer, const QByteArray& helpAnswer, const QByteArray& sharedAnswer)
    {
        serveDocuments([=](const QString& doc) {
            return reply(doc == QLatin1String("108") ? programAnswer : doc == QLatin1String("109") ? helpAnswer : sharedAnswer);
        });
    }

    QByteArray program, shared, help;
};

TEST_F(DownloadFitness, UselessDownloadsLeaveEveryFileAndGoodOnesReplaceIt)
{
    // A header and one group holding 1 MiB of nested items.
    QString nested;
    while (nested.size() < 512 * 1024)
        nested += QStringLiteral("<a>");
    nested += QString(nested).replace(QStringLiteral("<a>"), QStringLiteral("</a>"));
    const QByteArray nestedFile = file("2.00", group("de", kGerman, nested + u'\n', "Human"));
    ASSERT_GE(nestedFile.size(), 1024 * 1024);
    const QByteArray nestedLines = file("2.00", group("de", kGerman, QString(nested).replace(QStringLiteral("><"), QStringLiteral(">\n<")) + u'\n'));

    auto germanOnly = [](Items items) { return file("2.00", group("de", kGerman, items("de"), "Human")); };

    struct Row {
        const char* what;
        QByteArray program, help, shared;
        bool replaces;
        bool makesMissingHelp = false; // with no help file yet, its language alone is enough
    };
    const Row rows[] = {
        {"nested items on one line", nestedFile, nestedFile, nestedFile, false},
        {"nested items over lines", nestedLines, nestedLines, nestedLines, false},
        {"one language group", germanOnly(programItems), germanOnly(helpItems), germanOnly(sharedItems), false, true},
        {"the program file for all three", program, program, program, false},
        {"the shared file for all three", shared, shared, shared, false},
        {"the help file for all three", help, help, help, false},
        {"in-use group without item lines",
         file("2.00", group("en", kEnglish, programItems("en")) + group("de", kGerman, "<FRMX>a<b>c</FRMX>\n")
                          + group("fr", kFrench, programItems("fr"))),
         file("2.00", group("en", kEnglish, helpItems("en")) + group("de", kGerman, "<p>no help item</p>\n")
                          + group("fr", kFrench, helpItems("fr"))),
         file("2.00", group("en", kEnglish, sharedItems("en")) + group("de", kGerman, "\n")
                          + group("fr", kFrench, sharedItems("fr"))),
         false},
        {"good: new versions with one more language",
         file("2.00", threeGroups(programItems) + group("es", QStringLiteral("Spanish - Español"), programItems("es"))),
         file("2.00", threeGroups(helpItems)), file("2.00", threeGroups(sharedItems)),
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        serve(row.program, row.help, row.shared);
        writeCurrentFiles();
        const bool programChanged = row.program != program;
        const bool helpChanged = row.help != help;
        const bool sharedChanged = row.shared != shared;

        EXPECT_EQ(DownloadLanguageLocal(), row.replaces || !programChanged);
        EXPECT_EQ(DownloadLanguageHelp(), row.replaces || !helpChanged);
        EXPECT_EQ(downloadLanguageShared(), row.replaces || !sharedChanged);
        EXPECT_EQ(readBytes(dataPath("Localization.xml")), row.replaces ? row.program.trimmed() : program);
        EXPECT_EQ(readBytes(dataPath("Help.xml")), row.replaces ? row.help.trimmed() : help);
        EXPECT_EQ(readBytes(dataPath("LocalizationGlobal.xml")), row.replaces ? row.shared.trimmed() : shared);

        // With no help file yet, a useless help answer makes none.
        QFile::remove(dataPath("Help.xml"));
        const bool made = row.replaces || row.makesMissingHelp || !helpChanged;
        EXPECT_EQ(DownloadLanguageHelp(), made);
        EXPECT_EQ(QFileInfo::exists(dataPath("Help.xml")), made);
    }

    // After the refused update the German texts and the help are still there.
    writeCurrentFiles();
    serve(nestedFile, nestedFile, nestedFile);
    EXPECT_FALSE(downloadLanguageFiles());
    LoadLang(kGerman);
    EXPECT_EQ(getCaption(QStringLiteral("MSG_TOC")), QStringLiteral("De toc"));
    LoadHelp(kGerman);
    EXPECT_TRUE(strHelpFile.contains(QStringLiteral("help text")));
}

TEST_F(DownloadFitness, TheFileKindIsToldByItsKeysAndHelpItem)
{
    const QString programText = QString::fromUtf8(program);
    const QString sharedText = QString::fromUtf8(shared);
    const QString helpText = QString::fromUtf8(help);
    using K = LanguageFileKind;
    // No current file and no packaged copy: any language file of the right shape will do.
    EXPECT_TRUE(isFitReplacement(K::Shared, programText, QString(), QString(), kGerman));
    EXPECT_FALSE(isFitReplacement(K::Shared, programText, QString(), sharedText, kGerman));
    EXPECT_FALSE(isFitReplacement(K::Program, sharedText, QString(), programText, kGerman));
    EXPECT_FALSE(isFitReplacement(K::Help, programText, QString(), QString(), kGerman));
    EXPECT_TRUE(isFitReplacement(K::Help, helpText, QString(), QString(), kGerman));
    // The help file serves the language in use by its whole name; the others by its first part.
    EXPECT_FALSE(isFitReplacement(K::Help, helpText, QString(), QString(), QStringLiteral("Spanish - Español")));
    EXPECT_TRUE(isFitReplacement(K::Help, helpText, QString(), QString(), QStringLiteral("*German - Deutsch")));
    EXPECT_TRUE(isFitReplacement(K::Program, programText, programText, programText, QStringLiteral("german-x")));
    // Group names compare ignoring case; a language dropped is refused.
    EXPECT_TRUE(isFitReplacement(K::Program, programText.toUpper(), programText, QString(), kGerman));
    const QString withoutFrench = programText.left(programText.indexOf(QStringLiteral("<LANGUAGE_GROUP xml:lang=\"fr\"")));
    EXPECT_FALSE(isFitReplacement(K::Program, withoutFrench, programText, programText, kEnglish));
}

TEST_F(DownloadFitness, TheLanguageWindowSaysWhichFilesWereNotUpdated)
{
    writeCurrentFiles();
    frmLangs* w = frmLangs::instance();
    service().route("/checkvers.asp", [](const HttpRequest&) { return reply("9.00|x"); });
    QFile::remove(dataPath("Help.xml"));
    serve(program, program, file("2.00", group("de", kGerman, sharedItems("de"))));
    w->cmdUpdates->click();
    EXPECT_EQ(seams().messages,
              QStringList{QStringLiteral("This file could not be written: Help.xml, LocalizationGlobal.xml")});
    EXPECT_FALSE(QFileInfo::exists(dataPath("Help.xml")));
    EXPECT_EQ(readBytes(dataPath("LocalizationGlobal.xml")), shared);
}

} // namespace
