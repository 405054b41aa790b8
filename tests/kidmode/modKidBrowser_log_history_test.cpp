// The browsing log and the in-app history.
#include "engine_Fixture.h"

#include <QRegularExpression>
#include <QThread>

#include <functional>

#include <sys/stat.h>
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
