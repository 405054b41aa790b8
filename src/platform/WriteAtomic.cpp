#include "platform/WriteAtomic.h"

#include "platform/Seams.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Closes a descriptor on every way out.
class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

// A temporary file is "<name>.<13 of 0-9 a-z>.tmp": the random part has a fixed width, so the
// start-up clean-up tells the writer's files from the user's.
constexpr int randomWidth = 13;

bool isTempName(const char* name)
{
    const QByteArray n(name);
    const qsizetype dot = n.size() - 4 - randomWidth - 1;
    if (dot < 1 || !n.endsWith(".tmp") || n.at(dot) != '.')
        return false;
    for (qsizetype i = dot + 1; i < dot + 1 + randomWidth; ++i) {
        const char c = n.at(i);
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')))
            return false;
    }
    return true;
}

// Creates a new temporary file for name in dirFd (its name goes to temp) and locks it: the lock
// is held until the file has its own name, so that another copy of the program starting
// meanwhile leaves it alone. -1 when none could be made.
int openTemp(int dirFd, const QByteArray& name, QByteArray& temp)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray random = QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        temp = name + '.' + random.rightJustified(randomWidth, '0') + ".tmp";
        const int fd = ::openat(dirFd, temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::flock(fd, LOCK_EX);
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

// The folder's entries reach the disk: after a power cut a new name does not vanish, nor an old
// file come back. (EINVAL: a file system that has nothing to sync for a folder.)
bool syncFolder(int dirFd)
{
    return ::fsync(dirFd) == 0 || errno == EINVAL;
}

void beforePlacing(const QString& path)
{
    if (hooks().beforePlacing)
        hooks().beforePlacing(path);
}

// Writes bytes to a new file in the folder open as dirFd and renames it to name there (path). The
// new file is created afresh (O_EXCL never opens an existing name, nor follows a link) and the
// rename replaces the name itself: a link planted at name is replaced, never written through.
bool replaceIn(int dirFd, const QByteArray& name, const QByteArray& bytes, const QString& path)
{
    // An existing plain file keeps its permission bits; anything else (a link, nothing) gets
    // the usual ones for a new file.
    mode_t mode = 0666;
    bool keepMode = false;
    struct stat old {};
    if (::fstatat(dirFd, name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(old.st_mode))
            return false;
        if (S_ISREG(old.st_mode)) {
            mode = old.st_mode & 0777;
            keepMode = true;
        }
    }

    QByteArray temp;
    Fd fd(openTemp(dirFd, name, temp));
    if (fd.get() < 0)
        return false;
    // Every step is checked before the rename: a short file never takes the old one's place.
    const bool written = writeAll(fd.get(), bytes) && (!keepMode || ::fchmod(fd.get(), mode) == 0)
        && ::fsync(fd.get()) == 0;
    if (written)
        beforePlacing(path);
    if (!written || ::renameat(dirFd, temp.constData(), dirFd, name.constData()) != 0) {
        ::unlinkat(dirFd, temp.constData(), 0);
        return false;
    }
    return syncFolder(dirFd) && fd.close();
}

bool writeIn(const QString& path, const QByteArray& bytes, bool realFolderOnly)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    const QByteArray name = QFile::encodeName(info.fileName());
    if (name.isEmpty() || name == "." || name == "..")
        return false;
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (realFolderOnly ? O_NOFOLLOW : 0);
    const Fd dir(::open(QFile::encodeName(info.absolutePath()).constData(), flags));
    return dir.get() >= 0 && replaceIn(dir.get(), name, bytes, path);
}

// Moves temp to name in dirFd unless name exists. A file system without an exclusive rename
// gets a hard link, which also never replaces a name, and the temporary name is dropped.
CreateResult placeNew(int dirFd, const QByteArray& temp, const QByteArray& name)
{
    if (::renameat2(dirFd, temp.constData(), dirFd, name.constData(), RENAME_NOREPLACE) == 0)
        return CreateResult::Created;
    if (errno == EEXIST)
        return CreateResult::NameTaken;
    if (errno != EINVAL && errno != ENOSYS)
        return CreateResult::Failed;
    if (::linkat(dirFd, temp.constData(), dirFd, name.constData(), 0) != 0)
        return errno == EEXIST ? CreateResult::NameTaken : CreateResult::Failed;
    ::unlinkat(dirFd, temp.constData(), 0);
    return CreateResult::Created;
}

} // namespace

bool writeAll(int fd, const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

CreateResult createAtomic(const QString& path, const QByteArray& bytes)
{
    if (path.isEmpty())
        return CreateResult::Failed;
    const QFileInfo info(path);
    const QByteArray name = QFile::encodeName(info.fileName());
    if (name.isEmpty() || name == "." || name == "..")
        return CreateResult::Failed;
    const Fd dir(::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0)
        return CreateResult::Failed;
    struct stat old {};
    if (::fstatat(dir.get(), name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0)
        return CreateResult::NameTaken;

    QByteArray temp;
    Fd fd(openTemp(dir.get(), name, temp));
    if (fd.get() < 0)
        return CreateResult::Failed;
    const bool written = writeAll(fd.get(), bytes) && ::fsync(fd.get()) == 0;
    if (written)
        beforePlacing(path);
    CreateResult result = written ? placeNew(dir.get(), temp, name) : CreateResult::Failed;
    if (result != CreateResult::Created)
        ::unlinkat(dir.get(), temp.constData(), 0);
    else if (!syncFolder(dir.get()) || !fd.close())
        result = CreateResult::Failed;
    return result;
}

bool writeAtomic(const QString& path, const QByteArray& bytes)
{
    return writeIn(path, bytes, false);
}

bool writeAtomicInRealFolder(const QString& path, const QByteArray& bytes)
{
    return writeIn(path, bytes, true);
}

namespace {

// Takes the open folder dirFd and closes it.
void removeLeftoversIn(int dirFd, const QByteArray& subfolderEnding)
{
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!subfolderEnding.isEmpty() && name.endsWith(subfolderEnding) && name != "." && name != "..") {
            // O_NOFOLLOW: a link planted under such a name leads nowhere.
            const int sub = ::openat(dirFd, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub >= 0)
                removeLeftoversIn(sub, QByteArray());
            continue;
        }
        if (!isTempName(entry->d_name))
            continue;
        // Only a plain file that no write holds: a link, a folder or a file in use stays.
        const Fd fd(::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat st {};
        if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(dirFd, entry->d_name, 0);
    }
    ::closedir(dir); // closes dirFd too
}

} // namespace

void removeLeftoverTempFiles(const QString& folder, const QString& subfolderEnding)
{
    if (folder.isEmpty())
        return;
    const int dirFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0)
        removeLeftoversIn(dirFd, QFile::encodeName(subfolderEnding));
}

} // namespace platform
