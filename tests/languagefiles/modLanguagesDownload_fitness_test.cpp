// A download replaces a language file only when it is that kind of file and loses nothing the
// current one gives: hostile or broken answers of the service leave every file byte for byte.
#include "languagefiles/langsvc_Fixture.h"

#include "languagefiles/LanguageFileCheck.h"
#include "languagefiles/frmLangs.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>

#include <functional>

using namespace modLanguages;

namespace {

const QString kEnglish = QStringLiteral("English - English");
const QString kGerman = QStringLiteral("German - Deutsch");
const QString kFrench = QStringLiteral("French - Français");

// Builds the item lines of a made-up program file: a window caption, a form label and a help page
// block. Each text carries word, so every group's texts differ; programItems("de") starts
// "<FRMLANGS_CAPTION>de</FRMLANGS_CAPTION>".
QString programItems(const char* word)
{
    return QStringLiteral("<FRMLANGS_CAPTION>%1</FRMLANGS_CAPTION>\n<FRMTEST_lblX>%1 x</FRMTEST_lblX>\n"
                          "<APP_HELP_HTML>\n<h1>%1</h1>\n<p>program help</p>\n</APP_HELP_HTML>\n")
        .arg(QLatin1String(word));
}
// Shared-file items use only MSG_ keys, so their key set differs from the program items.
QString sharedItems(const char* word)
{
    return QStringLiteral("<MSG_NOUPDATES>%1</MSG_NOUPDATES>\n<MSG_TOC>%1 toc</MSG_TOC>\n").arg(QLatin1String(word));
}
// Help-file items hold nothing but the one APP_HELP_HTML block, with no single-line items.
QString helpItems(const char* word)
{
    return QStringLiteral("<APP_HELP_HTML>\n<h1>%1</h1>\n<p>help text</p>\n</APP_HELP_HTML>\n").arg(QLatin1String(word));
}

// Made-up program, shared and help files of three languages (English, German, French), with German
// as the language in use.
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
        // Trimmed so the bytes match a stored file exactly and the byte-for-byte comparisons below
        // hold when nothing is replaced.
        return file(version, threeGroups(items)).trimmed();
    }

    void SetUp() override
    {
        // The packaged copies are the program and shared files only; no packaged help file is
        // written.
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
        // Closes the language window if a test opened it.
        if (frmLangs* w = frmLangs::existing())
            w->close();
        // Runs pending deferred deletions now, since no event loop runs between tests to do it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        strLang.clear();
        LangServiceFixture::TearDown();
    }

    void writeCurrentFiles()
    {
        // Called again before each row because an earlier row may have replaced or removed these
        // files.
        writeDataFile(QStringLiteral("Localization.xml"), program);
        writeDataFile(QStringLiteral("LocalizationGlobal.xml"), shared);
        writeDataFile(QStringLiteral("Help.xml"), help);
    }

    // Serves the answers by document: program 108, help 109, shared 100.
    void serve(const QByteArray& programAnswer, const QByteArray& helpAnswer, const QByteArray& sharedAnswer)
    {
        // Document 108 gets the program answer and 109 the help answer; every other doc_id, 100
        // included, gets the shared answer.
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
    // The same nesting split one tag per line, so both the single-line and the multi-line shape
    // are tried.
    const QByteArray nestedLines = file("2.00", group("de", kGerman, QString(nested).replace(QStringLiteral("><"), QStringLiteral(">\n<")) + u'\n'));

    // A version 2.00 file that holds only the German group, with the given items.
    auto germanOnly = [](Items items) { return file("2.00", group("de", kGerman, items("de"), "Human")); };

    // One kind of answer: the bodies served for the three documents and whether they should
    // replace the current files.
    struct Row {
        const char* what;
        QByteArray program, help, shared;
        bool replaces;
        bool makesMissingHelp = false; // with no help file yet, its language alone is enough
    };
    // Every row but the last is a useless answer that must leave all three files untouched.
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
    // Each pass re-serves and rewrites the current files, so no row sees another row's result.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        serve(row.program, row.help, row.shared);
        writeCurrentFiles();
        // An answer identical to the current file counts as unchanged.
        const bool programChanged = row.program != program;
        const bool helpChanged = row.help != help;
        const bool sharedChanged = row.shared != shared;

        // A download reports success when it replaces the file or when the answer equals the file
        // already there. For example, "the program file for all three" expects true for the
        // program file but false for help and shared.
        EXPECT_EQ(DownloadLanguageLocal(), row.replaces || !programChanged);
        EXPECT_EQ(DownloadLanguageHelp(), row.replaces || !helpChanged);
        EXPECT_EQ(downloadLanguageShared(), row.replaces || !sharedChanged);
        // A taken answer is stored trimmed; a refused one leaves the original bytes.
        EXPECT_EQ(readBytes(dataPath("Localization.xml")), row.replaces ? row.program.trimmed() : program);
        EXPECT_EQ(readBytes(dataPath("Help.xml")), row.replaces ? row.help.trimmed() : help);
        EXPECT_EQ(readBytes(dataPath("LocalizationGlobal.xml")), row.replaces ? row.shared.trimmed() : shared);

        // With no help file yet, a useless help answer makes none.
        QFile::remove(dataPath("Help.xml"));
        // For example, "one language group" makes a help file from its German-only answer, though
        // the same answer could not replace an existing one.
        const bool made = row.replaces || row.makesMissingHelp || !helpChanged;
        EXPECT_EQ(DownloadLanguageHelp(), made);
        EXPECT_EQ(QFileInfo::exists(dataPath("Help.xml")), made);
    }

    // After the refused update the German texts and the help are still there.
    writeCurrentFiles();
    serve(nestedFile, nestedFile, nestedFile);
    // With every answer useless, the whole download reports failure.
    EXPECT_FALSE(downloadLanguageFiles());
    // The kept files must still load for German, both texts and help.
    LoadLang(kGerman);
    EXPECT_EQ(getCaption(QStringLiteral("MSG_TOC")), QStringLiteral("De toc"));
    LoadHelp(kGerman);
    EXPECT_TRUE(strHelpFile.contains(QStringLiteral("help text")));
}

