// The browsing log and the in-app history.
#include "engine_Fixture.h"

#include "kidmode/KidSession.h"
#include "support/EngineWait.h"
#include "support/FileLockHolder.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <functional>
#include <map>
#include <thread>

#include <csignal>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace modKidBrowser;

class LogTest : public EngineTest {
protected:
    QStringList lines() const
    {
        QFile f(dataFolder() + QStringLiteral("/log.txt"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList l = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        if (!l.isEmpty() && l.last().isEmpty())
            l.removeLast();
        return l;
    }
    // A stay with both log switches on, its time read from clock.
    static void beginLoggedStay(qint64& clock)
    {
        logClockMs = [&clock] { return clock; };
        stay.logGood = QStringLiteral("True");
        stay.logBad = QStringLiteral("True");
        bKidsMode = true;
        logStayBegins();
    }
    // Permission bits of the file at path itself, never of a link's target.
    static mode_t modeOf(const QString& path)
    {
        struct stat st {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
    }
};

TEST_F(LogTest, SwitchMatrix)
{
    struct Case { const char* good; const char* bad; bool status, allowed, blocked; };
    const Case cases[] = {
        {nullptr, nullptr, false, false, false},      // defaults "False", "False"
        {"False", "False", false, false, false},
        {"True", "False", true, true, false},
        {"False", "True", true, false, true},
        {"True", "True", true, true, true},
        {"TRUE", "false", true, true, false},
        {"", "False", true, true, false},             // any other text suppresses nothing
        {"False", "yes", false, false, true},       // status needs a "True"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.good ? c.good : "-") + "/" + (c.bad ? c.bad : "-"));
        QFile::remove(dataFolder() + QStringLiteral("/log.txt"));
        if (c.good) {
            setPref(QStringLiteral("chkLogGood"), QLatin1String(c.good));
            setPref(QStringLiteral("chkLogBad"), QLatin1String(c.bad));
        }
        writeLog(QStringLiteral("Started"), true, QString(), false, true);
        writeLog(QStringLiteral("http://a.example.com/"), true, QString(), false, false);
        writeLog(QStringLiteral("http://b.example.com/"), false, QStringLiteral("Page Change"), false, false);
        QStringList want;
        if (c.status)
            want << QStringLiteral("Status\tStarted");
        if (c.allowed)
            want << QStringLiteral("Allowed\thttp://a.example.com/");
        if (c.blocked)
            want << QStringLiteral("Blocked - Page Change\thttp://b.example.com/");
        QStringList got;
        for (const QString& l : lines())
            got << l.section(QLatin1Char('\t'), 1);
        EXPECT_EQ(got, want);
        if (want.isEmpty())
            EXPECT_FALSE(QFileInfo::exists(dataFolder() + QStringLiteral("/log.txt")));
    }
}

TEST_F(LogTest, LineFormatAndForgery)
{
    setPref(QStringLiteral("chkLogGood"), QStringLiteral("True"));
    setPref(QStringLiteral("chkLogBad"), QStringLiteral("True"));
    writeLog(QStringLiteral("http://x.example.com/"), false, QString(), false, false);
    writeLog(QStringLiteral("http://y.example.com/a\n2020-01-01 00:00:00\tAllowed\thttp://forged/\r"), false,
             QStringLiteral("Sub\tDomain\n"), false, false);
    const QStringList l = lines();
    ASSERT_EQ(l.size(), 2);
    static const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\t"));
    for (const QString& line : l) {
        EXPECT_TRUE(stamp.match(line).hasMatch()) << line.toStdString();
        EXPECT_EQ(line.count(QLatin1Char('\t')), 2) << line.toStdString();
    }
    EXPECT_TRUE(l[0].endsWith(QStringLiteral("\tBlocked - \thttp://x.example.com/")));
    EXPECT_TRUE(l[1].contains(QStringLiteral("Blocked - Sub Domain \thttp://y.example.com/a 2020-01-01 00:00:00 Allowed http://forged/ ")))
        << l[1].toStdString();
}

TEST_F(LogTest, AppendsToAnExistingLog)
{
    writeDataFile(QStringLiteral("log.txt"), "earlier line\n");
    setPref(QStringLiteral("chkLogGood"), QStringLiteral("True"));
    writeLog(QStringLiteral("http://a.example.com/"), true, QString(), false, false);
    writeLog(QStringLiteral("http://b.example.com/"), true, QString(), false, false);
    const QStringList l = lines();
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(l[0], QStringLiteral("earlier line"));
    EXPECT_TRUE(l[2].endsWith(QStringLiteral("\tAllowed\thttp://b.example.com/")));
}

TEST_F(LogTest, OnlyItsOwnerCanReadIt)
{
    constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    constexpr QFileDevice::Permissions anyOwner = ownerOnly | QFileDevice::ExeOwner | QFileDevice::ReadGroup
        | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
        | QFileDevice::ExeOther;
    const QString path = dataFolder() + QStringLiteral("/log.txt");
    setPref(QStringLiteral("chkLogGood"), QStringLiteral("True"));
    // Created by its first line, whatever the process's umask lets through.
    const mode_t old = ::umask(0);
    writeLog(QStringLiteral("http://a.example.com/"), true, QString(), false, false);
    ::umask(old);
    EXPECT_EQ(QFile::permissions(path) & anyOwner, ownerOnly);
    // One left readable by everyone is closed at its next line, and keeps its lines.
    ASSERT_TRUE(QFile::setPermissions(path, ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    writeLog(QStringLiteral("http://b.example.com/"), true, QString(), false, false);
    EXPECT_EQ(QFile::permissions(path) & anyOwner, ownerOnly);
    EXPECT_EQ(lines().size(), 2);
}

TEST_F(LogTest, AnAddressIsCutAfterTwoThousandCharacters)
{
    setPref(QStringLiteral("chkLogGood"), QStringLiteral("True"));
    setPref(QStringLiteral("chkLogBad"), QStringLiteral("True"));
    const QString head = QStringLiteral("http://frames.example.com/?q=");
    const QString huge = head + QString(200000 - head.size(), QLatin1Char('x'));
    const QString exact = head + QString(2000 - head.size(), QLatin1Char('y'));
    // A character outside the basic plane straddling the cut is not split in half.
    const QString straddling = head + QString(1999 - head.size(), QLatin1Char('z')) + QStringLiteral("\U0001F600") + QStringLiteral("tail");
    writeLog(huge, false, QStringLiteral("Not Listed"), false, false);
    writeLog(huge, true, QString(), false, false);
    writeLog(exact, true, QString(), false, false);
    writeLog(straddling, true, QString(), false, false);
    const QStringList l = lines();
    ASSERT_EQ(l.size(), 4);
    for (const QString& line : l)
        EXPECT_LE(line.size(), 2100);
    EXPECT_EQ(l[0].section(QLatin1Char('\t'), 2), huge.left(2000) + QStringLiteral("..."));
    EXPECT_EQ(l[1].section(QLatin1Char('\t'), 2), huge.left(2000) + QStringLiteral("..."));
    EXPECT_EQ(l[2].section(QLatin1Char('\t'), 2), exact);
    EXPECT_EQ(l[3].section(QLatin1Char('\t'), 2), straddling.left(1999) + QStringLiteral("..."));
}

TEST_F(LogTest, TheSameRefusalWithinASecondIsWrittenOnce)
{
    setPref(QStringLiteral("chkLogGood"), QStringLiteral("True"));
    setPref(QStringLiteral("chkLogBad"), QStringLiteral("True"));
    const QString a = QStringLiteral("http://a.example.com/frame");
    const QString b = QStringLiteral("http://b.example.com/frame");
    for (int i = 0; i < 100; ++i) {
        writeLog(a, false, QStringLiteral("Not Listed"), false, false);
        writeLog(b, false, QStringLiteral("Not Listed"), false, false);   // interleaved: each its own
        writeLog(a, false, QStringLiteral("Page Change"), false, false);  // another reason: another refusal
    }
    for (int i = 0; i < 3; ++i)
        writeLog(QStringLiteral("http://a.example.com/"), true, QString(), false, false);
    QStringList got;
    for (const QString& line : lines())
        got << line.section(QLatin1Char('\t'), 1);
    EXPECT_EQ(got, QStringList({"Blocked - Not Listed\thttp://a.example.com/frame",
                                "Blocked - Not Listed\thttp://b.example.com/frame",
                                "Blocked - Page Change\thttp://a.example.com/frame",
                                "Allowed\thttp://a.example.com/", "Allowed\thttp://a.example.com/",
                                "Allowed\thttp://a.example.com/"}));

    // A log begun afresh (deleted by the parent) takes the next refusal at once.
    ASSERT_TRUE(QFile::remove(dataFolder() + QStringLiteral("/log.txt")));
    writeLog(a, false, QStringLiteral("Not Listed"), false, false);
    EXPECT_EQ(lines().size(), 1);
    // A second later the same refusal is written again.
    QThread::msleep(1050);
    writeLog(a, false, QStringLiteral("Not Listed"), false, false);
    writeLog(a, false, QStringLiteral("Not Listed"), false, false);
    EXPECT_EQ(lines().size(), 2);
}

TEST_F(LogTest, PastTenMebibytesTheLogMovesToOneOlderCopy)
{
    constexpr qint64 bound = qint64(10) * 1024 * 1024;
    const QString log = dataFolder() + QStringLiteral("/log.txt");
    const QString older = log + QStringLiteral(".1");
    const QString precious = writeDataFile(QStringLiteral("elsewhere/precious.txt"), "the user's own file");
    setPref(QStringLiteral("chkLogGood"), QStringLiteral("True"));
    const QByteArray full(bound, 'o');

    // Below the bound the line is appended.
    writeDataFile(QStringLiteral("log.txt"), full.left(bound - 4096));
    writeLog(QStringLiteral("http://a.example.com/"), true, QString(), false, false);
    EXPECT_GT(QFileInfo(log).size(), bound - 4096);
    EXPECT_FALSE(QFileInfo::exists(older));

    // Past it the log becomes log.txt.1, replacing an older copy, and a link planted there is
    // replaced by name, never written through.
    writeDataFile(QStringLiteral("log.txt"), full);
    ASSERT_TRUE(QFile::link(precious, older));
    writeLog(QStringLiteral("http://b.example.com/"), true, QString(), false, false);
    EXPECT_FALSE(QFileInfo(older).isSymLink());
    EXPECT_EQ(QFileInfo(older).size(), bound);
    QFile p(precious);
    ASSERT_TRUE(p.open(QIODevice::ReadOnly));
    EXPECT_EQ(p.readAll(), QByteArray("the user's own file"));
    QStringList l = lines();
    ASSERT_EQ(l.size(), 1);
    EXPECT_TRUE(l[0].endsWith(QStringLiteral("\tAllowed\thttp://b.example.com/")));
    EXPECT_EQ(modeOf(log), mode_t(0600));

    // The next line joins the new log; a second rotation replaces the older copy.
    writeLog(QStringLiteral("http://c.example.com/"), true, QString(), false, false);
    EXPECT_EQ(lines().size(), 2);
    writeDataFile(QStringLiteral("log.txt"), full + "again\n");
    writeLog(QStringLiteral("http://d.example.com/"), true, QString(), false, false);
    EXPECT_EQ(QFileInfo(older).size(), bound + 6);
    EXPECT_EQ(lines().size(), 1);
}

TEST_F(LogTest, ALinkAtTheLogIsReplacedNeverWrittenThrough)
{
    const QString log = dataFolder() + QStringLiteral("/log.txt");
    const QString precious = writeDataFile(QStringLiteral("elsewhere/precious.txt"), "the user's own file\n");
    const QString missing = dataFolder() + QStringLiteral("/elsewhere/not-there.txt");
    ASSERT_EQ(::chmod(QFile::encodeName(precious).constData(), 0644), 0);
    setPref(QStringLiteral("chkLogGood"), QStringLiteral("True"));
    struct Row {
        const char* planted;
        std::function<bool()> plant;
    } rows[] = {
        {"symbolic link to a file", [&] { return QFile::link(precious, log); }},
        {"symbolic link to a file not there yet", [&] { return QFile::link(missing, log); }},
        {"hard link to a file", [&] { return ::link(QFile::encodeName(precious), QFile::encodeName(log)) == 0; }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.planted);
        QFile::remove(log);
        ASSERT_TRUE(r.plant());
        writeLog(QStringLiteral("http://a.example.com/"), true, QString(), false, false);
        EXPECT_FALSE(QFileInfo(log).isSymLink());
        EXPECT_EQ(lines().size(), 1);
        EXPECT_EQ(modeOf(log), mode_t(0600));
        QFile p(precious);
        ASSERT_TRUE(p.open(QIODevice::ReadOnly));
        EXPECT_EQ(p.readAll(), QByteArray("the user's own file\n"));
        EXPECT_EQ(modeOf(precious), mode_t(0644));
        EXPECT_FALSE(QFileInfo::exists(missing));
    }
}

// The text of a log line after its time stamp ("kind<TAB>text"), for every line of the bytes.
static QStringList linesOf(const QByteArray& bytes)
{
    QStringList l = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    if (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}

static QByteArray readAllOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A stay during which the listed page and four pop-ups each ask for 20 frames per 100 ms, every
// one a different unlisted address of about 2,000 characters, for 28 seconds.
TEST_F(LogTest, ARefusalFloodCannotPushOutTheLogOfBeforeTheStay)
{
    constexpr qint64 bound = qint64(10) * 1024 * 1024;
    const QString log = dataFolder() + QStringLiteral("/log.txt");
    const QString older = log + QStringLiteral(".1");
    QByteArray earlier;
    for (int n = 0; earlier.size() < 10'000'000; ++n)
        earlier += "2026-11-01 10:00:00\tAllowed\thttp://earlier.example.com/page" + QByteArray::number(n) + ".html\n";
    writeDataFile(QStringLiteral("log.txt"), earlier);
    const QByteArray oldest = "2026-10-01 10:00:00\tAllowed\thttp://oldest.example.com/\n";
    writeDataFile(QStringLiteral("log.txt.1"), oldest);
    qint64 clock = 5'000'000;
    beginLoggedStay(clock);
    writeLog(QStringLiteral("Started browsing"), true, QString(), false, true);

    const QString pad(2100, QLatin1Char('q'));
    const QString reason = QStringLiteral("Not in Allowed List");
    constexpr int ticks = 280;
    int refusals = 0;
    for (int tick = 0; tick < ticks; ++tick, clock += 100) {
        for (int viewer = 0; viewer < 5; ++viewer) {
            for (int frame = 0; frame < 20; ++frame, ++refusals)
                writeLog(QStringLiteral("http://flood%1.example.net/%2/%3?").arg(viewer).arg(tick).arg(frame) + pad,
                         false, reason, false, false);
        }
        if (tick % 10 == 0)
            writeLog(QStringLiteral("http://listed.example.com/page%1.html").arg(tick), true, QString(), false, false);
    }
    writeLog(QStringLiteral("Kid Mode window closed"), true, QString(), false, true);
    bKidsMode = false;

    const QByteArray olderBytes = readAllOf(older);
    const QByteArray logBytes = readAllOf(log);
    EXPECT_LE(olderBytes.size(), bound);
    EXPECT_LE(logBytes.size(), bound);
    // What the log and its older copy held when the stay began is still there, whole, with the
    // stay's first line: refusals never move the log to the older copy.
    EXPECT_EQ(olderBytes, oldest);
    ASSERT_TRUE(logBytes.startsWith(earlier));
    QStringList all;
    for (const QString& line : linesOf(olderBytes + logBytes))
        all << line.section(QLatin1Char('\t'), 1);
    EXPECT_EQ(all.count(QStringLiteral("Status\tStarted browsing")), 1);
    ASSERT_FALSE(all.isEmpty());
    EXPECT_EQ(all.last(), QStringLiteral("Status\tKid Mode window closed"));
    // Every allowed page is written, and every refusal is either written or counted.
    for (int tick = 0; tick < ticks; tick += 10)
        EXPECT_TRUE(all.contains(QStringLiteral("Allowed\thttp://listed.example.com/page%1.html").arg(tick))) << tick;
    const QString counted = QStringLiteral("Status\t") + modLanguages::getCaption(QStringLiteral("MSG_MOREREFUSALS"))
        + QStringLiteral(": ");
    qint64 blocked = 0;
    qint64 counts = 0;
    for (const QString& line : all) {
        if (line.startsWith(QStringLiteral("Blocked - ") + reason + QLatin1Char('\t')))
            ++blocked;
        else if (line.startsWith(counted))
            counts += line.mid(counted.size()).toLongLong();
    }
    EXPECT_GT(blocked, 0);
    EXPECT_EQ(blocked + counts, refusals);
}

// Past ten refusals in a second, or past the stay's budget, refusals are counted: the count comes
// before the next line that fits, and at the latest with the stay's end; the next stay starts anew.
TEST_F(LogTest, RefusalsPastTheLimitsAreCountedIntoOneLine)
{
    qint64 clock = 7'000'000;
    beginLoggedStay(clock);
    const QString reason = QStringLiteral("Not in Allowed List");
    auto refuse = [&](const QString& url) { writeLog(url, false, reason, false, false); };
    auto status = [](const char* text) { writeLog(QLatin1String(text), true, QString(), false, true); };
    const QString counted = QStringLiteral("Status\t") + modLanguages::getCaption(QStringLiteral("MSG_MOREREFUSALS"))
        + QStringLiteral(": ");
    auto refused = [&](int i) { return QStringLiteral("http://x.example.net/%1").arg(i); };
    auto blockedLine = [&](int i) { return QStringLiteral("Blocked - ") + reason + QLatin1Char('\t') + refused(i); };

    status("Started browsing");
    QStringList want{QStringLiteral("Status\tStarted browsing")};
    for (int i = 0; i < 15; ++i)
        refuse(refused(i));
    for (int i = 0; i < 10; ++i)
        want << blockedLine(i);
    writeLog(QStringLiteral("http://listed.example.com/a.html"), true, QString(), false, false);
    want << counted + QStringLiteral("5") << QStringLiteral("Allowed\thttp://listed.example.com/a.html");
    for (int i = 15; i < 30; ++i)
        refuse(refused(i)); // the same second: counted only
    clock += 1000;
    for (int i = 30; i < 46; ++i)
        refuse(refused(i));
    want << counted + QStringLiteral("15");
    for (int i = 30; i < 40; ++i)
        want << blockedLine(i);
    status("Kid Mode window closed");
    want << counted + QStringLiteral("6") << QStringLiteral("Status\tKid Mode window closed");
    QStringList got;
    for (const QString& line : lines())
        got << line.section(QLatin1Char('\t'), 1);
    EXPECT_EQ(got, want);

    // A long flood of long addresses, eleven a second: the stay's refusal lines stop at about a
    // mebibyte, and every refusal is written or counted.
    ASSERT_TRUE(QFile::remove(logFilePath()));
    logStayBegins();
    status("Started browsing");
    const QString pad(2000, QLatin1Char('q'));
    constexpr int seconds = 150;
    for (int s = 0; s < seconds; ++s, clock += 1000) {
        for (int i = 0; i < 11; ++i)
            refuse(QStringLiteral("http://x.example.net/%1/%2?").arg(s).arg(i) + pad);
    }
    status("Kid Mode window closed");
    qint64 blockedBytes = 0;
    qint64 blocked = 0;
    qint64 counts = 0;
    for (const QString& line : lines()) {
        const QString rest = line.section(QLatin1Char('\t'), 1);
        if (rest.startsWith(QStringLiteral("Blocked - "))) {
            blockedBytes += line.toUtf8().size() + 1;
            ++blocked;
        } else if (rest.startsWith(counted)) {
            counts += rest.mid(counted.size()).toLongLong();
        }
    }
    EXPECT_LE(blockedBytes, 1024 * 1024);
    EXPECT_GT(blockedBytes, 900 * 1024);
    EXPECT_EQ(blocked + counts, qint64(seconds) * 11);

    // The next stay, begun straight after, has a budget of its own.
    logStayBegins();
    status("Started browsing");
    refuse(QStringLiteral("http://next.example.net/"));
    ASSERT_FALSE(lines().isEmpty());
    EXPECT_TRUE(lines().last().endsWith(QStringLiteral("\thttp://next.example.net/")));
    bKidsMode = false;
}

// Copies of the program, each its own process, writing at once while the log passes its bound.
TEST_F(LogTest, CopiesWritingAtOnceAcrossTheBoundLoseNoLine)
{
    constexpr qint64 bound = qint64(10) * 1024 * 1024;
    constexpr int copies = 4;
    constexpr int linesEach = 2000;
    constexpr int rounds = 5;
    const QString log = dataFolder() + QStringLiteral("/log.txt");
    const QString older = log + QStringLiteral(".1");
    // The children write with the stay's switches: no preference store is opened after the fork.
    stay.logGood = QStringLiteral("True");
    stay.logBad = QStringLiteral("True");
    bKidsMode = true;
    const QString pad(40, QLatin1Char('p'));
    static const QRegularExpression written(QStringLiteral(
        "^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\tAllowed\thttp://copy(\\d+)\\.example\\.com/line(\\d+)/p{40}$"));
    QThreadPool::globalInstance()->waitForDone();

    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        // The older lines stop a little below the bound: the copies' lines take the log past it.
        QByteArray before;
        for (int n = 0; before.size() < bound - 200'000; ++n)
            before += "2026-11-01 10:00:00\tAllowed\thttp://earlier.example.com/page" + QByteArray::number(n) + ".html\n";
        writeDataFile(QStringLiteral("log.txt"), before);
        writeDataFile(QStringLiteral("log.txt.1"), "the oldest line\n");

        int gate[2];
        ASSERT_EQ(::pipe(gate), 0);
        fflush(nullptr);
        std::vector<pid_t> pids;
        for (int c = 0; c < copies; ++c) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::close(gate[1]);
                char go;
                (void)!::read(gate[0], &go, 1); // every copy starts when the gate closes
                for (int i = 0; i < linesEach; ++i)
                    writeLog(QStringLiteral("http://copy%1.example.com/line%2/").arg(c).arg(i) + pad, true, QString(),
                             false, false);
                ::_exit(0);
            }
            ASSERT_GT(pid, 0);
            pids.push_back(pid);
        }
        ::close(gate[0]);
        ::close(gate[1]);
        for (pid_t pid : pids) {
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }

        const QByteArray olderBytes = readAllOf(older);
        const QByteArray logBytes = readAllOf(log);
        EXPECT_LE(olderBytes.size(), bound);
        EXPECT_LE(logBytes.size(), bound);
        // One move to the older copy, and it is the log that held the older lines.
        ASSERT_TRUE(olderBytes.startsWith(before)) << olderBytes.size() << " bytes in the older copy";
        // Each copy's lines, once each, whole, in the order written.
        std::map<int, int> next;
        int torn = 0;
        for (const QString& line : linesOf(olderBytes.mid(before.size()) + logBytes)) {
            const QRegularExpressionMatch m = written.match(line);
            if (!m.hasMatch()) {
                ++torn;
                continue;
            }
            const int c = m.captured(1).toInt();
            EXPECT_EQ(m.captured(2).toInt(), next[c]) << "copy " << c;
            next[c] = m.captured(2).toInt() + 1;
        }
        EXPECT_EQ(torn, 0);
        for (int c = 0; c < copies; ++c)
            EXPECT_EQ(next[c], linesEach) << "copy " << c;
    }
    bKidsMode = false;
}

// A lock held by another program never holds the window: every line returns at once, and the
// lines logged meanwhile follow, in order and with the count of refusals, once it lets go.
TEST_F(LogTest, ALogHeldByAnotherProgramNeverHoldsTheWindow)
{
    qint64 clock = 9'000'000;
    beginLoggedStay(clock);
    const QString reason = QStringLiteral("Not in Allowed List");
    writeLog(QStringLiteral("Started browsing"), true, QString(), false, true);
    FileLockHolder holder(logFilePath());
    ASSERT_TRUE(holder.held());

    QElapsedTimer took;
    qint64 longest = 0;
    auto timed = [&](const std::function<void()>& call) {
        took.start();
        call();
        longest = std::max(longest, took.elapsed());
    };
    timed([] { writeLog(QStringLiteral("http://listed.example.com/a.html"), true, QString(), false, false); });
    for (int i = 0; i < 15; ++i)
        timed([&] { writeLog(QStringLiteral("http://held.example.net/%1").arg(i), false, reason, false, false); });
    timed([] { writeLog(QStringLiteral("Time limit reached"), true, QString(), false, true); });
    timed([] { writeLog(QStringLiteral("http://listed.example.com/b.html"), true, QString(), false, false); });
    // The holder keeps the lock for 30 s: a call that waited for it took that long.
    EXPECT_LT(longest, 5000);
    QStringList got;
    for (const QString& line : lines())
        got << line.section(QLatin1Char('\t'), 1);
    EXPECT_EQ(got, QStringList{QStringLiteral("Status\tStarted browsing")});

    holder.release();
    clock += 1000;
    writeLog(QStringLiteral("http://listed.example.com/c.html"), true, QString(), false, false);
    const QString counted = QStringLiteral("Status\t") + modLanguages::getCaption(QStringLiteral("MSG_MOREREFUSALS"))
        + QStringLiteral(": ");
    got.clear();
    for (const QString& line : lines())
        got << line.section(QLatin1Char('\t'), 1);
    // The refusals waited with the other lines, ten in their second; the rest were counted.
    QStringList want{QStringLiteral("Status\tStarted browsing"), QStringLiteral("Allowed\thttp://listed.example.com/a.html")};
    for (int i = 0; i < 10; ++i)
        want << QStringLiteral("Blocked - ") + reason + QStringLiteral("\thttp://held.example.net/%1").arg(i);
    want << counted + QStringLiteral("5") << QStringLiteral("Status\tTime limit reached")
         << QStringLiteral("Allowed\thttp://listed.example.com/b.html")
         << QStringLiteral("Allowed\thttp://listed.example.com/c.html");
    EXPECT_EQ(got, want);
    bKidsMode = false;
}

// Lines that wait for a held log, refusals among them, go out in order soon after it is let go,
// with no further line to carry them; a refusal that waited is no count line of its own.
TEST_F(LogTest, LinesThatWaitedGoOutOnceTheLogIsLetGo)
{
    qint64 clock = 11'000'000;
    beginLoggedStay(clock);
    const QString reason = QStringLiteral("Not in Allowed List");
    auto refuse = [&](const QString& url) { writeLog(url, false, reason, false, false); };
    auto allow = [](const QString& url) { writeLog(url, true, QString(), false, false); };
    auto blockedLine = [&](const QString& url) { return QStringLiteral("Blocked - ") + reason + QLatin1Char('\t') + url; };
    const QString counted = QStringLiteral("Status\t") + modLanguages::getCaption(QStringLiteral("MSG_MOREREFUSALS"))
        + QStringLiteral(": ");
    writeLog(QStringLiteral("Started browsing"), true, QString(), false, true);
    FileLockHolder holder(logFilePath());
    ASSERT_TRUE(holder.held());

    QStringList want{QStringLiteral("Status\tStarted browsing")};
    for (int i = 0; i < 3; ++i) {
        const QString page = QStringLiteral("http://listed.example.com/%1.html").arg(i);
        const QString frame = QStringLiteral("http://held.example.net/%1").arg(i);
        allow(page);
        refuse(frame);
        want << QStringLiteral("Allowed\t") + page << blockedLine(frame);
    }
    // Past ten refusals in a second they are counted, held log or not.
    for (int i = 3; i < 12; ++i)
        refuse(QStringLiteral("http://held.example.net/%1").arg(i));
    for (int i = 3; i < 10; ++i)
        want << blockedLine(QStringLiteral("http://held.example.net/%1").arg(i));
    writeLog(QStringLiteral("Kid Mode window closed"), true, QString(), false, true);
    want << counted + QStringLiteral("2") << QStringLiteral("Status\tKid Mode window closed");
    bKidsMode = false;
    EXPECT_TRUE(logLinesWaiting());

    holder.release();
    EXPECT_TRUE(engineWaitFor([&] { return lines().size() >= want.size(); }));
    QStringList got;
    for (const QString& line : lines())
        got << line.section(QLatin1Char('\t'), 1);
    EXPECT_EQ(got, want);
    EXPECT_FALSE(logLinesWaiting());
}

// Refusals that waited are checked again when they are written: where the log has grown meanwhile
// (another copy wrote), they take none of the room kept for other lines and never make the log
// move to the older copy; they are counted, and the lines around them are written.
TEST_F(LogTest, RefusalsThatWaitedNeverTakeTheRoomKeptForOtherLines)
{
    constexpr qint64 bound = qint64(10) * 1024 * 1024;
    const QString log = dataFolder() + QStringLiteral("/log.txt");
    const QString older = log + QStringLiteral(".1");
    writeDataFile(QStringLiteral("log.txt"), QByteArray(bound - 256 * 1024 - 4096, 'o') + '\n');
    qint64 clock = 12'000'000;
    beginLoggedStay(clock);
    const QString reason = QStringLiteral("Not in Allowed List");
    FileLockHolder holder(log);
    ASSERT_TRUE(holder.held());
    for (int i = 0; i < 5; ++i)
        writeLog(QStringLiteral("http://held.example.net/%1").arg(i), false, reason, false, false);
    writeLog(QStringLiteral("http://listed.example.com/a.html"), true, QString(), false, false);
    // Another copy fills the log to just below its bound while the lock is kept.
    {
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(QByteArray(256 * 1024 + 4096 - 1000, 'n') + '\n');
    }
    const qint64 grown = QFileInfo(log).size();
    holder.release();
    ASSERT_TRUE(engineWaitFor([&] { return QFileInfo(log).size() > grown || QFileInfo::exists(older); }));
    EXPECT_FALSE(QFileInfo::exists(older));
    EXPECT_LE(QFileInfo(log).size(), bound);
    writeLog(QStringLiteral("Kid Mode window closed"), true, QString(), false, true);
    bKidsMode = false;
    const QString counted = QStringLiteral("Status\t") + modLanguages::getCaption(QStringLiteral("MSG_MOREREFUSALS"))
        + QStringLiteral(": ");
    QStringList got;
    for (const QString& line : lines().mid(2))
        got << line.section(QLatin1Char('\t'), 1);
    EXPECT_EQ(got, (QStringList{QStringLiteral("Allowed\thttp://listed.example.com/a.html"), counted + QStringLiteral("5"),
                                QStringLiteral("Status\tKid Mode window closed")}));
    EXPECT_FALSE(QFileInfo::exists(older));
}

// When the program quits, lines still waiting get one bounded try at the log: written when it is
// let go within about a second, and the quit never waits longer for a holder that keeps it.
TEST_F(LogTest, QuittingWritesTheLinesThatWaitAndWaitsNoLongerThanASecond)
{
    qint64 clock = 13'000'000;
    beginLoggedStay(clock);
    writeLog(QStringLiteral("Started browsing"), true, QString(), false, true);
    auto quit = [] {
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QElapsedTimer took;
        took.start();
        QCoreApplication::exec();
        return took.elapsed();
    };
    {
        FileLockHolder holder(logFilePath());
        ASSERT_TRUE(holder.held());
        writeLog(QStringLiteral("http://listed.example.com/a.html"), true, QString(), false, false);
        writeLog(QStringLiteral("http://held.example.net/"), false, QStringLiteral("Not in Allowed List"), false, false);
        writeLog(QStringLiteral("Kid Mode window closed"), true, QString(), false, true);
        bKidsMode = false;
        // The holder keeps the lock for 30 s; the quit gives it about a second.
        EXPECT_LT(quit(), 2000);
        EXPECT_EQ(lines().size(), 1);
        // Held again at the next quit, and let go while it tries.
        std::thread letGo([&holder] {
            QThread::msleep(300);
            holder.release();
        });
        quit();
        letGo.join();
    }
    QStringList got;
    for (const QString& line : lines())
        got << line.section(QLatin1Char('\t'), 1);
    EXPECT_EQ(got, (QStringList{QStringLiteral("Status\tStarted browsing"),
                                QStringLiteral("Allowed\thttp://listed.example.com/a.html"),
                                QStringLiteral("Blocked - Not in Allowed List\thttp://held.example.net/"),
                                QStringLiteral("Status\tKid Mode window closed")}));
    EXPECT_FALSE(logLinesWaiting());
}

// Past the 256 KiB that wait for a held log, refused addresses keep their count: the line of
// blocked addresses due with a later page is not lost as one line, so the two counts add up to
// what went unlogged. A count that nothing carries after the retry wrote the lines goes out when
// the program quits.
TEST_F(LogTest, PastTheWaitingBoundRefusalsKeepTheirCountUntilQuit)
{
    qint64 clock = 14'000'000;
    beginLoggedStay(clock);
    writeLog(QStringLiteral("Started browsing"), true, QString(), false, true);
    const QString reason = QStringLiteral("Not in Allowed List");
    int others = 0;  // lines other than refusals sent while the log is held
    {
        FileLockHolder holder(logFilePath());
        ASSERT_TRUE(holder.held());
        const QString long_(1900, QLatin1Char('x'));
        for (int i = 0; i < 140; ++i, ++others)
            writeLog(QStringLiteral("http://listed.example.com/%1/").arg(i) + long_, true, QString(), false, false);
        for (int i = 0; i < 5; ++i)
            writeLog(QStringLiteral("http://held.example.net/%1").arg(i), false, reason, false, false);
        writeLog(QStringLiteral("http://listed.example.com/after"), true, QString(), false, false);
        writeLog(QStringLiteral("Kid Mode window closed"), true, QString(), false, true);
        others += 2;
        bKidsMode = false;
        holder.release();
        ASSERT_TRUE(engineWaitFor([&] { return !logLinesWaiting(); }));
    }
    const QString lost = QStringLiteral("Status\t") + modLanguages::getCaption(QStringLiteral("MSG_LOGLINESLOST"))
        + QStringLiteral(": ");
    const QString counted = QStringLiteral("Status\t") + modLanguages::getCaption(QStringLiteral("MSG_MOREREFUSALS"))
        + QStringLiteral(": ");
    auto tally = [&](qint64& written, qint64& notLogged, qint64& blocked) {
        written = notLogged = blocked = 0;
        for (const QString& line : lines().mid(1)) {
            const QString rest = line.section(QLatin1Char('\t'), 1);
            if (rest.startsWith(lost))
                notLogged += rest.mid(lost.size()).toLongLong();
            else if (rest.startsWith(counted))
                blocked += rest.mid(counted.size()).toLongLong();
            else if (rest.startsWith(QStringLiteral("Blocked")))
                ADD_FAILURE() << "a refusal past the bound was written";
            else
                ++written;
        }
    };
    qint64 written = 0, notLogged = 0, blocked = 0;
    tally(written, notLogged, blocked);
    EXPECT_GT(notLogged, 0);
    EXPECT_EQ(written + notLogged, others);

    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    tally(written, notLogged, blocked);
    EXPECT_EQ(written + notLogged, others);
    EXPECT_EQ(blocked, 5);
}

// A full disk (a file size limit in a copy of the program): a line that does not fit is taken back
// whole, never left cut, and waits with the lines after it, refusals among them, until the log
// takes them again.
TEST_F(LogTest, AFullDiskLeavesNoCutLineAndLosesNoLineNorCount)
{
    const QByteArray before = "2026-11-01 10:00:00\tAllowed\thttp://earlier.example.com/\n";
    writeDataFile(QStringLiteral("log.txt"), before);
    stay.logGood = QStringLiteral("True");
    stay.logBad = QStringLiteral("True");
    bKidsMode = true;
    const QString pad(60, QLatin1Char('p'));
    QThreadPool::globalInstance()->waitForDone();
    fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        qint64 clock = 3'000'000;
        logClockMs = [&clock] { return clock; };
        logStayBegins();
        struct rlimit full {};
        ::getrlimit(RLIMIT_FSIZE, &full);
        const rlim_t unlimited = full.rlim_cur;
        // Room for one line and a part of the next.
        full.rlim_cur = rlim_t(before.size()) + 150;
        if (::setrlimit(RLIMIT_FSIZE, &full) != 0)
            ::_exit(2);
        writeLog(QStringLiteral("http://listed.example.com/1/") + pad, true, QString(), false, false);
        writeLog(QStringLiteral("http://listed.example.com/2/") + pad, true, QString(), false, false);
        writeLog(QStringLiteral("Time limit reached"), true, QString(), false, true);
        for (int i = 0; i < 12; ++i)
            writeLog(QStringLiteral("http://full.example.net/%1").arg(i), false, QStringLiteral("Not in Allowed List"),
                     false, false);
        writeLog(QStringLiteral("Kid Mode window closed"), true, QString(), false, true);
        full.rlim_cur = unlimited;
        if (::setrlimit(RLIMIT_FSIZE, &full) != 0)
            ::_exit(3);
        clock += 1000;
        writeLog(QStringLiteral("http://listed.example.com/3/") + pad, true, QString(), false, false);
        ::_exit(0);
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const QString counted = QStringLiteral("Status\t") + modLanguages::getCaption(QStringLiteral("MSG_MOREREFUSALS"))
        + QStringLiteral(": ");
    const QStringList all = lines();
    ASSERT_FALSE(all.isEmpty());
    EXPECT_EQ(all.first().toUtf8() + '\n', before);
    static const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\t[^\t]+\t[^\t]+$"));
    QStringList got;
    for (const QString& line : all.mid(1)) {
        EXPECT_TRUE(stamp.match(line).hasMatch()) << line.toStdString();
        got << line.section(QLatin1Char('\t'), 1);
    }
    QStringList want{QStringLiteral("Allowed\thttp://listed.example.com/1/") + pad,
                     QStringLiteral("Allowed\thttp://listed.example.com/2/") + pad,
                     QStringLiteral("Status\tTime limit reached")};
    for (int i = 0; i < 10; ++i)
        want << QStringLiteral("Blocked - Not in Allowed List\thttp://full.example.net/%1").arg(i);
    want << counted + QStringLiteral("2") << QStringLiteral("Status\tKid Mode window closed")
         << QStringLiteral("Allowed\thttp://listed.example.com/3/") + pad;
    EXPECT_EQ(got, want);
    bKidsMode = false;
}

// Deleting a log another program holds says so at once and deletes nothing; once it lets go, both
// files go.
TEST_F(LogTest, DeletingAHeldLogSaysItIsInUse)
{
    const QString log = writeDataFile(QStringLiteral("log.txt"), "a line\n");
    const QString older = writeDataFile(QStringLiteral("log.txt.1"), "an older line\n");
    FileLockHolder holder(log);
    ASSERT_TRUE(holder.held());
    QElapsedTimer took;
    took.start();
    EXPECT_EQ(deleteLog(), LogDeletion::InUse);
    EXPECT_LT(took.elapsed(), 5000);
    EXPECT_TRUE(QFileInfo::exists(log));
    EXPECT_TRUE(QFileInfo::exists(older));
    holder.release();
    EXPECT_EQ(deleteLog(), LogDeletion::Deleted);
    EXPECT_FALSE(QFileInfo::exists(log));
    EXPECT_FALSE(QFileInfo::exists(older));

    // A link there loses its name only; a folder stays.
    const QString precious = writeDataFile(QStringLiteral("elsewhere/precious.txt"), "the user's own file");
    ASSERT_TRUE(QFile::link(precious, log));
    deleteLog();
    EXPECT_FALSE(QFileInfo(log).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(precious));
    writeDataFile(QStringLiteral("log.txt/keep"), "x");
    EXPECT_EQ(deleteLog(), LogDeletion::Failed);
    EXPECT_TRUE(QFileInfo(log).isDir());
}

// ------------------------------------------------------------------ history

class HistoryTest : public EngineTest {
protected:
    static void expectStep(const HistoryStep& s, HistoryStep::Kind kind, const QString& url = QString())
    {
        EXPECT_EQ(s.kind, kind);
        EXPECT_EQ(s.url, url);
    }
};

TEST_F(HistoryTest, ClearingAnUnusedHistory)
{
    webClearHistory();
    EXPECT_EQ(aURLS, QStringList{QString()});
    EXPECT_EQ(iCurrentPage, 0);
    aURLS = QStringList{QStringLiteral("kept"), QStringLiteral("b"), QStringLiteral("c")};
    iCurrentPage = 2;
    bAddPage = false;
    webClearHistory();
    EXPECT_EQ(aURLS, QStringList{QStringLiteral("kept")});
    EXPECT_EQ(iCurrentPage, 0);
    EXPECT_FALSE(bAddPage);
}

TEST_F(HistoryTest, BackThenNewPageDropsTheForwardPart)
{
    webClearHistory();
    webAddPage(QStringLiteral("A"));
    webAddPage(QStringLiteral("B"));
    EXPECT_EQ(aURLS, QStringList({"", "A", "B"}));
    EXPECT_EQ(iCurrentPage, 2);
    expectStep(historyBack(), HistoryStep::Load, QStringLiteral("A"));
    EXPECT_EQ(iCurrentPage, 1);
    webAddPage(QStringLiteral("A"));   // the load Back caused: not recorded
    EXPECT_EQ(aURLS.size(), 3);
    webAddPage(QStringLiteral("C"));
    EXPECT_EQ(aURLS, QStringList({"", "A", "C"}));
    EXPECT_EQ(iCurrentPage, 2);

    // Three pages, back twice, then D.
    webClearHistory();
    for (const char* p : {"A", "B", "C"})
        webAddPage(QLatin1String(p));
    historyBack();
    webAddPage(QStringLiteral("B"));
    historyBack();
    webAddPage(QStringLiteral("A"));
    EXPECT_EQ(iCurrentPage, 1);
    webAddPage(QStringLiteral("D"));
    EXPECT_EQ(aURLS, QStringList({"", "A", "D"}));
    EXPECT_EQ(iCurrentPage, 2);
}

TEST_F(HistoryTest, BackPastTheStartShowsHome)
{
    webClearHistory();
    webAddPage(QStringLiteral("A"));
    expectStep(historyBack(), HistoryStep::Home);
    EXPECT_EQ(iCurrentPage, 0);
    EXPECT_FALSE(bAddPage);
    expectStep(historyBack(), HistoryStep::Home);
    EXPECT_EQ(iCurrentPage, 0);
    // Back left bAddPage clear: the next begun page is not recorded, the one after it is entry 1.
    webAddPage(QStringLiteral("site"));
    webAddPage(QStringLiteral("next"));
    EXPECT_EQ(aURLS, QStringList({"", "next"}));
    EXPECT_EQ(iCurrentPage, 1);
    // A blank-only entry counts as the home entry.
    aURLS = QStringList({"", "  \t"});
    iCurrentPage = 2;
    expectStep(historyBack(), HistoryStep::Home);
    EXPECT_EQ(iCurrentPage, 0);
}

TEST_F(HistoryTest, Forward)
{
    webClearHistory();
    webAddPage(QStringLiteral("A"));
    webAddPage(QStringLiteral("B"));
    expectStep(historyForward(), HistoryStep::Nothing);
    EXPECT_EQ(iCurrentPage, 2);
    historyBack();
    expectStep(historyForward(), HistoryStep::Load, QStringLiteral("B"));
    EXPECT_EQ(iCurrentPage, 2);
    EXPECT_FALSE(bAddPage);
    webAddPage(QStringLiteral("B"));
    EXPECT_EQ(aURLS.size(), 3);
}

TEST_F(HistoryTest, ForwardOnAnEmptyHistoryNeverIndexesOutOfRange)
{
    expectStep(historyForward(), HistoryStep::Nothing);
    EXPECT_EQ(iCurrentPage, -1);
    expectStep(historyBack(), HistoryStep::Home);
    EXPECT_EQ(iCurrentPage, 0);
    iCurrentPage = -1;
    webAddPage(QStringLiteral("first"));
    EXPECT_EQ(aURLS, QStringList{QStringLiteral("first")});
    EXPECT_EQ(iCurrentPage, 0);
    webClearHistory();
    webAddPage(QStringLiteral("second"));
    expectStep(historyBack(), HistoryStep::Load, QStringLiteral("first"));

    // A cursor put out of range by hand is brought back, never used as an index.
    for (int bad : {-7, 99}) {
        iCurrentPage = bad;
        historyBack();
        EXPECT_TRUE(iCurrentPage >= 0 && iCurrentPage < aURLS.size()) << bad;
        iCurrentPage = bad;
        historyForward();
        EXPECT_TRUE(iCurrentPage >= -1 && iCurrentPage < aURLS.size()) << bad;
        iCurrentPage = bad;
        bAddPage = true;
        webAddPage(QStringLiteral("x"));
        EXPECT_TRUE(iCurrentPage >= 0 && iCurrentPage < aURLS.size()) << bad;
    }
}
