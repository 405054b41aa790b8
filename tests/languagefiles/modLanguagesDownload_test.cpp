// The translation-file service client against a fake service on 127.0.0.1: which replies
// replace a language file, the requests it sends, the combined download and the version check.
#include "foundation/modUsefulFunctions.h"
#include "languagefiles/langsvc_Fixture.h"
#include "languagefiles/modLanguagesFiles.h"
#include "support/StoreTrouble.h"

#include "languagefiles/frmLangs.h"

#include <QDir>
#include <QFileInfo>

using namespace modLanguages;

namespace {

// Fixture for the download tests. answerFor gives document 109 a help file with a single "English
// - English" group holding an APP_HELP_HTML item. Any other document gets a file whose one group
// is named after the document number. The combined-download test relies on that name when it looks
// for "<LANGUAGE_NAME>108<".
class ServiceClient : public LangServiceFixture {
protected:
    // A help file for the language in use; the program and shared files for any other document.
    static HttpResponse answerFor(const QString& doc, const QString& version)
    {
        // Help is told apart only by document number 109. The program (108) and shared (100)
        // documents both take the second branch.
        if (doc == QLatin1String("109"))
            return reply(languageFile(version, {QStringLiteral("English - English")},
                                      QStringLiteral("<APP_HELP_HTML>\n<h1>Help</h1>\n</APP_HELP_HTML>\n")));
        return reply(languageFile(version, {doc}));
    }
};

// Each row starts from a program file holding "old file", serves its body with its status, and
// checks both the result of DownloadLanguageLocal and the bytes left on disk. A replacing body is
// stored decoded, trimmed and re-encoded. For example, the padded row's "\r\n  \t" + good + "\n\n
// " is stored as exactly good.
TEST_F(ServiceClient, OnlyAWholeLanguageFileReplacesTheOldOne)
{
    const QByteArray good = languageFile(QStringLiteral("1.05"), {QStringLiteral("English - English"), QStringLiteral("German - Deutsch")});
    // The last "<TRANSLATION_ITEMS>" tag belongs to the second (German) group. Keeping its first
    // five characters ends the body on "<TRAN", inside an open group.
    const qsizetype insideSecondGroup = good.lastIndexOf("<TRANSLATION_ITEMS>");
    QByteArray huge = good;
    huge.replace("<MSG_X>x</MSG_X>", "<MSG_X>" + QByteArray(modUsefulFunctions::kMaxTextBytes, 'a') + "</MSG_X>");
    QByteArray upper = good;
    // A capitalised declaration still replaces the file, so the declaration is matched without
    // regard to case.
    upper.replace("<?xml", "<?XML");
    QByteArray badUtf8 = good;
    // Bytes 0xFF and 0xFE can never appear in UTF-8, so this body fails decoding.
    badUtf8.replace("<MSG_X>x", "<MSG_X>\xff\xfe");

    struct Row {
        const char* what;
        QByteArray body;
        int status;
        bool replaces;
    };
    const Row rows[] = {
        {"good, padded", "\r\n  \t" + good + "\n\n  ", 200, true},
        {"capital declaration", upper, 200, true},
        {"error page holding a file", good, 404, false},
        {"server error holding a file", good, 500, false},
        {"cut inside a group", good.left(insideSecondGroup + 5), 200, false},
        {"over the size cap", huge, 200, false},
        {"invalid UTF-8", badUtf8, 200, false},
        {"no declaration", QByteArray(good).replace("<?xml", "<xml"), 200, false},
        {"text after the last group", good + "<html>proxy banner</html>", 200, false},
        {"group without items", QByteArray(good).replace("<TRANSLATION_ITEMS>", "<ITEMS>"), 200, false},
        {"empty body", QByteArray(), 200, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The old file is rewritten on every row. Without this, a replacing row would leave its
        // body behind, and the next row's "old file" check would fail.
        const QString path = writeDataFile(QStringLiteral("Localization.xml"), "old file");
        // The lambda holds row by reference. It is used only within this iteration, before the
        // loop moves on.
        serveDocuments([&row](const QString&) { return reply(row.body, row.status); });
        EXPECT_EQ(DownloadLanguageLocal(), row.replaces);
        const QByteArray stored = readBytes(path);
        if (row.replaces)
            EXPECT_EQ(stored, QString::fromUtf8(row.body).trimmed().toUtf8());
        else
            EXPECT_EQ(stored, "old file");
    }
    // Shows that the "over the size cap" row really reached the cap, so its refusal is not caused
    // by something else.
    ASSERT_GE(huge.size(), modUsefulFunctions::kMaxTextBytes);

    SCOPED_TRACE("no server");
    // Port 1 on the loopback address has no server here. The request fails, and the "old file"
    // left by the last row must survive.
    setServiceHost(QStringLiteral("127.0.0.1:1"));
    EXPECT_FALSE(DownloadLanguageLocal());
    EXPECT_EQ(readBytes(dataPath("Localization.xml")), "old file");
}

// With a folder at the help file's path, the download reports failure and the folder is left as it
// was.
TEST_F(ServiceClient, AFolderInTheFilesPlaceFailsTheDownload)
{
    serveDocuments([](const QString&) { return reply(languageFile(QStringLiteral("1.00"))); });
    ASSERT_TRUE(QDir().mkpath(dataPath("Help.xml")));
    EXPECT_FALSE(DownloadLanguageHelp());
    EXPECT_TRUE(QFileInfo(dataPath("Help.xml")).isDir());
}

// A version change whose stamp the store did not take at start is finished before help is
// downloaded: the stamp is stored, so the next start does not remove that help again.
TEST_F(ServiceClient, HelpDownloadedAfterAStampLeftUnstoredIsNotRemovedByTheNextStart)
{
    // Packaged texts plus a stored stamp of "09", which differs from the current stamp, make the
    // next createLanguageFiles a version change.
    writeResource(QStringLiteral("Localization.txt"), languageFile(QStringLiteral("1.00"), {QStringLiteral("108")}));
    writeResource(QStringLiteral("LocalizationGlobal.txt"), languageFile(QStringLiteral("1.00"), {QStringLiteral("100")}));
    modVaultmere::savePrefsData(QStringLiteral("LangVersion"), QStringLiteral("09"));
    {
        // In Immediate mode the store can still be read but not written. createLanguageFiles
        // therefore makes the change, cannot store the stamp, and returns false.
        HoldUntilReleased writing(modVaultmere::prefsPath, HeldStore::Mode::Immediate);
        ASSERT_TRUE(writing.held());
        ASSERT_FALSE(createLanguageFiles());
    }
    ASSERT_TRUE(languageFilesPending());
    serveDocuments([](const QString& doc) { return answerFor(doc, QStringLiteral("1.00")); });
    // The pending change is finished before the help request, so the stamp is stored and
    // languageFilesPending turns false.
    EXPECT_TRUE(DownloadLanguageHelp());
    EXPECT_FALSE(languageFilesPending());
    EXPECT_EQ(modVaultmere::getPrefsData(QStringLiteral("LangVersion"), QString()),
              versionStamp(WIMBLO_VERSION_MAJOR, WIMBLO_VERSION_MINOR));
    EXPECT_TRUE(QFileInfo::exists(dataPath("Help.xml")));
}

// The local version holds '&', '=', ' ' and '#'. Unless these are percent-encoded, they would add
// a second doc_id or start a fragment. For "2+3", the value read back from the query must still be
// "2+3".
TEST_F(ServiceClient, RequestsNameDocumentAndVersionWithValuesEncoded)
{
    serveDocuments([](const QString& doc) { return answerFor(doc, QStringLiteral("1.00")); });
    langVersion = QStringLiteral("1.0&doc_id=1 #x");
    helpVersion = QStringLiteral("2+3");
    langVersionGlobal = QStringLiteral("1.00");
    EXPECT_TRUE(DownloadLanguageLocal());
    EXPECT_TRUE(DownloadLanguageHelp());
    EXPECT_TRUE(downloadLanguageShared());

    const QList<HttpRequest> reqs = service().requests();
    // There is one request per call, in call order: program 108, help 109, shared 100.
    ASSERT_EQ(reqs.size(), 3);
    const struct {
        const char* docId;
        QString version;
    } expected[] = {{"108", langVersion}, {"109", helpVersion}, {"100", langVersionGlobal}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(reqs[i].method, "GET");
        EXPECT_TRUE(reqs[i].path.startsWith("/view.asp?")) << reqs[i].path.constData();
        EXPECT_EQ(queryValue(reqs[i], "doc_id"), QString::fromLatin1(expected[i].docId));
        EXPECT_EQ(queryValue(reqs[i], "version"), expected[i].version);
    }
    // Worked encoding: '&'→%26, '='→%3D, ' '→%20, '#'→%23. The dot and digits stay as they are.
    EXPECT_EQ(reqs[0].path, "/view.asp?doc_id=108&version=1.0%26doc_id%3D1%20%23x");

    // Document number 0: the file becomes a single blank without asking the service.
    service().clearRequests();
    modProgramSpecific::rbLanguageID = 0;
    modProgramSpecific::rbLanguageHelpID = 0;
    // Both calls still report success when their document number is 0.
    EXPECT_TRUE(DownloadLanguageLocal());
    EXPECT_TRUE(DownloadLanguageHelp());
    EXPECT_EQ(readBytes(dataPath("Localization.xml")), " ");
    EXPECT_EQ(readBytes(dataPath("Help.xml")), " ");
    EXPECT_TRUE(service().requests().isEmpty());
}

TEST_F(ServiceClient, ServiceAddressComesFromThePreference)
{
    const QList<QPair<QString, QString>> query = {{QStringLiteral("doc_id"), QStringLiteral("108")}};
    const struct {
        const char* pref;
        const char* address; // "" = no address
    } rows[] = {
        {"", "http://www.wimblo.app/view.asp?doc_id=108"},
        {"langs.example.org:8080", "http://langs.example.org:8080/view.asp?doc_id=108"},
        {" 127.0.0.1:9 ", "http://127.0.0.1:9/view.asp?doc_id=108"},
        {"user@evil.example", ""},
        {"evil.example/x?", ""},
        {"host:99999", ""},
        {"two words", ""},
    };
    // setServiceHost stays in effect after the loop. The last row, "two words", is the unusable
    // host that the two calls after the loop run against.
    for (const auto& row : rows) {
        setServiceHost(QString::fromLatin1(row.pref));
        const QUrl url = languageServiceUrl(QStringLiteral("/view.asp"), query);
        EXPECT_EQ(url.toString(QUrl::FullyEncoded), QString::fromLatin1(row.address)) << row.pref;
    }
    // An unusable host makes no request at all.
    EXPECT_FALSE(DownloadLanguageLocal());
    // The version check also returns false, rather than asking the service, when the host is
    // unusable.
    EXPECT_FALSE(frmLangs::newLangVersion());
}

// With no help file on disk, help (109) is fetched first, then program (108), then shared (100).
// Each request carries the version the fixture starts with.
TEST_F(ServiceClient, CombinedDownloadFetchesHelpFirstAndOnlyWhenMissing)
{
    serveDocuments([](const QString& doc) { return answerFor(doc, QStringLiteral("2.00")); });
    EXPECT_TRUE(downloadLanguageFiles());
    EXPECT_EQ(requestPaths(), (QStringList{"/view.asp?doc_id=109&version=1", "/view.asp?doc_id=108&version=0",
                                           "/view.asp?doc_id=100&version=0"}));
    EXPECT_TRUE(readBytes(dataPath("Help.xml")).contains("<APP_HELP_HTML>"));
    EXPECT_TRUE(readBytes(dataPath("Localization.xml")).contains("<LANGUAGE_NAME>108<"));
    EXPECT_TRUE(readBytes(dataPath("LocalizationGlobal.xml")).contains("<LANGUAGE_NAME>100<"));

    // With a help file at hand: program and shared files only.
    service().clearRequests();
    // The first round wrote a help file, so only the program and shared documents are requested.
    EXPECT_TRUE(downloadLanguageFiles());
    EXPECT_EQ(requestPaths().size(), 2);
    EXPECT_FALSE(requestPaths().join(u' ').contains(QStringLiteral("doc_id=109")));

    // The help download failing does not stop the others; the result says it failed.
    QFile::remove(dataPath("Help.xml"));
    writeDataFile(QStringLiteral("Localization.xml"), "old program");
    writeDataFile(QStringLiteral("LocalizationGlobal.xml"), "old shared");
    // Help answers 503 while the other two answer version 3.00. Both are still stored, no help
    // file appears, and the combined result is false.
    serveDocuments([](const QString& doc) {
        return doc == QLatin1String("109") ? reply("down", 503) : reply(languageFile(QStringLiteral("3.00"), {doc}));
    });
    EXPECT_FALSE(downloadLanguageFiles());
    EXPECT_FALSE(QFileInfo::exists(dataPath("Help.xml")));
    EXPECT_TRUE(readBytes(dataPath("Localization.xml")).contains("3.00"));
    EXPECT_TRUE(readBytes(dataPath("LocalizationGlobal.xml")).contains("3.00"));
}

// The service's reply is read up to its first '|' as major.minor. It counts as newer only when
// both parts are numbers, compared major first and then minor. Traced: "1.10" beats "1.9" because
// 10 > 9; "1.5" equals "1.05" because 5 = 5; "1.9" loses to "2.0" on the major. No '|', a missing
// minor on either side, or a letter all give false.
TEST_F(ServiceClient, VersionCheckComparesMajorThenMinorAsNumbers)
{
    QString answer;
    service().route("/checkvers.asp", [&answer](const HttpRequest&) { return reply(answer.toUtf8()); });
    const struct {
        const char* reply;
        const char* local;
        bool newer;
    } rows[] = {
        {"1.05|x", "1.00", true},  {"1.00|", "1.00", false}, {"2.0|", "1.99", true},
        {"1.00|", "1.05", false},  {"1|", "1.00", false},    {"1.|", "1.00", false},
        {"1.05", "1.00", false},   {"1.05|", "0", false},    {"1.10|a|b", "1.9", true},
        {"1.5|", "1.05", false},   {"1.9|", "2.0", false},   {"x.1|", "1.0", false},
    };
    for (const auto& row : rows) {
        answer = QString::fromLatin1(row.reply);
        langVersion = QString::fromLatin1(row.local);
        EXPECT_EQ(frmLangs::newLangVersion(), row.newer) << row.reply << " against " << row.local;
    }
    // The last row's local "1.0" is sent under the parameter "vers", not "version" as in the
    // downloads.
    const HttpRequest last = service().requests().last();
    EXPECT_EQ(last.path, "/checkvers.asp?doc_id=108&vers=1.0");

    // When nothing answers, the check gives false.
    setServiceHost(QStringLiteral("127.0.0.1:1"));
    langVersion = QStringLiteral("1.00");
    EXPECT_FALSE(frmLangs::newLangVersion());
}

} // namespace
