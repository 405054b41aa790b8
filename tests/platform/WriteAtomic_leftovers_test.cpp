// Temporary files that a write cut short leaves beside the data files: the start-up clean-up
// removes the writer's own and nothing else.
#include "support/TempDataHome.h"

#include "platform/WriteAtomic.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThreadPool>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class Leftovers : public TempDataHome {
protected:
    // The data folder is created up front so names() lists it even before any file is written.
    void SetUp() override
    {
        TempDataHome::SetUp();
        ASSERT_TRUE(QDir().mkpath(dataFolder()));
    }
    QStringList names() const
    {
        // Hidden and system entries are included so no leftover escapes the listing; sorting makes
        // comparisons independent of directory order.
        QStringList n = QDir(dataFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        n.sort();
        return n;
    }
};

} // namespace

TEST_F(Leftovers, AWriteKilledMidwayLeavesAFileTheCleanUpRemoves)
{
    // The target starts as "old" so the test can show that an interrupted write leaves it
    // untouched.
    const QString target = writeDataFile(QStringLiteral("big.bin"), "old");
    // 64 MiB keeps the child writing long enough for the polling loop to see its temporary file.
    const QByteArray bytes(64 * 1024 * 1024, 'n');
    // Pool work is finished before fork, since the child gets only the forking thread and no pool
    // thread must be caught midway.
    QThreadPool::globalInstance()->waitForDone();
    QString leftover;
    // The child may finish before it is caught; then it is tried again.
    for (int attempt = 0; attempt < 5 && leftover.isEmpty(); ++attempt) {
        fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0)
            _exit(platform::writeAtomic(target, bytes) ? 0 : 1);
        ASSERT_GT(pid, 0);
        QElapsedTimer t;
        t.start();
        // Polls until a temporary file shows up, ten seconds pass, or waitpid reports the child
        // gone by returning nonzero.
        while (leftover.isEmpty() && t.elapsed() < 10000 && ::waitpid(pid, nullptr, WNOHANG) == 0) {
            for (const QString& n : names())
                if (n.startsWith(QStringLiteral("big.bin.")) && n.endsWith(QStringLiteral(".tmp")))
                    leftover = n;
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        // The child finished first and replaced the target, so "old" is written back before the
        // next attempt.
        if (leftover.isEmpty())
            writeDataFile(QStringLiteral("big.bin"), "old");
    }
    ASSERT_FALSE(leftover.isEmpty()) << "no write was caught midway";
    // Exactly the target and one temporary file: the writer leaves nothing else mid-write.
    ASSERT_EQ(names(), QStringList({"big.bin", leftover}));

    platform::removeLeftoverTempFiles(dataFolder());
    EXPECT_EQ(names(), QStringList({"big.bin"}));
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The kill came before the rename, so the old contents survive.
    EXPECT_EQ(f.readAll(), QByteArray("old"));
}

TEST_F(Leftovers, OnlyTheWritersOwnNamesGo)
{
    // Names the cleanup must remove: a target name, a dot, thirteen lowercase letters or digits,
    // then ".tmp".
    const QStringList own = {"prefs.rsd.0123456789abc.tmp", "kbhomepage.html.zzzzzzzzzzzzz.tmp", "1.jpg.000000000000a.tmp"};
    // Each of these breaks one part of that pattern: case, length, allowed characters, an empty
    // base, a missing middle part or the ending.
    const QStringList others = {
        "notes.tmp", "prefs.rsd.tmp", "my.report.final.tmp", "prefs.rsd.0123456789ABC.tmp",
        "prefs.rsd.0123456789abcd.tmp", "prefs.rsd.0123456789ab.tmp", ".0123456789abc.tmp",
        "prefs.rsd.0123456789abc.tmp.bak", "prefs.rsd.0123456789abc.TMP", "prefs.rsd.0123456789a-c.tmp",
    };
    for (const QString& n : own + others)
        writeDataFile(n, "bytes");
    // Of the writer's pattern but not what it leaves: a folder, a link and a file in a subfolder.
    ASSERT_TRUE(QDir().mkpath(dataFolder() + QStringLiteral("/folder.0123456789abc.tmp")));
    // A file in a subfolder, also the target of the link below, which must survive.
    const QString precious = writeDataFile(QStringLiteral("Files/precious.txt"), "the user's own file");
    ASSERT_TRUE(QFile::link(precious, dataFolder() + QStringLiteral("/link.0123456789abc.tmp")));
    // Cleanup looks only at the folder's own entries, so this file one level down stays.
    writeDataFile(QStringLiteral("Files/inner.0123456789abc.tmp"), "bytes");
    // One that a write of another copy of the program still holds.
    const QString held = writeDataFile(QStringLiteral("busy.txt.0123456789abc.tmp"), "bytes");
    // An exclusive flock held here, as a writer in another process would hold it; the cleanup must
    // leave this file.
    const int fd = ::open(QFile::encodeName(held).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);

    // Run while the lock is held; the descriptor is closed only afterwards.
    platform::removeLeftoverTempFiles(dataFolder());
    ::close(fd);

    // Survivors: every non-matching name, the subfolder, the locked file, the folder and the link.
    QStringList want = others;
    want << "Files" << "busy.txt.0123456789abc.tmp" << "folder.0123456789abc.tmp" << "link.0123456789abc.tmp";
    want.sort();
    EXPECT_EQ(names(), want);
    EXPECT_TRUE(QFileInfo::exists(dataFolder() + QStringLiteral("/Files/inner.0123456789abc.tmp")));
    EXPECT_TRUE(QFileInfo::exists(precious));

    // A folder that is not there is no failure.
    platform::removeLeftoverTempFiles(dataFolder() + QStringLiteral("/absent"));
    // An empty path is no failure either.
    platform::removeLeftoverTempFiles(QString());
}

TEST_F(Leftovers, FoldersOfTheGivenEndingAreCleanedNeverThroughALink)
{
    // Inside a top-level folder whose name ends with the given ending, so it is removed.
    const QString inThumbs = writeDataFile(QStringLiteral("Anna_thumbs/3.png.0123456789abc.tmp"), "cut short");
    const QString kept = writeDataFile(QStringLiteral("Anna_thumbs/3.png"), "picture");
    // Two levels down, beyond the folders that are searched, so it stays.
    const QString deeper = writeDataFile(QStringLiteral("Anna_thumbs/inner/4.png.0123456789abc.tmp"), "bytes");
    // "Files" lacks the ending, so its leftovers stay.
    const QString otherFolder = writeDataFile(QStringLiteral("Files/5.png.0123456789abc.tmp"), "bytes");
    // A link under a thumbnail folder's name leads to a folder of someone else's.
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString outsideFile = outside.path() + QStringLiteral("/6.png.0123456789abc.tmp");
    {
        QFile f(outsideFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // A link whose name has the ending but leads outside the data folder; cleanup must not follow
    // it.
    ASSERT_TRUE(QFile::link(outside.path(), dataFolder() + QStringLiteral("/Planted_thumbs")));

    platform::removeLeftoverTempFiles(dataFolder(), QStringLiteral("_thumbs"));

    EXPECT_FALSE(QFileInfo::exists(inThumbs));
    for (const QString& stays : {kept, deeper, otherFolder, outsideFile})
        EXPECT_TRUE(QFileInfo::exists(stays)) << stays.toStdString();
}
