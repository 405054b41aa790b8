#pragma once
// Bad luck for the preference store: another program holding it, a full disk.
#include <QDir>
#include <QFile>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QThread>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <functional>

#include <sys/mount.h>

// Holds the store as another program does (its own SQLite connection). "BEGIN EXCLUSIVE": until
// release, every read and write of the program waits out its busy timeout and fails.
// "BEGIN IMMEDIATE": a write transaction left open; reads go on, writes wait and fail.
class HeldStore {
public:
    enum class Mode { Exclusive, Immediate };
    explicit HeldStore(const QString& path, Mode mode = Mode::Exclusive)
    {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kName);
            db.setDatabaseName(path);
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
            m_held = db.open()
                && QSqlQuery(db).exec(mode == Mode::Exclusive ? QStringLiteral("BEGIN EXCLUSIVE")
                                                              : QStringLiteral("BEGIN IMMEDIATE"));
        }
        if (!m_held)
            QSqlDatabase::removeDatabase(kName);
    }
    ~HeldStore() { release(); }
    HeldStore(const HeldStore&) = delete;
    HeldStore& operator=(const HeldStore&) = delete;

    bool held() const { return m_held; }
    void release()
    {
        if (!m_held)
            return;
        m_held = false;
        {
            QSqlDatabase db = QSqlDatabase::database(kName, false);
            QSqlQuery(db).exec(QStringLiteral("COMMIT"));
            db.close();
        }
        QSqlDatabase::removeDatabase(kName);
    }

private:
    static inline const QString kName = QStringLiteral("heldByAnotherProgram");
    bool m_held = false;
};

// Another program holding the store (with "BEGIN EXCLUSIVE", or "BEGIN IMMEDIATE" as one in the
// middle of a write): a process of the sqlite3 shell that runs a shell command while it holds the
// store and lets go when the command ends. The constructor returns once the hold is in place.
class ShellHold {
public:
    ShellHold(const QString& path, const QString& command, HeldStore::Mode mode = HeldStore::Mode::Exclusive)
    {
        const QString begin = mode == HeldStore::Mode::Exclusive ? QStringLiteral("BEGIN EXCLUSIVE;") : QStringLiteral("BEGIN IMMEDIATE;");
        m_shell.start(QStringLiteral("sqlite3"), {path, QStringLiteral(".timeout 5000"), begin,
                                                  QStringLiteral(".shell ") + command, QStringLiteral("COMMIT;")});
        m_held = m_shell.waitForStarted(5000) && waitUntilHeld(path, mode);
    }
    ~ShellHold() { finish(); }
    ShellHold(const ShellHold&) = delete;
    ShellHold& operator=(const ShellHold&) = delete;

    bool held() const { return m_held; }
    // Returns once the shell has ended, and with it the hold.
    void finish() { m_shell.waitForFinished(30000); }

private:
    // The shell's output reaches a pipe only at its end: the hold shows as a read that fails, or
    // for a write lock as a write that cannot begin (whether the store has its table or not).
    bool waitUntilHeld(const QString& path, HeldStore::Mode mode)
    {
        const QString name = QStringLiteral("shellHoldProbe");
        bool held = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
            QDeadlineTimer deadline(5000);
            while (db.open() && !deadline.hasExpired() && m_shell.state() == QProcess::Running) {
                QSqlQuery probe(db);
                if (mode == HeldStore::Mode::Exclusive) {
                    held = !probe.exec(QStringLiteral("select count(*) from sqlite_master"));
                } else {
                    held = !probe.exec(QStringLiteral("BEGIN IMMEDIATE"));
                    if (!held)
                        probe.exec(QStringLiteral("ROLLBACK"));
                }
                probe.finish();
                db.close();
                if (held)
                    break;
                QThread::msleep(2);
            }
        }
        QSqlDatabase::removeDatabase(name);
        return held;
    }

    QProcess m_shell;
    bool m_held = false;
};

// Held for a moment: lets go after ms milliseconds.
class BriefHold : public ShellHold {
public:
    BriefHold(const QString& path, int ms)
        : ShellHold(path, QStringLiteral("sleep %1").arg(double(ms) / 1000.0, 0, 'f', 3))
    {
    }
};

// Held until release() or the object's end (or, at the latest, after about a minute); the holder
// runs eachTurn every 5 ms meanwhile.
class HoldUntilReleased {
public:
    explicit HoldUntilReleased(const QString& path, HeldStore::Mode mode = HeldStore::Mode::Exclusive,
                               const QString& eachTurn = QStringLiteral(":"))
        : m_stop(freshStopFile(path))
        , m_hold(path,
                 QStringLiteral("i=0; while [ ! -e '%1' ] && [ $i -lt 12000 ]; do %2; sleep 0.005; i=$((i+1)); done")
                     .arg(m_stop, eachTurn),
                 mode)
    {
    }
    ~HoldUntilReleased() { release(); }
    HoldUntilReleased(const HoldUntilReleased&) = delete;
    HoldUntilReleased& operator=(const HoldUntilReleased&) = delete;

    bool held() const { return m_hold.held(); }
    // Lets go, and returns once the holder has.
    void release()
    {
        QFile stop(m_stop);
        stop.open(QIODevice::WriteOnly);
        stop.close();
        m_hold.finish();
    }

private:
    // The file whose presence ends the hold, not there yet.
    static QString freshStopFile(const QString& path)
    {
        const QString stop = path + QStringLiteral(".release-hold");
        QFile::remove(stop);
        return stop;
    }