TEST_F(DownloadFitness, TheFileKindIsToldByItsKeysAndHelpItem)
{
    // The current files as text, offered to isFitReplacement as answers and as files to compare
    // against.
    const QString programText = QString::fromUtf8(program);
    const QString sharedText = QString::fromUtf8(shared);
    const QString helpText = QString::fromUtf8(help);
    using K = LanguageFileKind;
    // No current file and no packaged copy: any language file of the right shape will do.
    EXPECT_TRUE(isFitReplacement(K::Shared, programText, QString(), QString(), kGerman));
    // Once there is a shared file to compare with, a program-shaped answer is refused for it.
    EXPECT_FALSE(isFitReplacement(K::Shared, programText, QString(), sharedText, kGerman));
    EXPECT_FALSE(isFitReplacement(K::Program, sharedText, QString(), programText, kGerman));
    // A help answer must hold help items even when there is nothing to compare with, so a program
    // file is refused.
    EXPECT_FALSE(isFitReplacement(K::Help, programText, QString(), QString(), kGerman));
    EXPECT_TRUE(isFitReplacement(K::Help, helpText, QString(), QString(), kGerman));
    // The help file serves the language in use by its whole name; the others by its first part.
    EXPECT_FALSE(isFitReplacement(K::Help, helpText, QString(), QString(), QStringLiteral("Spanish - Español")));
    EXPECT_TRUE(isFitReplacement(K::Help, helpText, QString(), QString(), QStringLiteral("*German - Deutsch")));
    // "german-x" is accepted for a program file whose group is "German - Deutsch".
    EXPECT_TRUE(isFitReplacement(K::Program, programText, programText, programText, QStringLiteral("german-x")));
    // Group names compare ignoring case; a language dropped is refused.
    EXPECT_TRUE(isFitReplacement(K::Program, programText.toUpper(), programText, QString(), kGerman));
    // Keeps the text up to the French group, which leaves only the English and German groups.
    const QString withoutFrench = programText.left(programText.indexOf(QStringLiteral("<LANGUAGE_GROUP xml:lang=\"fr\"")));
    EXPECT_FALSE(isFitReplacement(K::Program, withoutFrench, programText, programText, kEnglish));
}

TEST_F(DownloadFitness, TheLanguageWindowSaysWhichFilesWereNotUpdated)
{
    // The language window is opened over the current files.
    writeCurrentFiles();
    frmLangs* w = frmLangs::instance();
    // The version check answers 9.00, above the files' 1.00, so clicking Updates goes on to fetch.
    service().route("/checkvers.asp", [](const HttpRequest&) { return reply("9.00|x"); });
    // With no help file and a program text served as help, the help answer is refused and no help
    // file is made.
    QFile::remove(dataPath("Help.xml"));
    // A German-only shared answer drops two languages and is refused. The program answer equals
    // the current file, so it is not listed as kept.
    serve(program, program, file("2.00", group("de", kGerman, sharedItems("de"))));
    w->cmdUpdates->click();
    EXPECT_EQ(seams().messages, QStringList{QStringLiteral(
                                    "The language update was refused. These files were kept as they were: Help.xml, LocalizationGlobal.xml")});
    EXPECT_FALSE(QFileInfo::exists(dataPath("Help.xml")));
    EXPECT_EQ(readBytes(dataPath("LocalizationGlobal.xml")), shared);
}

