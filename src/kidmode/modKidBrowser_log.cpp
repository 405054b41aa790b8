// The browsing log "log.txt": one line per admitted or refused page and per Kid Mode event.
#include "kidmode/modKidBrowser.h"

#include "kidmode/KidSession.h"

#include "foundation/PrefKeys.h"
#include "foundation/modUsefulFunctions.h"
#include "foundation/modVaultmere.h"
#include "localization/modLanguages.h"
#include "platform/WriteAtomic.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace modKidBrowser {

namespace {

// A page can ask for addresses of any length, as often as it likes: the log stays bounded.
constexpr qsizetype maxTextChars = 2000;
constexpr qint64 maxLogBytes = qint64(10) * 1024 * 1024;
// The last part of the log before its bound is kept for allowed pages and status lines: refusals
// that fill the log to the brim would have the next ordinary line move it to the older copy.
constexpr qint64 keptForOtherLines = qint64(256) * 1024;
constexpr qint64 repeatWindowMs = 1000;
constexpr const char* logName = "log.txt";
constexpr const char* olderLogName = "log.txt.1";

// A log switch: the stay's copy during Kid Mode, else the store as it is now.
bool prefIs(QLatin1StringView name, const char* value)
{
    QString current;
    if (bKidsMode)
        current = name == prefKeys::chkLogGood ? stay.logGood : stay.logBad;
    else // outside a stay an unread switch costs at most one line of the parent's own browsing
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
    if (logClockMs)
        return logClockMs();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The refusals written to the current log file within the last second, by kind and address.
QHash<QString, qint64>& recentRefusals()
{
    static QHash<QString, qint64> recent;
    return recent;
}

// Whether this refusal was already logged (written or counted) to the current log within the
// last second; when not, it counts as logged now.
bool repeatedRefusal(const QString& key)
{
    QHash<QString, qint64>& recent = recentRefusals();
    const qint64 now = steadyMs();
    recent.removeIf([now](const auto& entry) { return now - entry.value() >= repeatWindowMs; });
    if (recent.contains(key))
        return true;
    if (recent.size() >= 1024)
        recent.clear(); // many different refusals at once: the refusal budget bounds their lines
    recent.insert(key, now);
    return false;
}

// Opens the log in the folder for appending. The name is never followed: a symbolic link, or a
// second name of another file, at log.txt is replaced by a file of the log's own.
int openLog(int dirFd)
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
            if (st.st_nlink <= 1)
                return fd;
            ::close(fd);
        } else if (errno == ENOENT) {
            // The child's browsing is the family's business alone, like the preference store.
            fd = ::openat(dirFd, logName, O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd >= 0)
                return fd;
            if (errno != EEXIST)
                return -1;
            continue;
        } else if (errno != ELOOP) {
            return -1;
        }
        // A link: only the name goes, never what it points to. A log another copy has put there
        // meanwhile is no link, and stays.
        struct stat st {};
        if (::fstatat(dirFd, logName, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) && st.st_nlink <= 1)
            continue;
        if (::unlinkat(dirFd, logName, 0) != 0 && errno != ENOENT)
            return -1;
    }
    return -1;
}

// Whether log.txt in the folder still names the open file fd.
bool stillTheLog(int dirFd, int fd)
{
    struct stat open {};
    struct stat named {};
    return ::fstat(fd, &open) == 0 && ::fstatat(dirFd, logName, &named, AT_SYMLINK_NOFOLLOW) == 0
        && open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// How long one line may hold the window for the lock another copy (or another program) has.
// After a wait that ran out, the next lines within a second wait only briefly: a holder that
// keeps the lock costs the window little more than one such wait a second.
constexpr qint64 lockWaitMs = 40;
constexpr qint64 shortWaitMs = 5;
constexpr qint64 shortWaitsAfterBusyMs = 1000;
// The parent's Clear Log waits a little longer before it says that the log is in use.
constexpr qint64 deleteWaitMs = 250;

qint64 realMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

qint64& busyUntil()
{
    static qint64 until = 0;
    return until;
}

// The latest moment a call begun now may wait for the lock until.
qint64 lockDeadline(qint64 waitMs)
{
    const qint64 now = realMs();
    return now + (now < busyUntil() ? std::min(waitMs, shortWaitMs) : waitMs);
}

enum class Locked { Yes, Busy, No };

// Takes the lock on the open log fd that the copies of the program share, trying until deadline.
// A file system without locks still gets its lines: Yes then too.
Locked lockLog(int fd, qint64 deadline)
{
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            busyUntil() = 0;
            return Locked::Yes;
        }
        if (errno == EINTR)
            continue;
        if (errno == ENOLCK || errno == EINVAL || errno == EOPNOTSUPP)
            return Locked::Yes;
        if (errno != EWOULDBLOCK)
            return Locked::No;
        const qint64 now = realMs();
        if (now >= deadline) {
            busyUntil() = now + shortWaitsAfterBusyMs;
            return Locked::Busy;
        }
        const struct timespec pause {0, long(std::min<qint64>(2, deadline - now)) * 1'000'000L};
        ::nanosleep(&pause, nullptr);
    }
}

