#pragma once
// Whether a downloaded language file may take the place of the one in the data folder: it
// must be the same kind of file and lose (almost) nothing the current one gives.
#include <QString>

namespace modLanguages {

enum class LanguageFileKind { Program, Shared, Help };

// fresh: the reply, already known to read whole as a language file. current: the file it would
// replace ("" when there is none). reference: a file of the same kind to recognise the kind by
// (the packaged copy; "" when there is none). language: the language in use, as stored.
// Fit when fresh
//  - holds, for every group of the current file, the group its loader would take for that
//    name (the help file's by the whole name, the others' by the English part before "-"),
//    and that group keeps at least 90 % of the texts (caption keys and help item) it has now;
//  - for the help file: holds a group of the language in use whose items are the help item
//    ("APP_HELP_HTML") and no caption lines;
//  - for the other files: the group of the language in use, when there is one, yields item
//    lines, and the item keys share at least one key with the reference (when it has any).
bool isFitReplacement(LanguageFileKind kind, const QString& fresh, const QString& current, const QString& reference,
                      const QString& language);

} // namespace modLanguages