// ------------------------------------------------------------------ updates of the shipped files

// The shipped program and shared files, as the service would send their next version.
class PackagedUpdate : public DownloadFitness {
protected:
    // In place of the made-up files of DownloadFitness; its tear-down closes the window.
    void SetUp() override
    {
        // Calls the base of DownloadFitness directly, so the made-up files of
        // DownloadFitness::SetUp are never written.
        LangServiceFixture::SetUp();
        program = shipped("Localization.txt");
        shared = shipped("LocalizationGlobal.txt");
        // Fails early if a shipped resource is missing, before empty files are compared.
        ASSERT_FALSE(program.isEmpty());
        ASSERT_FALSE(shared.isEmpty());
        writeResource(QStringLiteral("Localization.txt"), program);
        writeResource(QStringLiteral("LocalizationGlobal.txt"), shared);
        strLang = kGerman;
    }

    static QByteArray shipped(const char* name)
    {
        // Reads from the source tree, so the tests follow whatever the shipped files hold.
        return readBytes(QStringLiteral(WIMBLO_SOURCE_DIR "/resources/") + QLatin1String(name));
    }

    void writeCurrentFiles()
    {
        // No Help.xml is written here; this fixture serves the help document as a 404.
        writeDataFile(QStringLiteral("Localization.xml"), program);
        writeDataFile(QStringLiteral("LocalizationGlobal.xml"), shared);
    }

    using Edit = std::function<void(QString& name, QStringList& items)>;

    // The file with each group's name and item lines passed through edit.
    static QByteArray eachGroup(const QByteArray& bytes, const Edit& edit)
    {
        // Copies lines to out. It remembers each group's name and where its name line went, and
        // holds back the lines between the item tags. At the closing tag it lets edit change them,
        // rewrites the name line and appends the items. It relies on each group's name line coming
        // before its items.
        QStringList out, items;
        QString name;
        int nameLine = -1;
        bool inItems = false;
        for (const QString& line : QString::fromUtf8(bytes).split(u'\n')) {
            if (line.startsWith(QStringLiteral("<LANGUAGE_NAME>"))) {
                // 15 is the length of "<LANGUAGE_NAME>", so "<LANGUAGE_NAME>German -
                // Deutsch</LANGUAGE_NAME>" gives "German - Deutsch".
                name = line.mid(15, line.indexOf(QStringLiteral("</")) - 15);
                nameLine = int(out.size());
            } else if (line == QStringLiteral("</TRANSLATION_ITEMS>")) {
                edit(name, items);
                out[nameLine] = QStringLiteral("<LANGUAGE_NAME>") + name + QStringLiteral("</LANGUAGE_NAME>");
                out += items;
                items.clear();
                inItems = false;
            } else if (inItems) {
                items << line;
                // Held item lines must not also reach out directly.
                continue;
            }
            // The opening tag line itself is copied; only the lines after it are held.
            if (line == QStringLiteral("<TRANSLATION_ITEMS>"))
                inItems = true;
            out << line;
        }
        return out.join(u'\n').toUtf8();
    }

    // The lines of a group's items that are items of their own, "<KEY>text</KEY>" (not lines
    // of the help page's HTML).
    static QList<qsizetype> itemLines(const QStringList& items)
    {
        // Matches a whole line with one word key and text free of angle brackets, closed by the
        // same key. "<MSG_X>x</MSG_X>" matches; "<FRMX>a<b>c</FRMX>" does not.
        static const QRegularExpression item(QStringLiteral("^<(\\w+)>[^<>]*</\\1>$"));
        QList<qsizetype> out;
        bool inHelp = false;
        for (qsizetype i = 0; i < items.size(); ++i) {
            // Set before the test and cleared after it, so the block's opening and closing lines
            // and everything between are never counted.
            if (items.at(i).startsWith(QStringLiteral("<APP_HELP_HTML>")))
                inHelp = true;
            if (!inHelp && item.match(items.at(i)).hasMatch())
                out << i;
            if (items.at(i).endsWith(QStringLiteral("</APP_HELP_HTML>")))
                inHelp = false;
        }
        return out;
    }