// The log, open for appending and locked against the other copies of the program: every line and
// every move to the older copy happens under this lock. -1 when it cannot be had by deadline.
int lockedLog(int dirFd, qint64 deadline)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = openLog(dirFd);
        if (fd < 0)
            return -1;
        // Another copy may have moved the log to the older copy while this one waited.
        const Locked locked = lockLog(fd, deadline);
        if (locked == Locked::Yes && stillTheLog(dirFd, fd))
            return fd;
        ::close(fd);
        if (locked != Locked::Yes)
            return -1;
    }
    return -1;
}

// Whole lines that go into the log together: a refusal, or lines of any other kind.
struct Lines {
    QByteArray bytes;
    bool refusal = false;
    bool leftOut = false; // a refusal that did not fit, set by appendLines
};

// Appends the pieces to the log in the folder, first moving a log that they would take past its
// bound to the one older copy. Refusals never make the log move nor take the room kept for other
// lines: those that do not fit are left out (and marked so). A write that falls short (a full
// disk) is cut back, so that the log holds whole lines only: then nothing was appended (false).
bool appendLines(int dirFd, std::vector<Lines>& pieces, qint64 deadline)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int fd = lockedLog(dirFd, deadline);
        if (fd < 0)
            return false;
        struct stat st {};
        if (::fstat(fd, &st) != 0) {
            ::close(fd);
            return false;
        }
        // Each refusal has to end before the kept room, with everything written before it.
        qint64 end = st.st_size;
        qint64 othersEnd = st.st_size;
        for (Lines& p : pieces) {
            p.leftOut = p.refusal && end + p.bytes.size() > maxLogBytes - keptForOtherLines;
            if (!p.leftOut)
                end += p.bytes.size();
            if (!p.refusal)
                othersEnd += p.bytes.size();
        }
        if (st.st_size > 0 && end > maxLogBytes) {
            if (othersEnd <= maxLogBytes) {
                // Only the refusals would move it.
                for (Lines& p : pieces)
                    p.leftOut = p.leftOut || p.refusal;
            } else {
                // Under the lock log.txt is still the file just measured: no other copy's new log
                // is ever moved. The rename replaces whatever has the older copy's name, a link
                // included, by name.
                if (::renameat(dirFd, logName, dirFd, olderLogName) != 0)
                    ::unlinkat(dirFd, logName, 0); // never without bound
                ::close(fd);
                continue;
            }
        }
        QByteArray bytes;
        for (const Lines& p : pieces) {
            if (!p.leftOut)
                bytes += p.bytes;
        }
        if (bytes.isEmpty()) {
            ::close(fd);
            return true;
        }
        // A file made before, or by another program, is closed to others at its next line.
        if ((st.st_mode & 077) != 0)
            ::fchmod(fd, 0600);
        // Every copy appends under the lock: the log ended at st_size when this write began.
        const bool whole = platform::writeAll(fd, bytes);
        if (!whole) {
            while (::ftruncate(fd, st.st_size) != 0 && errno == EINTR) {
            }
        }
        ::close(fd);
        return whole;
    }
    return false;
}

// The refusals of one period (a stay in Kid Mode, or the time between stays) share a budget in
// bytes and a number per second, and never move the log to the older copy, so that a page
// refusing without end can never rotate out the log the parent had before. Refusals past either,
// or that do not fit in the log, are only counted; the count is written as one line before the
// next line that fits, and at the latest with the next status line (the stay's end). Allowed
// pages and status lines are always written and spend none of it.
constexpr qint64 refusalBudget = qint64(1) * 1024 * 1024;
constexpr int refusalsPerSecond = 10;

struct RefusalLimit {
    bool inStay = false;
    qint64 spent = 0;
    qint64 secondStart = 0;
    int inSecond = 0;
    qint64 counted = 0; // kept across periods until written
};

