// The checked writer brings the new name itself to the disk: after the rename it syncs the
// folder, so that a power cut cannot bring the old file back. The syncs are watched by standing
// in for fsync in this test program (every call still reaches the system).
#include "support/TempDataHome.h"

#include "platform/WriteAtomic.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

struct Synced {
    bool folder;
    ino_t inode;
    bool nameThere; // for a folder: whether it already held the watched name, with the new bytes' size
};

std::atomic<bool> watching{false};
std::mutex watchedLock;
std::vector<Synced> watched;
const char* watchedName = "out.txt";
off_t watchedSize = 0;

} // namespace

extern "C" int fsync(int fd)
{
    if (watching) {
        struct stat st {};
        if (::fstat(fd, &st) == 0) {
            Synced s{S_ISDIR(st.st_mode), st.st_ino, false};
            struct stat named {};
            if (s.folder)
                s.nameThere = ::fstatat(fd, watchedName, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_size == watchedSize;
            const std::lock_guard<std::mutex> g(watchedLock);
            watched.push_back(s);
        }
    }
    return int(::syscall(SYS_fsync, fd));
}

using WriteAtomicSync = TempDataHome;

TEST_F(WriteAtomicSync, TheFolderIsSyncedAfterTheRename)
{
    ASSERT_TRUE(QDir().mkpath(dataFolder()));
    const QString path = writeDataFile(QStringLiteral("out.txt"), "old");
    const QByteArray bytes("the new bytes");
    watchedSize = bytes.size();
    struct stat folder {};
    ASSERT_EQ(::stat(QFile::encodeName(dataFolder()).constData(), &folder), 0);

    watched.clear();
    watching = true;
    const bool ok = platform::writeAtomic(path, bytes);
    watching = false;
    ASSERT_TRUE(ok);

    std::vector<Synced> ours;
    for (const Synced& s : watched)
        if (!s.folder || s.inode == folder.st_ino)
            ours.push_back(s);
    ASSERT_EQ(ours.size(), 2u);
    EXPECT_FALSE(ours[0].folder); // the new file's bytes first
    EXPECT_TRUE(ours[1].folder);  // then its name in the folder
    EXPECT_TRUE(ours[1].nameThere);
}
