#pragma once
// The preference store: one SQLite file "prefs.rsd" in the data folder, table prefs(Name, Value).
// Every call opens the file, runs its statements and closes it again; nothing is cached.
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace modVaultmere {
// Path of the database file; set at start-up (setPrefsPath), before any read or write.
inline QString prefsPath;

// Creates the data folder when missing and fixes prefsPath to its "prefs.rsd".
void setPrefsPath();
// Same as setPrefsPath.
inline void setDBPaths() { setPrefsPath(); }
// Creates the database file (owner-only) and its table when the file is missing; on failure
// shows "VAULTMERE04" and tries once more. Only this routine ever creates the file. An existing
// file without the table gets it; a file that is no database is renamed beside itself
// ("prefs.rsd.damaged-<time>"), a new store is made in its place and "VAULTMERE05" is shown.
// A store held by another process past the wait is left as it is, without a message, and
// createDatabasePending says so.
void createDatabase();
// The last createDatabase left a store that another process held as it was, not knowing whether
// it has its table or not having added it: createDatabase is to run again once the store frees.
inline bool createDatabasePending = false;
// Whether the database file is there: without it nothing is ever stored, while a write that a
// held store refused may be stored later.
bool prefsFileExists();
// Value of the first stored row named name; def when there is none, and also when the file
// is missing, unreadable or no preference database. Only for values whose default does no harm
// when the store cannot be read: readPrefsData tells that case apart.
QString getPrefsData(const QString& name, const QString& def);
// Value of the first stored row named name; def when there is none or the file is missing;
// nullopt when the store could not be read (held by another process past the busy timeout,
// damaged, without its table).
std::optional<QString> readPrefsData(const QString& name, const QString& def);
// Replaces the first row named name or adds one, in one transaction; false (nothing stored) when
// the file is missing or cannot be written.
bool savePrefsData(const QString& name, const QString& value);
// Stores each value under its name, all in one transaction; with onlyWhile, only while the name it
// gives still holds that value (an empty text when there is no row). False when nothing was stored.
using Values = std::vector<std::pair<QLatin1StringView, QString>>;
bool savePrefsValues(const Values& values,
                     const std::optional<std::pair<QLatin1StringView, QString>>& onlyWhile = std::nullopt);

// A per-user preference is stored under the user's name followed directly by its key. The reads
// below take the current user ("currUser", "Default" when none is stored) in the same
// transaction as the value: a user that could not be read is never taken for "Default", and
// nothing is read for it.

// The current user; nullopt when the store could not be read.
std::optional<QString> readCurrentUser();
// The current user's value of key; def when there is none (or no file); nullopt when the store
// could not be read.
std::optional<QString> readUserPrefsData(QLatin1StringView key, const QString& def);

// What became of a change of one user's preferences.
enum class UserWrite {
    Stored,
    NotStored,   // the store could not be read or written, or the file is missing
    OtherUser,   // the user named is not the current one any more: nothing was stored
};
// A change is made for the user the caller shows (a window keeps the user of its last fill):
// in the same IMMEDIATE transaction the store checks that this user is still the current one,
// so that a user chosen meanwhile, by another copy of the program too, never gets the change.
// A user exists as soon as "currUser" names it (the list "Users" only offers names), so being
// current is all there is to check.
// Stores each value under user's key, all in one transaction.
UserWrite saveUserPrefsData(const QString& user, QLatin1StringView key, const QString& value);
using UserValues = Values;
UserWrite saveUserPrefsData(const QString& user, const UserValues& values);
// The same with a file that has to agree with the values: writeFile runs once they are written,
// while the store is held by this copy alone, just before the commit, so that no other copy's
// file or values come between. writeFile answering false stores nothing (it leaves the file as it
// was); undoFile puts the file back when the commit fails after it, while the store is still held.
UserWrite saveUserPrefsData(const QString& user, const UserValues& values, const std::function<bool()>& writeFile,
                            const std::function<void()>& undoFile);

// How long one call waits on a store another process holds without changing it, in
// milliseconds. Other copies' ordinary writes, however many follow each other, change the store
// and are waited for, within the action's budget below.
inline constexpr int busyTimeoutMs = 500;
// How long one action (a click, a window opened, a page judged, a line logged) waits on the
// store in all, however many calls it makes: store calls run on the window's thread. An action
// is what a thread does between two waits of its event loop. On a thread that runs no event loop
// (a worker) every call is one of its own and may wait up to ten times busyTimeoutMs while other
// copies keep writing, unless an ActionWait groups calls under this budget, as the start does for
// all its calls before the first window. A call that runs out of its budget fails.
inline constexpr int actionWaitMs = 1500;

// The store calls made while it lives share one wait budget, on a thread without an event loop.
class ActionWait {
public:
    ActionWait();
    ~ActionWait();
    ActionWait(const ActionWait&) = delete;
    ActionWait& operator=(const ActionWait&) = delete;
};

// Does the Qt SQLite driver run on the very SQLite library this program links (checked once)?
// Then the store sets its own busy handler on each connection. Otherwise it never calls into the
// driver's handle and uses SQLite's busy timeout through the driver's connect option instead,
// bounded by the same budgets.
bool driverSharesLinkedSqlite();
// For tests: use the driver's busy timeout although the library is shared.
inline bool useDriverBusyTimeout = false;

// One read transaction: every value read through it comes from one state of the store, which no
// writer changes until the object ends. Once a read failed, every later one fails too.
class PrefsSnapshot {
public:
    PrefsSnapshot();
    ~PrefsSnapshot();
    PrefsSnapshot(const PrefsSnapshot&) = delete;
    PrefsSnapshot& operator=(const PrefsSnapshot&) = delete;
    // Value of name, def when there is none (or no file); nullopt when the store could not be read.
    std::optional<QString> value(const QString& name, const QString& def);
    // The current user in this state of the store; nullopt when it could not be read.
    std::optional<QString> user();
    // The current user's value of key; nullopt when the user or the value could not be read.
    std::optional<QString> userValue(QLatin1StringView key, const QString& def);
    bool failed() const { return m_failed; }

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    bool m_failed = false;
    std::optional<QString> m_user;
};
// Reads the value of name (def when there is none), lets change make the new value from it and
// stores that, all in one IMMEDIATE transaction: no other writer, in this copy of the program or
// another, comes between the read and the write. Returns the stored value; a null text when
// nothing was stored (file missing or not writable, or change returned a null text).
QString updatePrefsData(const QString& name, const QString& def, const std::function<QString(const QString& current)>& change);
// The same for user's key, user checked as by saveUserPrefsData; stored is null unless result is
// Stored.
struct UserUpdate {
    UserWrite result = UserWrite::NotStored;
    QString stored;
};
UserUpdate updateUserPrefsData(const QString& user, QLatin1StringView key, const QString& def,
                               const std::function<QString(const QString& current)>& change);
} // namespace modVaultmere
