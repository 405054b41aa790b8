#pragma once
// The language files in the data folder (written from the packaged copies) and the help page
// built from them.
#include <QString>

namespace modLanguages {
// --- language-file provisioning ---
// Version stamp: major then minor in decimal, no separator (3.5 gives "35").
QString versionStamp(int major, int minor);
// Writes the packaged language files into the data folder when the application version changed.
void createLanguageFiles();

// --- help page builders ---
void LoadHelp(const QString& name);
void LoadHelpLocal();
void LoadHelpLocalNew(const QString& name);
} // namespace modLanguages
