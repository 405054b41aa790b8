#pragma once
// Bad luck for the preference store: another program holding it, a full disk.
#include <QDir>
#include <QFile>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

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

// Another program holding the store with "BEGIN EXCLUSIVE" for a moment: a process of the sqlite3
// shell that lets go after ms milliseconds. The constructor returns once the hold is in place.
class BriefHold {
public:
    BriefHold(const QString& path, int ms)
    {
        const QString sleep = QStringLiteral(".shell sleep %1").arg(double(ms) / 1000.0, 0, 'f', 3);
        m_shell.start(QStringLiteral("sqlite3"), {path, QStringLiteral(".timeout 5000"), QStringLiteral("BEGIN EXCLUSIVE;"),
                                                  sleep, QStringLiteral("COMMIT;")});
        m_held = m_shell.waitForStarted(5000) && waitUntilHeld(path);
    }
    ~BriefHold() { m_shell.waitForFinished(10000); }
    BriefHold(const BriefHold&) = delete;
    BriefHold& operator=(const BriefHold&) = delete;

    bool held() const { return m_held; }

private:
    // The shell's output reaches a pipe only at its end: the hold shows as a read that fails.
    bool waitUntilHeld(const QString& path)
    {
        const QString name = QStringLiteral("briefHoldProbe");
        bool held = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
            QDeadlineTimer deadline(5000);
            while (db.open() && !deadline.hasExpired() && m_shell.state() == QProcess::Running) {
                held = !QSqlQuery(db).exec(QStringLiteral("select count(*) from prefs"));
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
