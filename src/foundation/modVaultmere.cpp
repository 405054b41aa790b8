#include "foundation/modVaultmere.h"

#include "foundation/Captions.h"
#include "foundation/modUsefulFunctions.h"

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUrl>
#include <QVariant>

namespace {

QAtomicInt connectionCounter;

// One short-lived connection to an existing database file. The file is opened through an SQLite
// URI with mode=rw, so a file that vanished after the existence check is not created again.
class PrefsConnection {
public:
    explicit PrefsConnection(const QString& path)
        : m_name(QStringLiteral("wimblo_prefs_%1").arg(connectionCounter.fetchAndAddRelaxed(1)))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        QUrl uri = QUrl::fromLocalFile(path);
        uri.setQuery(QStringLiteral("mode=rw"));
        db.setDatabaseName(QString::fromUtf8(uri.toEncoded()));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
        m_open = db.open();
    }
    ~PrefsConnection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    PrefsConnection(const PrefsConnection&) = delete;
    PrefsConnection& operator=(const PrefsConnection&) = delete;

    bool isOpen() const { return m_open; }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
    bool m_open = false;
};

bool prefsFileExists()
{
    return !modVaultmere::prefsPath.isEmpty() && QFileInfo(modVaultmere::prefsPath).isFile();
}

// Never bind a null text: it would be stored as SQL NULL, not as the empty text.
QString textValue(const QString& s)
{
    return s.isNull() ? QStringLiteral("") : s;
}

// One attempt at making the file with its table; a half-made file is removed again.
bool tryCreateDatabase()
{
    const QString path = modVaultmere::prefsPath;
    if (path.isEmpty())
        return false;
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadWrite | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return false;
        f.close();
    }
    bool ok = false;
    {
        PrefsConnection conn(path);
        if (conn.isOpen()) {
            QSqlDatabase db = conn.db();
            if (db.transaction()) {
                QSqlQuery q(db);
                ok = q.exec(QStringLiteral("CREATE TABLE prefs ( Name TEXT, Value TEXT);"));
                q.finish();
                ok = ok ? db.commit() : (db.rollback(), false);
            }
        }
    }
    if (!ok)
        QFile::remove(path);
    return ok;
}

} // namespace

namespace modVaultmere {

void setPrefsPath()
{
    const QString folder = modUsefulFunctions::getProgramFolder();
    prefsPath = folder.isEmpty() ? QString() : folder + QStringLiteral("/prefs.rsd");
}

void createDatabase()
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (prefsFileExists())
            return;
        if (!tryCreateDatabase())
            modLanguages::myMsgBox(QStringLiteral("VAULTMERE04"));
    }
}

QString getPrefsData(const QString& name, const QString& def)
{
    if (!prefsFileExists())
        return def;
    QString result = def;
    PrefsConnection conn(prefsPath);
    if (!conn.isOpen())
        return def;
    {
        QSqlQuery q(conn.db());
        q.setForwardOnly(true);
        if (q.prepare(QStringLiteral("select name,value from prefs where Name=?"))) {
            q.addBindValue(textValue(name));
            if (q.exec() && q.next())
                result = q.value(1).toString();
        }
    }
    return result;
}

void savePrefsData(const QString& name, const QString& value)
{
    if (!prefsFileExists())
        return;
    PrefsConnection conn(prefsPath);
    if (!conn.isOpen())
        return;
    QSqlDatabase db = conn.db();
    // IMMEDIATE takes the write lock at once, so a second writer waits out the busy timeout
    // here; a deferred transaction would fail on "database is locked" without waiting.
    {
        QSqlQuery begin(db);
        if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE")))
            return;
    }
    bool ok = false;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // The first row of that name, in the order a plain read finds it.
        if (q.prepare(QStringLiteral("select rowid from prefs where Name=? limit 1"))) {
            q.addBindValue(textValue(name));
            if (q.exec()) {
                const bool found = q.next();
                const QVariant rowid = found ? q.value(0) : QVariant();
                q.finish();
                QSqlQuery w(db);
                if (found) {
                    ok = w.prepare(QStringLiteral("update prefs set Value=? where rowid=?"));
                    w.addBindValue(textValue(value));
                    w.addBindValue(rowid);
                } else {
                    ok = w.prepare(QStringLiteral("insert into prefs (Name, Value) values (?, ?)"));
                    w.addBindValue(textValue(name));
                    w.addBindValue(textValue(value));
                }
                ok = ok && w.exec();
            }
        }
    }
    QSqlQuery end(db);
    if (!ok || !end.exec(QStringLiteral("COMMIT")))
        end.exec(QStringLiteral("ROLLBACK"));
}

} // namespace modVaultmere

namespace modVaultmere {

QString updatePrefsData(const QString& name, const QString& def, const std::function<QString(const QString&)>& change)
{
    if (!prefsFileExists())
        return QString();
    PrefsConnection conn(prefsPath);
    if (!conn.isOpen())
        return QString();
    QSqlDatabase db = conn.db();
    {
        QSqlQuery begin(db);
        if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE")))
            return QString();
    }
    QString stored;
    bool ok = false;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // The first row of that name, the one getPrefsData reads and savePrefsData replaces.
        if (q.prepare(QStringLiteral("select rowid, value from prefs where Name=? limit 1"))) {
            q.addBindValue(textValue(name));
            if (q.exec()) {
                const bool found = q.next();
                const QVariant rowid = found ? q.value(0) : QVariant();
                const QString current = found ? q.value(1).toString() : def;
                q.finish();
                stored = change(current);
                if (!stored.isNull()) {
                    QSqlQuery w(db);
                    if (found) {
                        ok = w.prepare(QStringLiteral("update prefs set Value=? where rowid=?"));
                        w.addBindValue(stored);
                        w.addBindValue(rowid);
                    } else {
                        ok = w.prepare(QStringLiteral("insert into prefs (Name, Value) values (?, ?)"));
                        w.addBindValue(textValue(name));
                        w.addBindValue(stored);
                    }
                    ok = ok && w.exec();
                }
            }
        }
    }
    QSqlQuery end(db);
    if (!ok || !end.exec(QStringLiteral("COMMIT"))) {
        end.exec(QStringLiteral("ROLLBACK"));
        return QString();
    }
    return stored;
}

} // namespace modVaultmere
