#include "foundation/modVaultmere.h"

#include "foundation/Captions.h"
#include "foundation/PrefKeys.h"
#include "foundation/modUsefulFunctions.h"

#include <QAbstractEventDispatcher>
#include <QAtomicInt>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUrl>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>

#include <dlfcn.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QAtomicInt connectionCounter;

qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// When a call last waited out the busy timeout. For a while after, reads wait only as long as an
// ordinary write of another copy takes: a store another process holds costs the window's thread
// one long wait, not one per value read. Writes always wait the whole time.
std::atomic<qint64> lastLongWaitMs{-1000000};
constexpr qint64 shortWaitsAfterLongWaitMs = 1000;
constexpr int shortReadWaitMs = 25;

// However busy other copies keep the store, a call on a thread that runs no event loop and no
// ActionWait (a worker) gives up after this long.
constexpr qint64 longestCallWaitMs = 10 * modVaultmere::busyTimeoutMs;

// The time this thread's current action has waited on the store so far.
struct ActionBudget {
    qint64 spentMs = 0;
    qint64 limitMs = modVaultmere::actionWaitMs;
    int scopes = 0;   // ActionWait objects alive on this thread
    QPointer<QAbstractEventDispatcher> watched;

    qint64 leftMs() const { return std::max<qint64>(0, limitMs - spentMs); }

    // At the start of every call: a new action begins where the thread's event loop waited since
    // the last call, and with every call on a thread that runs none.
    void beginCall()
    {
        if (scopes > 0)
            return;
        if (QThread::currentThread()->loopLevel() == 0) {
            spentMs = 0;
            limitMs = longestCallWaitMs;
            return;
        }
        limitMs = modVaultmere::actionWaitMs;
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        if (dispatcher && watched != dispatcher) {
            watched = dispatcher;
            spentMs = 0;
            // Emitted on this thread, whose budget it resets.
            QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, [] { ownBudget().endAction(); },
                             Qt::DirectConnection);
        }
    }
    void endAction()
    {
        if (scopes == 0)
            spentMs = 0;
    }
    static ActionBudget& ownBudget();
};

ActionBudget& ActionBudget::ownBudget()
{
    thread_local ActionBudget budget;
    return budget;
}

enum class Use { Read, Write };

// What changes in the store's files whenever another copy commits or is writing: the file's time
// and size, and its journal's. Only asked of the file system: opening and closing the file here
// would drop the locks this process holds on it.
struct StoreMarker {
    qint64 dbTimeNs = 0;
    qint64 dbSize = -1;
    qint64 journalTimeNs = 0;
    qint64 journalSize = -1;
    bool operator==(const StoreMarker&) const = default;
};

