#pragma once
// The preference store: one SQLite file "prefs.rsd" in the data folder, table prefs(Name, Value).
#include <QString>

namespace modVaultmere {
// Path of the database file; set at start-up (setPrefsPath), before any read or write.
inline QString prefsPath;

// Fixes prefsPath to the data folder's "prefs.rsd".
void setPrefsPath();
// Creates the database file and its table when the file is missing; reports failure through
// the message seam. Only this routine ever creates the file.
void createDatabase();
// Value of the first stored row named name; def when none; "" when the file is missing or unreadable.
QString getPrefsData(const QString& name, const QString& def);
// Replaces or adds the row named name, in one transaction; does nothing when the file is missing.
void savePrefsData(const QString& name, const QString& value);
} // namespace modVaultmere
