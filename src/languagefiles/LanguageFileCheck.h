#pragma once
// Whether a downloaded language file may take the place of the one in the data folder: it
// must be the same kind of file and lose nothing the current one gives.
#include <QString>

namespace modLanguages {

enum class LanguageFileKind { Program, Shared, Help };

// fresh: the reply, already known to read whole as a language file. current: the file it would
// replace ("" when there is none). reference: a file of the same kind to recognise the kind by
// (the packaged copy; "" when there is none). language: the language in use, as stored.
// Fit when fresh
//  - holds a group of every language name the current file holds;
//  - for the help file: holds a group of the language in use whose items are the help item
//    ("APP_HELP_HTML") and no caption lines;
//  - for the other files: the group of the language in use, when there is one, yields item
//    lines, and the item keys share at least one key with the reference (when it has any).
bool isFitReplacement(LanguageFileKind kind, const QString& fresh, const QString& current, const QString& reference,
                      const QString& language);

} // namespace modLanguages
