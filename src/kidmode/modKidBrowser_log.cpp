// The browsing log "log.txt": one line per admitted or refused page and per Kid Mode event.
#include "kidmode/modKidBrowser.h"

#include "kidmode/KidSession.h"

#include "foundation/PrefKeys.h"
#include "foundation/modUsefulFunctions.h"
#include "foundation/modVaultmere.h"
#include "platform/WriteAtomic.h"

#include <QFile>
#include <QHash>

#include <cerrno>
#include <chrono>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace modKidBrowser {

namespace {

// A page can ask for addresses of any length, as often as it likes: the log stays bounded.
constexpr qsizetype maxTextChars = 2000;
constexpr qint64 maxLogBytes = qint64(10) * 1024 * 1024;
constexpr qint64 repeatWindowMs = 1000;
constexpr const char* logName = "log.txt";
constexpr const char* olderLogName = "log.txt.1";

// A log switch: the stay's copy during Kid Mode, else the store as it is now.
bool prefIs(QLatin1StringView name, const char* value)
{
    QString current;
    if (bKidsMode)
        current = name == prefKeys::chkLogGood ? stay.logGood : stay.logBad;
    else
        current = modVaultmere::getPrefsData(name, QStringLiteral("False"));
    return current.compare(QLatin1String(value), Qt::CaseInsensitive) == 0;
}

// A field can never start a new line or a new field of its own.
QString oneField(QString s)
{
    for (QChar& c : s) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    }
    return s;
}

// At most maxTextChars of the text, then "..."; a character is never cut in half.
QString capped(const QString& s)
{
    if (s.size() <= maxTextChars)
        return s;
    qsizetype n = maxTextChars;
    if (s.at(n - 1).isHighSurrogate())
        --n;
    return s.left(n) + QStringLiteral("...");
}

qint64 steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The refusals written to the current log file within the last second, by kind and address.
QHash<QString, qint64>& recentRefusals()
{
    static QHash<QString, qint64> recent;
    return recent;
}

// Whether this refusal was already written to the current log within the last second; when not,
// it counts as written now.
bool repeatedRefusal(const QString& key)
{
    QHash<QString, qint64>& recent = recentRefusals();
    const qint64 now = steadyMs();
    recent.removeIf([now](const auto& entry) { return now - entry.value() >= repeatWindowMs; });
    if (recent.contains(key))
        return true;
    if (recent.size() >= 1024)
        recent.clear(); // many different refusals at once: their lines are bounded by the file's size
    recent.insert(key, now);
    return false;
}

// Opens the log in the folder for appending. The name is never followed: a symbolic link, or a
// second name of another file, at log.txt is replaced by a file of the log's own. created tells
// whether this call began the file.
int openLog(int dirFd, bool& created)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        // O_NONBLOCK: a pipe planted there never holds the window up.
        int fd = ::openat(dirFd, logName, O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            struct stat st {};
            if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
                ::close(fd);
                return -1;
            }
            if (st.st_nlink <= 1) {
                created = false;
                return fd;
            }
            ::close(fd);
        } else if (errno == ENOENT) {
            // The child's browsing is the family's business alone, like the preference store.
            fd = ::openat(dirFd, logName, O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd >= 0) {
                created = true;
                return fd;
            }
            if (errno != EEXIST)
                return -1;
            continue;
        } else if (errno != ELOOP) {
            return -1;
        }
        // A link: only the name goes, never what it points to.
        if (::unlinkat(dirFd, logName, 0) != 0 && errno != ENOENT)
            return -1;
    }
    return -1;
}

// Appends line to the log in folder, first moving a log that the line would take past its bound
// to the one older copy.
void appendLine(const QString& folder, const QByteArray& line, const QString& refusalKey)
{
    const int dirFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return;
    bool created = false;
    int fd = openLog(dirFd, created);
    if (fd >= 0 && !created) {
        struct stat st {};
        if (::fstat(fd, &st) == 0 && st.st_size + line.size() > maxLogBytes) {
            ::close(fd);
            // The rename replaces whatever has the older copy's name, a link included, by name.
            if (::renameat(dirFd, logName, dirFd, olderLogName) != 0)
                ::unlinkat(dirFd, logName, 0); // never without bound
            fd = openLog(dirFd, created);
        }
    }
    ::close(dirFd);
    if (fd < 0)
        return;
    // A new log remembers no refusal of the one before.
    if (created)
        recentRefusals().clear();
    if (refusalKey.isEmpty() || !repeatedRefusal(refusalKey)) {
        // A file made before, or by another program, is closed to others at its next line.
        struct stat st {};
        if (::fstat(fd, &st) == 0 && (st.st_mode & 077) != 0)
            ::fchmod(fd, 0600);
        platform::writeAll(fd, line);
    }
    ::close(fd);
}

} // namespace

QString logFilePath()
{
    const QString folder = modUsefulFunctions::getProgramFolder();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + QLatin1String(logName);
}

void writeLog(const QString& text, bool allowed, const QString& reason, bool /*adult*/, bool status)
{
    bool write;
    if (status && (prefIs(prefKeys::chkLogGood, "True") || prefIs(prefKeys::chkLogBad, "True")))
        write = true;
    else if (allowed)
        write = !prefIs(prefKeys::chkLogGood, "False");
    else
        write = !prefIs(prefKeys::chkLogBad, "False");
    if (!write)
        return;

    QString kind;
    if (status)
        kind = QStringLiteral("Status");
    else if (allowed)
        kind = QStringLiteral("Allowed");
    else
        kind = QStringLiteral("Blocked - ") + oneField(reason);

    const QString folder = modUsefulFunctions::getProgramFolder();
    if (folder.isEmpty())
        return;
    const QString field = oneField(capped(text));
    const QString line = modUsefulFunctions::sqlDateTime(modUsefulFunctions::Now()) + QLatin1Char('\t') + kind
        + QLatin1Char('\t') + field + QLatin1Char('\n');
    appendLine(folder, line.toUtf8(), status || allowed ? QString() : kind + QLatin1Char('\t') + field);
}

} // namespace modKidBrowser
