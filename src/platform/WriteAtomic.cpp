#include "platform/WriteAtomic.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>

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

// Writes bytes to a new file in the folder open as dirFd and renames it to name there. The new
// file is created afresh (O_EXCL never opens an existing name, nor follows a link) and the
// rename replaces the name itself: a link planted at name is replaced, never written through.
bool replaceIn(int dirFd, const QByteArray& name, const QByteArray& bytes)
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
    int raw = -1;
    for (int attempt = 0; attempt < 100 && raw < 0; ++attempt) {
        const QByteArray random = QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        temp = name + '.' + random.rightJustified(randomWidth, '0') + ".tmp";
        raw = ::openat(dirFd, temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (raw < 0 && errno != EEXIST)
            return false;
    }
    if (raw < 0)
        return false;
    Fd fd(raw);
    // Held until the rename: another copy of the program starting meanwhile leaves the file alone.
    ::flock(fd.get(), LOCK_EX);
    // Every step is checked before the rename: a short file never takes the old one's place.
    const bool written = writeAll(fd.get(), bytes) && (!keepMode || ::fchmod(fd.get(), mode) == 0)
        && ::fsync(fd.get()) == 0;
    if (!written || ::renameat(dirFd, temp.constData(), dirFd, name.constData()) != 0) {
        ::unlinkat(dirFd, temp.constData(), 0);
        return false;
    }
    // The new name reaches the disk as well: after a power cut the old file does not come back.
    // (EINVAL: a file system that has nothing to sync for a folder.)
    if (::fsync(dirFd) != 0 && errno != EINVAL)
        return false;
    return fd.close();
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
    return dir.get() >= 0 && replaceIn(dir.get(), name, bytes);
}

} // namespace

bool writeAtomic(const QString& path, const QByteArray& bytes)
{
    return writeIn(path, bytes, false);
}

bool writeAtomicInRealFolder(const QString& path, const QByteArray& bytes)
{
    return writeIn(path, bytes, true);
}

void removeLeftoverTempFiles(const QString& folder)
{
    if (folder.isEmpty())
        return;
    const int dirFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return;
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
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

} // namespace platform
