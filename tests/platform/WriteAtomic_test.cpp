// Every whole-file writer on a full disk: a child process whose files may not grow past a few
// bytes (the same failure a full disk gives, without root). Each writer must keep the old file,
// leave no short file behind, and say that it failed where it has a way to say so.
#include "kidmode/engine_Fixture.h"

#include "languagefiles/modLanguagesFiles.h"
#include "localization/modLanguages.h"
#include "platform/WriteAtomic.h"
#include "foundation/modUsefulFunctions.h"

#include <QDirIterator>
#include <QThreadPool>

#include <functional>
#include <optional>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

enum class Answer { Failure, Success, Crashed };

std::ostream& operator<<(std::ostream& os, Answer a)
{
    return os << (a == Answer::Failure ? "failure" : a == Answer::Success ? "success" : "crashed");
}

// Runs job in a forked child whose files may not grow past limit bytes. SIGXFSZ is ignored, so
// an oversized write fails with EFBIG as on a full disk instead of ending the process.
Answer underWriteLimit(rlim_t limit, const std::function<bool()>& job)
{
    // Threads do not survive fork(): a pool thread the parent left running (picture scaling
    // uses them) would never answer the child. Waiting here ends them all.
    QThreadPool::globalInstance()->waitForDone();
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit r{limit, limit};
        setrlimit(RLIMIT_FSIZE, &r);
        _exit(job() ? 1 : 0);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return Answer::Crashed;
    return WEXITSTATUS(status) == 1 ? Answer::Success : Answer::Failure;
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every file in the folder, so that a temporary file left behind shows up.
// The files of folder and of its folders, by name relative to it.
QStringList filesIn(const QString& folder)
{
    QStringList names;
    const QDir top(folder);
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << top.relativeFilePath(it.next());
    names.sort();
    return names;
}

} // namespace

class WriteLimitTest : public EngineTest {
protected:
    QString file(const char* name) const { return dataFolder() + QLatin1Char('/') + QLatin1String(name); }
};

TEST_F(WriteLimitTest, CheckedWriterKeepsTheOldFileWhateverTheSize)
{
    QDir().mkpath(dataFolder());
    // Below and above Qt's write buffer: small data reaches the disk only at the flush.
    for (const qsizetype size : {qsizetype(600), qsizetype(100 * 1024)}) {
        SCOPED_TRACE(size);
        const QString path = writeDataFile(QStringLiteral("target.txt"), "the good old text");
        const QStringList before = filesIn(dataFolder());
        const QByteArray fresh(size, 'n');
        EXPECT_EQ(underWriteLimit(64, [&] { return platform::writeAtomic(path, fresh); }), Answer::Failure);
        EXPECT_EQ(bytesOf(path), QByteArray("the good old text"));
        EXPECT_EQ(filesIn(dataFolder()), before);
        // With room on the disk the same call replaces the file.
        EXPECT_EQ(underWriteLimit(RLIM_INFINITY, [&] { return platform::writeAtomic(path, fresh); }),
                  Answer::Success);
        EXPECT_EQ(bytesOf(path), fresh);
    }
}