qint64 timeNs(const struct stat& st)
{
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

StoreMarker markerOf(const QByteArray& path)
{
    StoreMarker m;
    struct stat st {};
    if (::stat(path.constData(), &st) == 0) {
        m.dbTimeNs = timeNs(st);
        m.dbSize = st.st_size;
    }
    if (::stat((path + "-journal").constData(), &st) == 0) {
        m.journalTimeNs = timeNs(st);
        m.journalSize = st.st_size;
    }
    return m;
}

// SQLite's busy handler for one connection: while another copy holds a lock the call waits, as
// long as the store keeps changing (other copies' ordinary short writes, one after another),
// never longer than budgetMs without a change (a store held for long), and never beyond what is
// left of the action's budget (a store held while its file keeps changing).
struct BusyWait {
    QByteArray path;
    qint64 budgetMs = modVaultmere::busyTimeoutMs;
    qint64 lastCall = 0;
    qint64 lastChange = 0;
    StoreMarker marker;
    bool ranOut = false;

    static int handler(void* self, int tries)
    {
        auto* w = static_cast<BusyWait*>(self);
        ActionBudget& action = ActionBudget::ownBudget();
        const qint64 now = steadyMs();
        // Between two calls of one wait the thread did nothing but wait.
        if (tries > 0)
            action.spentMs += now - w->lastCall;
        w->lastCall = now;
        StoreMarker m = markerOf(w->path);
        // A new wait (tries is counted per lock asked for) starts its time anew.
        if (tries == 0 || !(m == w->marker)) {
            w->marker = std::move(m);
            w->lastChange = now;
        }
        if (now - w->lastChange >= w->budgetMs || action.leftMs() == 0) {
            w->ranOut = true;
            return 0;
        }
        ::usleep(tries < 4 ? 1000 : 4000);
        return 1;
    }
};

// The address a symbol has in the shared object that holds code at address `in`; null when
// there is none or it cannot be told.
void* symbolBeside(const void* in, const char* name)
{
    Dl_info info{};
    if (!in || dladdr(in, &info) == 0 || !info.dli_fname)
        return nullptr;
    void* object = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
    if (!object)
        return nullptr;
    void* symbol = dlsym(object, name);
    dlclose(object);
    return symbol;
}

// Does the Qt SQLite driver call the very functions this file calls? Its plugin's own view of
// "sqlite3_busy_handler" (the object and its libraries) must be ours, and the library it runs
// must report our source.
bool checkDriverSharesSqlite()
{
    const QString name = QStringLiteral("wimblo_prefs_check");
    bool same = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QStringLiteral(":memory:"));
        if (QSqlDriver* driver = db.driver()) {
            // The driver's table of virtual functions lies in the object that carries its code.
            const void* vtable = *reinterpret_cast<void* const*>(driver);
            same = symbolBeside(vtable, "sqlite3_busy_handler") == reinterpret_cast<void*>(&sqlite3_busy_handler)
                && symbolBeside(vtable, "sqlite3_sourceid") == reinterpret_cast<void*>(&sqlite3_sourceid);
        }
        if (same && db.open()) {
            QSqlQuery q(db);
            same = q.exec(QStringLiteral("select sqlite_source_id()")) && q.next()
                && q.value(0).toString() == QString::fromLatin1(sqlite3_sourceid());
        } else {
            same = false;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return same;
}

// One short-lived connection to an existing database file. The file is opened through an SQLite
// URI with mode=rw, so a file that vanished after the existence check is not created again.
class PrefsConnection {
public:
    explicit PrefsConnection(const QString& path, Use use = Use::Write)
        : m_name(QStringLiteral("wimblo_prefs_%1").arg(connectionCounter.fetchAndAddRelaxed(1)))
    {
        ActionBudget& action = ActionBudget::ownBudget();
        action.beginCall();
        m_start = steadyMs();
        const bool ownWait = !modVaultmere::useDriverBusyTimeout && modVaultmere::driverSharesLinkedSqlite();
        const bool shortWait = use == Use::Read && m_start - lastLongWaitMs.load() < shortWaitsAfterLongWaitMs;
        m_wait.budgetMs = shortWait ? shortReadWaitMs : modVaultmere::busyTimeoutMs;
        m_wait.path = QFile::encodeName(path);
        // Without a handler of ours, SQLite's own timeout: as long as a store held unchanged may
        // cost, within what is left of the action's budget. The driver waits 5 s unless told.
        m_driverTimeoutMs = ownWait ? 0 : int(std::min<qint64>(m_wait.budgetMs, action.leftMs()));

        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        QUrl uri = QUrl::fromLocalFile(path);
        uri.setQuery(QStringLiteral("mode=rw"));
        db.setDatabaseName(QString::fromUtf8(uri.toEncoded()));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(m_driverTimeoutMs));
        m_open = db.open();
        if (!m_open || !ownWait) {
            m_ownWait = false;
            return;
        }
        m_ownWait = true;
        const QVariant handle = db.driver()->handle();
        if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
            if (sqlite3* h = *static_cast<sqlite3* const*>(handle.data()))
                sqlite3_busy_handler(h, &BusyWait::handler, &m_wait);
        } else {
            m_open = false;
        }
    }
    ~PrefsConnection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
        if (!m_ownWait) {
            // How much of its life the driver's timeout spent waiting cannot be told: all of it
            // counts, and a wait that may have run out makes the next reads short.
            const qint64 spent = steadyMs() - m_start;
            ActionBudget::ownBudget().spentMs += spent;
            m_wait.ranOut = m_driverTimeoutMs > 0 && spent >= m_driverTimeoutMs;
        }
        if (m_wait.ranOut)
            lastLongWaitMs.store(steadyMs());
    }
    PrefsConnection(const PrefsConnection&) = delete;
    PrefsConnection& operator=(const PrefsConnection&) = delete;

    bool isOpen() const { return m_open; }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
    BusyWait m_wait;
    qint64 m_start = 0;
    int m_driverTimeoutMs = 0;
    bool m_ownWait = false;
    bool m_open = false;
};