    // The file with a new version, two German texts changed, an Italian group (the English
    // texts) added and the Spanish group's name corrected.
    static QByteArray improved(const QByteArray& bytes)
    {
        QByteArray out = eachGroup(bytes, [](QString& name, QStringList& items) {
            if (name == kGerman) {
                for (QString& line : items)
                    if (line.startsWith(QStringLiteral("<MSG_SETTINGS03>")) || line.startsWith(QStringLiteral("<MSG_NOUPDATES>")))
                        line.replace(QStringLiteral("</"), QStringLiteral(" (neu)</"));
            } else if (name == QStringLiteral("Spanish - Español")) {
                name = QStringLiteral("Spanish - Español (España)");
            }
        });
        // Copies the English group whole; 17 is the length of "</LANGUAGE_GROUP>". It is renamed
        // as the Italian group and added at the end.
        const qsizetype from = out.indexOf("<LANGUAGE_GROUP xml:lang=\"en\">");
        const qsizetype to = out.indexOf("</LANGUAGE_GROUP>", from) + 17;
        QByteArray italian = out.mid(from, to - from);
        italian.replace("xml:lang=\"en\"", "xml:lang=\"it\"").replace("English - English", "Italian - Italiano");
        out += '\n' + italian;
        return out.replace("<LOCALIZATION_FILE_VERSION>1.00<", "<LOCALIZATION_FILE_VERSION>1.01<");
    }

    // The file with count item lines of each group left out.
    static QByteArray dropping(const QByteArray& bytes, int count)
    {
        // Removes the last count item lines of each group. It goes from the end backward, so the
        // earlier indices stay valid.
        return eachGroup(bytes, [count](QString&, QStringList& items) {
            const QList<qsizetype> lines = itemLines(items);
            for (qsizetype n = 0; n < count && n < lines.size(); ++n)
                items.removeAt(lines.at(lines.size() - 1 - n));
        });
    }

    // The file with only the first keep item lines of each group.
    static QByteArray thin(const QByteArray& bytes, int keep)
    {
        // Only the first keep item lines remain; every other line of the items, the help page
        // included, is dropped.
        return eachGroup(bytes, [keep](QString&, QStringList& items) {
            QStringList kept;
            for (qsizetype i : itemLines(items))
                if (kept.size() < keep)
                    kept << items.at(i);
            items = kept;
        });
    }

    // The file as a taken reply is stored: without a byte-order mark, trimmed.
    static QByteArray stored(QByteArray bytes)
    {
        // A stored file starts without the UTF-8 byte-order mark.
        if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3);
        // Trimming drops whitespace, a trailing CRLF included, only at the ends; the CRLF inside
        // stays.
        return QString::fromUtf8(bytes).trimmed().toUtf8();
    }

    // Items in the German group of a shipped file.
    static int germanItems(const QByteArray& bytes)
    {
        int n = 0;
        // Counts only item lines, so the help page's lines are not counted as texts.
        eachGroup(bytes, [&n](QString& name, QStringList& items) {
            if (name == kGerman)
                n = int(itemLines(items).size());
        });
        return n;
    }

    void serve(const QByteArray& programAnswer, const QByteArray& sharedAnswer)
    {
        // The help document 109 always answers 404, so Help.xml is never fetched here. Unknown
        // documents get "none".
        serveDocuments([=](const QString& doc) {
            return reply(doc == QLatin1String("108") ? programAnswer : doc == QLatin1String("100") ? sharedAnswer : "none",
                         doc == QLatin1String("109") ? 404 : 200);
        });
    }

};