RefusalLimit& refusalLimit()
{
    static RefusalLimit limit;
    return limit;
}

void renewBudget()
{
    RefusalLimit& limit = refusalLimit();
    limit.spent = 0;
    limit.inSecond = 0;
}

QByteArray stamped(const QString& kind, const QString& text)
{
    return (modUsefulFunctions::sqlDateTime(modUsefulFunctions::Now()) + QLatin1Char('\t') + kind + QLatin1Char('\t')
            + text + QLatin1Char('\n'))
        .toUtf8();
}

QByteArray countedLine(qint64 n)
{
    return stamped(QStringLiteral("Status"),
                   oneField(modLanguages::getCaption(QStringLiteral("MSG_MOREREFUSALS"))) + QStringLiteral(": ")
                       + QString::number(n));
}

// A count of refusals that went into the bytes to append, to be taken back when they could not
// be written.
struct CountTaken {
    qint64 refusals = 0;
    qint64 bytes = 0;
};

// What to append for this call: line (empty when the switches keep it out), with the count of
// refusals held back before it when due. refusalKey is empty for all but refusals; logSize is
// the log's size now; refusalBytes tells how many bytes at the end are a refusal; taken, the count
// put in.
QByteArray toAppend(const QByteArray& line, const QString& refusalKey, bool status, qint64 logSize,
                    qsizetype& refusalBytes, CountTaken& taken)
{
    refusalBytes = 0;
    taken = {};
    RefusalLimit& limit = refusalLimit();
    QByteArray out;
    auto writeCount = [&](bool always) {
        if (limit.counted == 0)
            return;
        const QByteArray count = countedLine(limit.counted);
        if (!always && limit.spent + count.size() > refusalBudget)
            return;
        out += count;
        limit.spent += count.size();
        taken.refusals += limit.counted;
        taken.bytes += count.size();
        limit.counted = 0;
    };
    if (bKidsMode != limit.inStay) {
        writeCount(true);
        renewBudget();
        limit.inStay = bKidsMode;
    }
    if (status)
        writeCount(true);
    if (line.isEmpty())
        return out;
    if (refusalKey.isEmpty()) {
        writeCount(false);
        return out + line;
    }
    if (repeatedRefusal(refusalKey))
        return out;
    const qint64 now = steadyMs();
    if (now < limit.secondStart || now - limit.secondStart >= 1000 || limit.inSecond == 0) {
        limit.secondStart = now;
        limit.inSecond = 0;
    }
    const qint64 countBytes = limit.counted > 0 ? countedLine(limit.counted).size() : 0;
    if (limit.inSecond >= refusalsPerSecond || limit.spent + countBytes + line.size() > refusalBudget
        || logSize + countBytes + line.size() > maxLogBytes - keptForOtherLines) {
        ++limit.counted;
        return out;
    }
    writeCount(false);
    limit.spent += line.size();
    ++limit.inSecond;
    refusalBytes = line.size();
    return out + line;
}

// A refusal that did not fit in the log is counted in place of written.
void countInstead(qsizetype refusalBytes)
{
    RefusalLimit& limit = refusalLimit();
    limit.spent -= refusalBytes;
    --limit.inSecond;
    ++limit.counted;
}

// Lines that could not be written yet (the log held by another program, a full or read-only
// folder), oldest first, refusals among them: they go before the next line that can be written,
// and a retry on the window's thread writes them soon after the log takes lines again. Past the
// bound, a refusal is counted like one past its limits; other lines are counted, and that count
// goes after them.
constexpr qsizetype maxWaitingBytes = 256 * 1024;

struct Waiting {
    QString folder; // the log they are for
    std::vector<Lines> lines;
    qsizetype bytes = 0;
    qint64 lost = 0;
    bool ofStay = false; // lines of a stay among them, of which the parent has not been told
};

Waiting& waiting()
{
    static Waiting w;
    return w;
}

bool nothingWaits(const Waiting& w)
{
    return w.lines.empty() && w.lost == 0;
}

QByteArray lostLine(qint64 n)
{
    return stamped(QStringLiteral("Status"),
                   oneField(modLanguages::getCaption(QStringLiteral("MSG_LOGLINESLOST"))) + QStringLiteral(": ")
                       + QString::number(n));
}

// What is waiting, as it is to be written.
std::vector<Lines> waitingLines()
{
    const Waiting& w = waiting();
    std::vector<Lines> out = w.lines;
    if (w.lost > 0)
        out.push_back({lostLine(w.lost), false, false});
    return out;
}

