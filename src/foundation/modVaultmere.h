#pragma once
// The preference store: one SQLite file "prefs.rsd" in the data folder, table prefs(Name, Value).
// Every call opens the file, runs its statements and closes it again; nothing is cached.
#include <QString>

#include <functional>

namespace modVaultmere {
// Path of the database file; set at start-up (setPrefsPath), before any read or write.
inline QString prefsPath;

// Creates the data folder when missing and fixes prefsPath to its "prefs.rsd".
void setPrefsPath();
// Same as setPrefsPath.
inline void setDBPaths() { setPrefsPath(); }
// Creates the database file (owner-only) and its table when the file is missing; on failure
// shows "VAULTMERE04" and tries once more. Only this routine ever creates the file.
void createDatabase();
// Value of the first stored row named name; def when there is none, and also when the file
// is missing, unreadable or no preference database.
QString getPrefsData(const QString& name, const QString& def);
// Replaces the first row named name or adds one, in one transaction; dropped silently when the
// file is missing or cannot be written.
void savePrefsData(const QString& name, const QString& value);
// Reads the value of name (def when there is none), lets change make the new value from it and
// stores that, all in one IMMEDIATE transaction: no other writer, in this copy of the program or
// another, comes between the read and the write. Returns the stored value; a null text when
// nothing was stored (file missing or not writable, or change returned a null text).
QString updatePrefsData(const QString& name, const QString& def, const std::function<QString(const QString& current)>& change);
} // namespace modVaultmere