// Never bind a null text: it would be stored as SQL NULL, not as the empty text.
QString textValue(const QString& s)
{
    return s.isNull() ? QStringLiteral("") : s;
}

// The table of a store that never held anything, with what such a store knows: no proxy password,
// in the keyring or elsewhere (an entry the keyring still has from an older store is not ours).
bool createTable(QSqlDatabase& db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("CREATE TABLE prefs ( Name TEXT, Value TEXT);")))
        return false;
    QSqlQuery mark(db);
    if (!mark.prepare(QStringLiteral("insert into prefs (Name, Value) values (?, ?)")))
        return false;
    mark.addBindValue(QString(prefKeys::bProxyPassKeyring));
    mark.addBindValue(QStringLiteral("False"));
    return mark.exec();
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
                ok = createTable(db);
                ok = ok ? db.commit() : (db.rollback(), false);
            }
        }
    }
    if (!ok)
        QFile::remove(path);
    return ok;
}

enum class FileState { Good, NoTable, NotDatabase, Unknown };

// SQLite's primary result codes for a file that is no database or a damaged one.
bool isDamageCode(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    return ok && (code == 26 /* SQLITE_NOTADB */ || code == 11 /* SQLITE_CORRUPT */);
}

// What an existing store file is. A file another process holds, or one that cannot be opened,
// is Unknown: nothing is done to it.
FileState inspectExisting(const QString& path)
{
    PrefsConnection conn(path, Use::Read);
    if (!conn.isOpen())
        return FileState::Unknown;
    QSqlQuery q(conn.db());
    if (!q.exec(QStringLiteral("select count(*) from sqlite_master where type='table' and name='prefs'")))
        return isDamageCode(q.lastError()) ? FileState::NotDatabase : FileState::Unknown;
    if (!q.next())
        return FileState::Unknown;
    return q.value(0).toInt() > 0 ? FileState::Good : FileState::NoTable;
}

// SQLite's primary result codes for a lock another connection holds.
bool isBusyCode(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    return ok && (code == 5 /* SQLITE_BUSY */ || code == 6 /* SQLITE_LOCKED */);
}

// A file a transaction's work writes in step with its values. Such a transaction begins
// EXCLUSIVE, so that no reader holds up its commit once the file is written; undo puts the file
// back, while the store is still held, when the commit fails all the same.
struct AlongsideFile {
    std::function<void()> undo;
};