TEST_F(WriteLimitTest, EveryWholeFileWriterKeepsItsOldFile)
{
    using namespace modKidBrowser;
    QDir().mkpath(dataFolder());
    const QByteArray padding(200, ' ');   // every new file is larger than the limit
    writeResource(QStringLiteral("Localization.txt"),
                  "<?xml?><LANGUAGE_GROUP>packaged program</LANGUAGE_GROUP>" + padding);
    writeResource(QStringLiteral("LocalizationGlobal.txt"),
                  "<?xml?><LANGUAGE_GROUP>packaged shared</LANGUAGE_GROUP>" + padding);
    // The background picture's cache file is made beforehand, so that only the JPEG write of
    // makeDefaultPicture meets the limit.
    ASSERT_FALSE(modUsefulFunctions::StringToPicture(jpegBytes(64, 48, backgroundColour(1)),
                                                     QStringLiteral("bkgPic01.jpg"))
                     .isNull());
    // Likewise the built-in site picture's cache, for a site list of one built-in site.
    setPref(QStringLiteral("DefaultSiteList"),
            QStringLiteral("Crayola|http://www.crayola.com/|True|True|True|True|True|Local,crayola|False*^*"));
    LoadPages();
    ASSERT_EQ(aClsWebsites.size(), 1u);

    struct Row {
        const char* writer;
        std::vector<std::pair<const char*, QByteArray>> oldFiles;   // kept byte for byte
        std::function<bool()> job;                                 // true: reported success
        std::optional<Answer> expected;                            // where the writer says how it went
        std::vector<const char*> absent;                           // never made as a short file
    };
    const QByteArray thumb = jpegBytes(100, 75, Qt::blue);
    const Row rows[] = {
        {"home page, with a resized site picture",
         {{"kbhomepage.html", "old home page"}, {"Default_thumbs/Resizesite.jpg", "old copy"}, {"site.jpg", thumb},
          {"Defaultbackground.jpg", "old background"}},
         [] {
             auto s = std::make_shared<clsWebsite>();
             s->Name = QStringLiteral("Site");
             s->URL = QStringLiteral("http://site.test/");
             s->ScreenshotLocalFileName = QStringLiteral("site.jpg");
             aClsWebsites = {s};
             return !writeHomePage(1280).isEmpty();
         },
         Answer::Failure, {}},
        {"time-out page", {{"kbtimeout.html", "old time-out page"}, {"Defaultbackground.jpg", "old background"}},
         [] { return !writeTimeoutPage().isEmpty(); }, {}, {}},
        {"background picture", {},
         [this] {
             makeDefaultPicture(file("Defaultbackground.jpg"), 1);
             return false;   // reports nothing, by design
         },
         {}, {"Defaultbackground.jpg"}},
        {"picture cache", {},
         [] {
             return !modUsefulFunctions::StringToPicture(jpegBytes(400, 300, Qt::red), QStringLiteral("cache.jpg"))
                         .isNull();
         },
         Answer::Failure, {"cache.jpg"}},
        {"site list thumbnail: the site stays, with its picture of an earlier run", {{"Default_thumbs/0.jpg", thumb}},
         [] {
             LoadPages();
             return aClsWebsites.size() == 1 && aClsWebsites.front();
         },
         Answer::Success, {}},
        {"language files at a version change",
         {{"Localization.xml", "old program"}, {"LocalizationGlobal.xml", "old shared"}},
         [] {
             modLanguages::createLanguageFiles();
             return false;   // reports nothing, by design
         },
         {}, {"Help.xml"}},
        {"language list", {{"Localization.xml", "old program"}},
         [] { return !modLanguages::ListLangs().isEmpty(); }, {}, {}},
        {"packaged help", {{"Localization.xml", "old program"}},
         [] {
             modLanguages::LoadHelpLocalNew(QStringLiteral("English - English"));
             return false;
         },
         {}, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.writer);
        for (const auto& [name, bytes] : r.oldFiles)
            writeDataFile(QLatin1String(name), bytes);
        for (const char* name : r.absent)
            QFile::remove(file(name));
        setPref(QStringLiteral("LangVersion"), QStringLiteral("09"));
        writeDataFile(QStringLiteral("Help.xml"), "downloaded help");
        const QStringList before = filesIn(dataFolder());

        const Answer answer = underWriteLimit(64, r.job);

        EXPECT_NE(answer, Answer::Crashed);
        if (r.expected)
            EXPECT_EQ(answer, *r.expected);
        for (const auto& [name, bytes] : r.oldFiles)
            EXPECT_EQ(bytesOf(file(name)), bytes) << name;
        for (const char* name : r.absent)
            EXPECT_FALSE(QFileInfo::exists(file(name))) << name;
        QStringList after = filesIn(dataFolder());
        for (const char* name : r.absent)
            after.removeAll(QLatin1String(name));
        QStringList expected = before;
        for (const char* name : r.absent)
            expected.removeAll(QLatin1String(name));
        EXPECT_EQ(after, expected) << "a temporary file was left behind";
    }
}

// The picture cache fault in full: a cache file cut short still decodes (a grey lower half) and
// would be served from then on. After a failed write the next call must make the real picture.
TEST_F(WriteLimitTest, PictureCacheAfterAFailedWriteServesTheWholePicture)
{
    const QByteArray data = jpegBytes(400, 300, Qt::red);
    ASSERT_GT(data.size(), 1000);

    EXPECT_EQ(underWriteLimit(data.size() / 2, [&] {
                  return !modUsefulFunctions::StringToPicture(data, QStringLiteral("cache.jpg")).isNull();
              }),
              Answer::Failure);
    const QImage pic = modUsefulFunctions::StringToPicture(data, QStringLiteral("cache.jpg"));
    ASSERT_FALSE(pic.isNull());
    EXPECT_TRUE(nearColour(pic.pixelColor(200, 290), Qt::red)) << pic.pixelColor(200, 290).name().toStdString();
}