// The first n pieces, what waited, were written: the refusals among them left out are counted.
void waitingWritten(const std::vector<Lines>& pieces, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        if (pieces[i].leftOut)
            ++refusalLimit().counted;
    }
    Waiting& w = waiting();
    w.lines.clear();
    w.bytes = 0;
    w.lost = 0;
    w.ofStay = false;
}

// The retry of waiting lines. A try never waits for the lock; tries come further apart while
// the log stays unwritable, from a quarter of a second to two seconds.
constexpr int firstRetryMs = 250;
constexpr int lastRetryMs = 2000;
// When the program quits, lines that wait get this long at most.
constexpr qint64 quitWaitMs = 1000;

struct Retry {
    QPointer<QTimer> timer;
    int intervalMs = firstRetryMs;
};

Retry& retry()
{
    static Retry r;
    return r;
}

// Writes what waits for the data folder's log, trying for the lock until deadline. True when
// nothing waits any more.
bool writeWaiting(qint64 deadline)
{
    Waiting& w = waiting();
    const QString folder = modUsefulFunctions::getProgramFolder();
    if (w.folder != folder) {
        // Lines of a data folder no longer in use have no log to go to.
        w = Waiting{};
        w.folder = folder;
    }
    if (nothingWaits(w))
        return true;
    if (folder.isEmpty())
        return false;
    const int dirFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return false;
    std::vector<Lines> pieces = waitingLines();
    const bool written = appendLines(dirFd, pieces, deadline);
    ::close(dirFd);
    if (written)
        waitingWritten(pieces, pieces.size());
    return written;
}

void retryWaiting()
{
    Retry& r = retry();
    if (writeWaiting(realMs()) || !r.timer)
        return;
    r.intervalMs = std::min(r.intervalMs * 2, lastRetryMs);
    r.timer->start(r.intervalMs);
}

// The last try, when the program quits: what waits is written with the count of the refusals
// held back, so that none of them goes without a trace.
void writeWaitingAtQuit()
{
    // A count may be all that is left: the retry wrote the lines, and no line came to carry it.
    if (nothingWaits(waiting()) && refusalLimit().counted == 0)
        return;
    const qint64 deadline = realMs() + quitWaitMs;
    if (!writeWaiting(deadline) || refusalLimit().counted == 0)
        return;
    const QString folder = modUsefulFunctions::getProgramFolder();
    const int dirFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return;
    std::vector<Lines> count{{countedLine(refusalLimit().counted), false, false}};
    if (appendLines(dirFd, count, deadline))
        refusalLimit().counted = 0;
    ::close(dirFd);
}

// Lines wait: a retry is due, and a last try when the program quits. Only on the thread of the
// windows, whose event loop runs the retries.
void retryLater()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return;
    Retry& r = retry();
    if (!r.timer) {
        r.timer = new QTimer(app);
        r.timer->setSingleShot(true);
        QObject::connect(r.timer, &QTimer::timeout, r.timer, retryWaiting);
        QObject::connect(app, &QCoreApplication::aboutToQuit, r.timer, writeWaitingAtQuit);
    }
    if (!r.timer->isActive()) {
        r.intervalMs = firstRetryMs;
        r.timer->start(r.intervalMs);
    }
}

// The pieces wait, as far as the bound lets them.
void keepWaiting(const std::vector<Lines>& pieces)
{
    Waiting& w = waiting();
    w.ofStay = w.ofStay || bKidsMode;
    for (const Lines& p : pieces) {
        if (w.lost == 0 && w.bytes + p.bytes.size() <= maxWaitingBytes) {
            w.lines.push_back({p.bytes, p.refusal, false});
            w.bytes += p.bytes.size();
        } else {
            w.lost += p.bytes.count('\n');
        }
    }
    retryLater();
}

} // namespace

void logStayBegins()
{
    renewBudget();
    refusalLimit().inStay = true;
}