// Runs work in one IMMEDIATE transaction on the store at path, committed when work answers true
// and rolled back otherwise; false when the file cannot be opened or nothing was committed.
// held, when given, tells whether the transaction could not begin or commit because another
// connection held the store past the wait.
bool inWriteTransaction(const QString& path, const std::function<bool(QSqlDatabase&)>& work, bool* held = nullptr,
                        const AlongsideFile* file = nullptr)
{
    PrefsConnection conn(path);
    if (!conn.isOpen())
        return false;
    QSqlDatabase db = conn.db();
    // Holds the write lock from its start: a second writer waits out the busy timeout here, where
    // a deferred one would fail on "database is locked" without waiting.
    QSqlQuery begin(db);
    if (!begin.exec(file ? QStringLiteral("BEGIN EXCLUSIVE") : QStringLiteral("BEGIN IMMEDIATE"))) {
        if (held)
            *held = isBusyCode(begin.lastError());
        return false;
    }
    const bool ok = work(db);
    QSqlQuery end(db);
    if (!ok || !end.exec(QStringLiteral("COMMIT"))) {
        if (held && ok)
            *held = isBusyCode(end.lastError());
        if (ok && file && file->undo)
            file->undo();
        end.exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    return true;
}

// The same on the preference file; false also when it is missing.
bool inWriteTransaction(const std::function<bool(QSqlDatabase&)>& work, const AlongsideFile* file = nullptr)
{
    return modVaultmere::prefsFileExists() && inWriteTransaction(modVaultmere::prefsPath, work, nullptr, file);
}

enum class Mend { Done, Held, Failed };

Mend addMissingTable(const QString& path)
{
    bool held = false;
    const bool done = inWriteTransaction(path, [](QSqlDatabase& db) {
        QSqlQuery q(db);
        // Another copy starting at the same time may have made it meanwhile.
        if (!q.exec(QStringLiteral("select count(*) from sqlite_master where type='table' and name='prefs'")) || !q.next())
            return false;
        const bool present = q.value(0).toInt() > 0;
        q.finish();
        return present || createTable(db);
    }, &held);
    return done ? Mend::Done : held ? Mend::Held : Mend::Failed;
}

// Renames a damaged store beside itself, with its journal, so that nothing of it is lost and a
// new store can take its name.
bool setAside(const QString& path)
{
    const QString stem = path + QStringLiteral(".damaged-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString target = stem;
    for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
        target = stem + QLatin1Char('-') + QString::number(n);
    if (!QFile::rename(path, target))
        return false;
    // A journal left beside the new store would be played back into it.
    const QString journal = path + QStringLiteral("-journal");
    if (QFileInfo::exists(journal))
        QFile::rename(journal, target + QStringLiteral("-journal"));
    return true;
}

// The first row of a name, the one a read returns and a save replaces.
struct FirstRow {
    bool read = false;    // the query ran
    bool found = false;
    QVariant rowid;
    QString value;
};

FirstRow firstRow(QSqlDatabase& db, const QString& name)
{
    FirstRow row;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("select rowid, value from prefs where Name=? limit 1")))
        return row;
    q.addBindValue(textValue(name));
    if (!q.exec())
        return row;
    row.read = true;
    row.found = q.next();
    if (row.found) {
        row.rowid = q.value(0);
        row.value = q.value(1).toString();
    }
    return row;
}

// Replaces row, or adds a row named name when there was none.
bool writeRow(QSqlDatabase& db, const FirstRow& row, const QString& name, const QString& value)
{
    QSqlQuery w(db);
    bool ok = false;
    if (row.found) {
        ok = w.prepare(QStringLiteral("update prefs set Value=? where rowid=?"));
        w.addBindValue(value);
        w.addBindValue(row.rowid);
    } else {
        ok = w.prepare(QStringLiteral("insert into prefs (Name, Value) values (?, ?)"));
        w.addBindValue(textValue(name));
        w.addBindValue(value);
    }
    return ok && w.exec();
}

// The current user as the open transaction on db sees it; nullopt when it could not be read.
std::optional<QString> userIn(QSqlDatabase& db)
{
    const FirstRow row = firstRow(db, prefKeys::currUser);
    if (!row.read)
        return std::nullopt;
    return row.found ? row.value : QString(prefKeys::defaultUser);
}

