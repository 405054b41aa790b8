#pragma once
// Bad luck for the preference store: another program holding it, a full disk.
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <sys/mount.h>

// Holds the store as another program does with "BEGIN EXCLUSIVE" (its own SQLite connection):
// until release, every read and write of the program waits out its busy timeout and fails.
class HeldStore {
public:
    explicit HeldStore(const QString& path)
    {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kName);
            db.setDatabaseName(path);
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
            m_held = db.open() && QSqlQuery(db).exec(QStringLiteral("BEGIN EXCLUSIVE"));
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

private:
    QString m_folder;
    bool m_mounted = false;
};
