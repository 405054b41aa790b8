#include "platform/WriteAtomic.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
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
        temp = name + '.' + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + ".tmp";
        raw = ::openat(dirFd, temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (raw < 0 && errno != EEXIST)
            return false;
    }
    if (raw < 0)
        return false;
    Fd fd(raw);
    // Every step is checked before the rename: a short file never takes the old one's place.
    const bool written = writeAll(fd.get(), bytes) && (!keepMode || ::fchmod(fd.get(), mode) == 0)
        && ::fsync(fd.get()) == 0 && fd.close();
    if (!written || ::renameat(dirFd, temp.constData(), dirFd, name.constData()) != 0) {
        ::unlinkat(dirFd, temp.constData(), 0);
        return false;
    }
    return true;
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
    int raw = -1;
    for (int attempt = 0; attempt < 100 && raw < 0; ++attempt) {
        temp = name + '.' + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + ".tmp";
        raw = ::openat(dir.get(), temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (raw < 0 && errno != EEXIST)
            return CreateResult::Failed;
    }
    if (raw < 0)
        return CreateResult::Failed;
    Fd fd(raw);
    const bool written = writeAll(fd.get(), bytes) && ::fsync(fd.get()) == 0 && fd.close();
    const CreateResult result = written ? placeNew(dir.get(), temp, name) : CreateResult::Failed;
    if (result != CreateResult::Created)
        ::unlinkat(dir.get(), temp.constData(), 0);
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

} // namespace platform