// Runs work in one write transaction when user is the current user there.
modVaultmere::UserWrite inUserWriteTransaction(const QString& user, const std::function<bool(QSqlDatabase&)>& work,
                                               const AlongsideFile* file = nullptr)
{
    bool otherUser = false;
    const bool stored = inWriteTransaction(
        [&](QSqlDatabase& db) {
            const std::optional<QString> current = userIn(db);
            if (!current)
                return false;
            otherUser = *current != user;
            return !otherUser && work(db);
        },
        file);
    using modVaultmere::UserWrite;
    return stored ? UserWrite::Stored : otherUser ? UserWrite::OtherUser : UserWrite::NotStored;
}

} // namespace

namespace modVaultmere {

struct PrefsSnapshot::Impl {
    std::optional<PrefsConnection> conn;
    bool begun = false;
};

PrefsSnapshot::PrefsSnapshot()
    : d(std::make_unique<Impl>())
{
    // Without a file there is nothing stored: every value is its default.
    if (!prefsFileExists())
        return;
    d->conn.emplace(prefsPath, Use::Read);
    if (!d->conn->isOpen()) {
        m_failed = true;
        return;
    }
    QSqlQuery begin(d->conn->db());
    d->begun = begin.exec(QStringLiteral("BEGIN"));
    m_failed = !d->begun;
}

PrefsSnapshot::~PrefsSnapshot()
{
    if (d->begun) {
        QSqlQuery end(d->conn->db());
        end.exec(QStringLiteral("COMMIT"));
    }
}

std::optional<QString> PrefsSnapshot::value(const QString& name, const QString& def)
{
    if (m_failed)
        return std::nullopt;
    if (!d->conn)
        return def;
    QSqlQuery q(d->conn->db());
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("select name,value from prefs where Name=?"))) {
        m_failed = true;
        return std::nullopt;
    }
    q.addBindValue(textValue(name));
    if (!q.exec()) {
        m_failed = true;
        return std::nullopt;
    }
    return q.next() ? q.value(1).toString() : def;
}

std::optional<QString> PrefsSnapshot::user()
{
    if (!m_user && !m_failed)
        m_user = value(prefKeys::currUser, prefKeys::defaultUser);
    return m_failed ? std::nullopt : m_user;
}

std::optional<QString> PrefsSnapshot::userValue(QLatin1StringView key, const QString& def)
{
    const std::optional<QString> u = user();
    if (!u)
        return std::nullopt;
    return value(*u + key, def);
}

bool prefsFileExists()
{
    return !prefsPath.isEmpty() && QFileInfo(prefsPath).isFile();
}

void setPrefsPath()
{
    const QString folder = modUsefulFunctions::getProgramFolder();
    prefsPath = folder.isEmpty() ? QString() : folder + QStringLiteral("/prefs.rsd");
}

void createDatabase()
{
    createDatabasePending = false;
    if (prefsFileExists()) {
        switch (inspectExisting(prefsPath)) {
        case FileState::Good:
            return;
        case FileState::Unknown:
            createDatabasePending = true;
            return;
        case FileState::NoTable: {
            // What is left when an earlier first start died between making the file and its table.
            // Held by another copy (which may be adding it too), it is left as it is for now.
            const Mend mend = addMissingTable(prefsPath);
            createDatabasePending = mend == Mend::Held;
            if (mend == Mend::Failed)
                modLanguages::myMsgBox(QStringLiteral("VAULTMERE04"));
            return;
        }
        case FileState::NotDatabase:
            if (!setAside(prefsPath)) {
                modLanguages::myMsgBox(QStringLiteral("VAULTMERE04"));
                return;
            }
            if (tryCreateDatabase()) {
                modLanguages::myMsgBox(QStringLiteral("VAULTMERE05"));
                return;
            }
            break;   // made below as at a first start, with its message on failure
        }
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (prefsFileExists())
            return;
        if (!tryCreateDatabase())
            modLanguages::myMsgBox(QStringLiteral("VAULTMERE04"));
    }
}

QString getPrefsData(const QString& name, const QString& def)
{
    return readPrefsData(name, def).value_or(def);
}