    QString m_stop;
    ShellHold m_hold;
};

// Held while the store's file keeps changing: the holder touches it every 5 ms, as a program
// busy with it would.
class ChangingHold : public HoldUntilReleased {
public:
    explicit ChangingHold(const QString& path)
        : HoldUntilReleased(path, HeldStore::Mode::Exclusive, QStringLiteral("touch '%1'").arg(path))
    {
    }
};

// A database file of another table only, as an earlier first start that died can leave it.
inline bool makeStoreWithoutItsTable(const QString& path)
{
    bool made = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        db.setDatabaseName(path);
        made = db.open() && QSqlQuery(db).exec(QStringLiteral("create table other (x)"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    return made;
}

// Another program writing the store one transaction after another: each holds the write lock for
// holdMs while it keeps changing the file (touched every 5 ms), with gapMs between them, until the
// object ends (or, at the latest, after a minute). pause() has it wait between two transactions
// until resume().
class BusyWriter {
public:
    BusyWriter(const QString& path, int holdMs, int gapMs)
        : m_stop(path + QStringLiteral(".stop-writing"))
        , m_pause(path + QStringLiteral(".pause-writing"))
        , m_paused(path + QStringLiteral(".writing-paused"))
    {
        for (const QString& f : {m_stop, m_pause, m_paused})
            QFile::remove(f);
        const QString touches = QString::number(std::max(1, holdMs / 5));
        const QString gap = QString::number(double(gapMs) / 1000.0, 'f', 3);
        const QString script =
            QStringLiteral("end=$(($(date +%s) + 60)); while [ ! -e '%1' ] && [ $(date +%s) -lt $end ]; do "
                           "sqlite3 '%2' '.timeout 5000' 'BEGIN IMMEDIATE;' "
                           "\"INSERT INTO prefs (Name, Value) VALUES ('busyWriter', 'x');\" "
                           "'.shell i=0; while [ $i -lt %3 ]; do touch \"%2\"; sleep 0.005; i=$((i+1)); done' 'ROLLBACK;'; "
                           "sleep %4; "
                           "if [ -e '%5' ]; then touch '%6'; while [ -e '%5' ] && [ ! -e '%1' ]; do sleep 0.01; done; rm -f '%6'; fi; "
                           "done")
                .arg(m_stop, path, touches, gap, m_pause, m_paused);
        m_loop.start(QStringLiteral("sh"), {QStringLiteral("-c"), script});
        m_started = m_loop.waitForStarted(5000);
    }
    ~BusyWriter()
    {
        QFile stop(m_stop);
        stop.open(QIODevice::WriteOnly);
        stop.close();
        m_loop.waitForFinished(10000);
        for (const QString& f : {m_stop, m_pause, m_paused})
            QFile::remove(f);
    }
    BusyWriter(const BusyWriter&) = delete;
    BusyWriter& operator=(const BusyWriter&) = delete;

    bool started() const { return m_started; }

    // Asks the writer to wait after its transaction; true once it does.
    bool pause()
    {
        QFile ask(m_pause);
        if (!ask.open(QIODevice::WriteOnly))
            return false;
        ask.close();
        for (int i = 0; i < 6000 && !QFile::exists(m_paused); ++i)
            QThread::msleep(10);
        return QFile::exists(m_paused);
    }
    void resume() { QFile::remove(m_pause); }

private:
    QString m_stop;
    QString m_pause;
    QString m_paused;
    QProcess m_loop;
    bool m_started = false;
};

// Another copy of the program running one statement on the store: a process of the sqlite3 shell.
inline bool anotherCopyRuns(const QString& path, const QString& sql)
{
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {path, QStringLiteral(".timeout 5000"), sql});
    return shell.waitForFinished(30000) && shell.exitStatus() == QProcess::NormalExit && shell.exitCode() == 0;
}

// Runs work as the program runs a click or a page load: one event handled by a running event
// loop. Answers how long it took, in milliseconds.
inline qint64 asOneEvent(const std::function<void()>& work)
{
    QEventLoop loop;
    qint64 ms = -1;
    QTimer::singleShot(0, &loop, [&] {
        QElapsedTimer t;
        t.start();
        work();
        ms = t.elapsed();
        loop.quit();
    });
    loop.exec();
    return ms;
}

// A small tmpfs mounted on a folder; fill() leaves no byte free. Mounting needs the right to
// (root): tests skip where mounted() is false.
class FullDisk {
public:
    explicit FullDisk(const QString& folder, int kilobytes = 256)
        : m_folder(folder)
    {
        QDir().mkpath(folder);
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0700";
        m_mounted = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~FullDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool mounted() const { return m_mounted; }
    // Writes a file until the disk takes no more.
    void fill()
    {
        QFile f(m_folder + QStringLiteral("/filler"));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            return;
        const QByteArray block(4096, 'x');
        while (f.write(block) == block.size()) {
        }
        // The last partial block.
        const QByteArray byte(1, 'x');
        while (f.write(byte) == 1) {
        }
    }

    // Mounts the disk again read-only, as a data folder on a read-only file system.
    bool makeReadOnly()
    {
        return m_mounted
            && ::mount(nullptr, QFile::encodeName(m_folder).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    QString m_folder;
    bool m_mounted = false;
};