LogDeletion deleteLog()
{
    const QString folder = modUsefulFunctions::getProgramFolder();
    if (folder.isEmpty())
        return LogDeletion::Failed;
    const int dirFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return LogDeletion::Failed;
    // Under the log's lock, so that no copy is moving the log to the older copy meanwhile. Another
    // copy holds it for a line at a time; a holder that keeps it is answered, not waited for.
    const qint64 deadline = realMs() + deleteWaitMs;
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = ::openat(dirFd, logName, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            break;
        const Locked locked = lockLog(fd, deadline);
        if (locked == Locked::Busy) {
            ::close(fd);
            ::close(dirFd);
            return LogDeletion::InUse;
        }
        if (locked == Locked::Yes && stillTheLog(dirFd, fd)) {
            const bool gone = ::unlinkat(dirFd, logName, 0) == 0 || errno == ENOENT;
            ::unlinkat(dirFd, olderLogName, 0);
            ::close(fd);
            ::close(dirFd);
            return gone ? LogDeletion::Deleted : LogDeletion::Failed;
        }
        ::close(fd);
    }
    // No log file of its own there: a link or a pipe loses its name only; a folder stays.
    const bool gone = ::unlinkat(dirFd, logName, 0) == 0 || errno == ENOENT;
    ::unlinkat(dirFd, olderLogName, 0);
    ::close(dirFd);
    return gone ? LogDeletion::Deleted : LogDeletion::Failed;
}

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
    const QString folder = modUsefulFunctions::getProgramFolder();
    Waiting& w = waiting();
    if (w.folder != folder) {
        w = Waiting{};
        w.folder = folder;
    }
    // Nothing to write, no count of refusals held back and no line waiting: the file is not touched.
    if (!write && refusalLimit().counted == 0 && nothingWaits(w))
        return;

    QByteArray line;
    QString refusalKey;
    if (write) {
        QString kind;
        if (status)
            kind = QStringLiteral("Status");
        else if (allowed)
            kind = QStringLiteral("Allowed");
        else
            kind = QStringLiteral("Blocked - ") + oneField(reason);
        const QString field = oneField(capped(text));
        line = stamped(kind, field);
        if (!status && !allowed)
            refusalKey = kind + QLatin1Char('\t') + field;
    }
    const int dirFd =
        folder.isEmpty() ? -1 : ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A log begun afresh (the parent deleted it) remembers no refusal of the one before, and has
    // nothing of before to keep: its refusals start a new budget.
    struct stat st {};
    if (dirFd < 0 || ::fstatat(dirFd, logName, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        st.st_size = 0;
        if (dirFd >= 0 && errno == ENOENT) {
            recentRefusals().clear();
            renewBudget();
        }
    }
    qsizetype refusalBytes = 0;
    CountTaken taken;
    // A refusal is planned for the log as it will be once what waits has gone before it.
    const QByteArray bytes = toAppend(line, refusalKey, status, st.st_size + w.bytes, refusalBytes, taken);
    std::vector<Lines> pieces = waitingLines();
    const size_t waited = pieces.size();
    if (bytes.size() > refusalBytes)
        pieces.push_back({bytes.left(bytes.size() - refusalBytes), false, false});
    if (refusalBytes > 0)
        pieces.push_back({bytes.right(refusalBytes), true, false});
    if (pieces.empty()) {
        if (dirFd >= 0)
            ::close(dirFd);
        return;
    }
    const bool written = dirFd >= 0 && appendLines(dirFd, pieces, lockDeadline(lockWaitMs));
    if (dirFd >= 0)
        ::close(dirFd);
    if (written) {
        waitingWritten(pieces, waited);
        if (refusalBytes > 0 && pieces.back().leftOut)
            countInstead(refusalBytes);
        return;
    }
    // Nothing written: the new lines wait after the others. Past the bound, the count of refusals
    // that went before them stays a count (never one lost line), and a refusal is counted too.
    if ((taken.refusals > 0 || refusalBytes > 0) && (w.lost > 0 || w.bytes + bytes.size() > maxWaitingBytes)) {
        RefusalLimit& limit = refusalLimit();
        limit.counted += taken.refusals;
        limit.spent -= taken.bytes;
        const QByteArray rest = bytes.mid(taken.bytes);
        if (refusalBytes > 0)
            countInstead(refusalBytes);
        else if (!rest.isEmpty())
            keepWaiting({{rest, false, false}});
        return;
    }
    keepWaiting({pieces.begin() + qsizetype(waited), pieces.end()});
}

bool logLinesWaiting()
{
    const Waiting& w = waiting();
    return w.folder == modUsefulFunctions::getProgramFolder() && !nothingWaits(w);
}

bool stayLogLinesWaiting()
{
    return logLinesWaiting() && waiting().ofStay;
}

void stayLogLinesTold()
{
    waiting().ofStay = false;
}

} // namespace modKidBrowser