std::optional<QString> readPrefsData(const QString& name, const QString& def)
{
    PrefsSnapshot read;
    return read.value(name, def);
}

bool savePrefsData(const QString& name, const QString& value)
{
    return inWriteTransaction([&](QSqlDatabase& db) {
        const FirstRow row = firstRow(db, name);
        return row.read && writeRow(db, row, name, textValue(value));
    });
}

std::optional<QString> readCurrentUser()
{
    PrefsSnapshot read;
    return read.user();
}

std::optional<QString> readUserPrefsData(QLatin1StringView key, const QString& def)
{
    PrefsSnapshot read;
    return read.userValue(key, def);
}

UserWrite saveUserPrefsData(const QString& user, QLatin1StringView key, const QString& value)
{
    return saveUserPrefsData(user, {{key, value}});
}

namespace {
// Each value under prefix followed by its key: a user's name, or nothing for global values.
bool writeRows(QSqlDatabase& db, const QString& prefix, const UserValues& values)
{
    for (const auto& [key, value] : values) {
        const QString name = prefix + key;
        const FirstRow row = firstRow(db, name);
        if (!row.read || !writeRow(db, row, name, textValue(value)))
            return false;
    }
    return true;
}
} // namespace

bool savePrefsValues(const Values& values, const std::optional<std::pair<QLatin1StringView, QString>>& onlyWhile)
{
    return inWriteTransaction([&](QSqlDatabase& db) {
        if (onlyWhile) {
            const FirstRow row = firstRow(db, onlyWhile->first);
            if (!row.read || (row.found ? row.value : QString()) != onlyWhile->second)
                return false;
        }
        return writeRows(db, QString(), values);
    });
}

UserWrite saveUserPrefsData(const QString& user, const UserValues& values)
{
    return inUserWriteTransaction(user, [&](QSqlDatabase& db) { return writeRows(db, user, values); });
}

UserWrite saveUserPrefsData(const QString& user, const UserValues& values, const std::function<bool()>& writeFile,
                            const std::function<void()>& undoFile)
{
    const AlongsideFile file{undoFile};
    return inUserWriteTransaction(
        user, [&](QSqlDatabase& db) { return writeRows(db, user, values) && writeFile(); }, &file);
}

ActionWait::ActionWait()
{
    ActionBudget& action = ActionBudget::ownBudget();
    if (action.scopes++ == 0) {
        action.spentMs = 0;
        action.limitMs = actionWaitMs;
    }
}

ActionWait::~ActionWait()
{
    --ActionBudget::ownBudget().scopes;
}

bool driverSharesLinkedSqlite()
{
    static const bool same = checkDriverSharesSqlite();
    return same;
}

} // namespace modVaultmere

namespace {

// Inside a write transaction: the first row of name made anew by change from its value (def when
// there is none); stored is what was written.
bool changeRow(QSqlDatabase& db, const QString& name, const QString& def,
               const std::function<QString(const QString&)>& change, QString& stored)
{
    const FirstRow row = firstRow(db, name);
    if (!row.read)
        return false;
    stored = change(row.found ? row.value : def);
    return !stored.isNull() && writeRow(db, row, name, stored);
}

} // namespace

namespace modVaultmere {

QString updatePrefsData(const QString& name, const QString& def, const std::function<QString(const QString&)>& change)
{
    QString stored;
    const bool ok = inWriteTransaction([&](QSqlDatabase& db) { return changeRow(db, name, def, change, stored); });
    return ok ? stored : QString();
}

UserUpdate updateUserPrefsData(const QString& user, QLatin1StringView key, const QString& def,
                               const std::function<QString(const QString&)>& change)
{
    UserUpdate update;
    update.result = inUserWriteTransaction(
        user, [&](QSqlDatabase& db) { return changeRow(db, user + key, def, change, update.stored); });
    if (update.result != UserWrite::Stored)
        update.stored.clear();
    return update;
}

} // namespace modVaultmere