TEST_F(PackagedUpdate, RealUpdatesAreTakenThinOnesLeaveTheFilesByteForByte)
{
    // Sizes the shipped German groups so that a tenth of them is at least one text.
    const int sharedKeys = germanItems(shared);
    ASSERT_GE(sharedKeys, 10);
    ASSERT_GE(germanItems(program), 100);
    // Keeping 90 % of a group's texts is enough; less is not.
    const int sharedSpare = sharedKeys - (sharedKeys * 9 + 9) / 10;
    // With 105 program texts, 10 may go, and the row that drops 12 is refused.
    const int programSpare = germanItems(program) / 10;

    // Line ends turned to CRLF must still be accepted; the stored bytes keep them.
    const QByteArray crlfProgram = QByteArray(improved(program)).replace("\n", "\r\n");
    const QByteArray crlfShared = QByteArray(improved(shared)).replace("\n", "\r\n");
    const QByteArray bom = "\xEF\xBB\xBF";
    auto renamed = [](const QByteArray& bytes, const char* from, const char* to) { return QByteArray(bytes).replace(from, to); };

    struct Row {
        const char* what;
        QByteArray program, shared;
        bool taken;
    };
    const Row rows[] = {
        {"Spanish name corrected, Italian added, German changed", improved(program), improved(shared), true},
        {"the same with CRLF line ends", crlfProgram, crlfShared, true},
        {"the same after a byte-order mark", bom + improved(program), bom + improved(shared), true},
        {"a tenth of the texts left out", dropping(improved(program), programSpare), dropping(improved(shared), sharedSpare), true},
        {"one text in each group", thin(program, 1), thin(shared, 1), false},
        {"more than a tenth left out", dropping(program, programSpare + 2), dropping(shared, sharedSpare + 1), false},
        {"Spanish group renamed to another language", renamed(improved(program), "Spanish - Español", "Spanisch - Español"),
         renamed(improved(shared), "Spanish - Español", "Spanisch - Español"), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        writeCurrentFiles();
        serve(row.program, row.shared);
        QStringList notReplaced;
        // Help always fails at the service, so the whole download reports failure even when both
        // other files are taken.
        EXPECT_EQ(downloadLanguageFiles(&notReplaced), false) << "the help file is missing on the service";
        if (row.taken) {
            EXPECT_EQ(notReplaced, QStringList{QStringLiteral("Help.xml")});
            // (Not EXPECT_EQ: a difference would print both files whole.)
            EXPECT_TRUE(readBytes(dataPath("Localization.xml")) == stored(row.program));
            EXPECT_TRUE(readBytes(dataPath("LocalizationGlobal.xml")) == stored(row.shared));
            // The German texts are the new ones, and Spanish is still found by its English name.
            LoadLang(kGerman);
            // The new German texts are in use after loading.
            EXPECT_TRUE(getCaption(QStringLiteral("MSG_SETTINGS03")).endsWith(QStringLiteral(" (neu)")));
            EXPECT_TRUE(getCaption(QStringLiteral("MSG_NOUPDATES")).endsWith(QStringLiteral(" (neu)")));
            LoadLang(QStringLiteral("Spanish - Español"));
            // The shipped Spanish text, loaded by the group's old English name.
            EXPECT_EQ(getCaption(QStringLiteral("MSG_SETTINGS03")), QStringLiteral("Misma carpeta"));
        } else {
            // A refused row lists all three files in this order.
            EXPECT_EQ(notReplaced, QStringList({QStringLiteral("Help.xml"), QStringLiteral("Localization.xml"),
                                                QStringLiteral("LocalizationGlobal.xml")}));
            EXPECT_TRUE(readBytes(dataPath("Localization.xml")) == program);
            EXPECT_TRUE(readBytes(dataPath("LocalizationGlobal.xml")) == shared);
        }
    }
}

TEST_F(PackagedUpdate, TheLanguageWindowTakesARealUpdateAndRefusesAThinOne)
{
    writeCurrentFiles();
    frmLangs* w = frmLangs::instance();
    service().route("/checkvers.asp", [](const HttpRequest&) { return reply("9.00|x"); });
    // A help file at hand: only the program and shared files are fetched.
    writeDataFile(QStringLiteral("Help.xml"), file("1.00", group("de", kGerman, helpItems("de"))));
    writeCurrentFiles();
    // Loads German so a refused update can be shown to leave the loaded text as it was.
    LoadLang(kGerman);
    const QString before = getCaption(QStringLiteral("MSG_SETTINGS03"));

    // Answers keeping one text per group must be refused.
    serve(thin(program, 1), thin(shared, 1));
    w->cmdUpdates->click();
    // The window speaks German because German is in use.
    EXPECT_EQ(seams().messages, QStringList{QStringLiteral("Die Aktualisierung der Sprachdateien wurde abgelehnt. Diese Dateien "
                                                           "bleiben unverändert: Localization.xml, LocalizationGlobal.xml")});
    EXPECT_TRUE(readBytes(dataPath("Localization.xml")) == program);
    EXPECT_TRUE(readBytes(dataPath("LocalizationGlobal.xml")) == shared);
    EXPECT_EQ(getCaption(QStringLiteral("MSG_SETTINGS03")), before);

    // Cleared so the second click's message is checked alone.
    seams().messages.clear();
    serve(improved(program), improved(shared));
    w->cmdUpdates->click();
    EXPECT_EQ(seams().messages, QStringList{QStringLiteral("Die Sprachdatei wurde aktualisiert auf Version 1.01.")});
    // The window reloads German after taking the update, so the changed text shows at once.
    EXPECT_EQ(getCaption(QStringLiteral("MSG_SETTINGS03")), before + QStringLiteral(" (neu)"));
}

} // namespace
