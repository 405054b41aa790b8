#pragma once
// The language files in the data folder (written from the packaged copies) and the help page
// built from them.
#include <QString>

namespace modLanguages {
// --- language-file provisioning ---
// Version stamp: major then minor in decimal, no separator (3.5 gives "35").
QString versionStamp(int major, int minor);
// Writes the packaged language files into the data folder when the application version changed
// (or one is missing). False when the stored version could not be read (nothing was removed and
// no version stored) or a new version could not be stored (the files were made; the help file
// is not removed again): it is to be called again once the store reads and takes writes.
bool createLanguageFiles();
// A version change was made in this run but its stamp is not stored yet.
bool languageFilesPending();

// --- help page builders ---
void LoadHelp(const QString& name);
void LoadHelpLocal();
void LoadHelpLocalNew(const QString& name);
} // namespace modLanguages
