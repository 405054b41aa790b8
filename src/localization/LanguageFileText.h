#pragma once
// Plain-text readers of the language-file layout, shared by the language loader and the
// help page builders. Every search ignores letter case; nothing is parsed as XML.
#include "platform/WriteAtomic.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace modLanguages::filetext {

// Whole file as UTF-8; "" when it cannot be read.
QString readUtf8(const QString& path);
using platform::writeAtomic;
// The data folder, created when missing; "" when there is none.
QString dataFolder();

// Text after the first open tag up to the next "<" or ">" (or the end); found=false when
// the tag is absent.
QString valueAfter(const QString& text, const QString& openTag, bool* found = nullptr);
// Text between the first open tag and the first close tag after it; found=false when either
// is missing.
QString between(const QString& text, const QString& openTag, const QString& closeTag, bool* found = nullptr);

// Walks the "<LANGUAGE_GROUP" ... "</LANGUAGE_GROUP>" blocks in file order. The visitor gets
// each group's text (from its opening tag up to the closing tag) and returns true to stop.
// An unterminated group ends the walk; a closing tag before the next opening one is skipped.
void scanGroups(const QString& text, const std::function<bool(const QString& group)>& visit);
// The group's language name, exactly as written between its first name tags ("" when damaged).
QString groupName(const QString& group);
// The part of a language name before its first "-", trimmed ("English" from "English - English"),
// by which the language loader matches a group; dropStar first removes the first "*".
QString englishPart(QString name, bool dropStar);
// The group's items text ("" when missing).
QString groupItems(const QString& group, bool* found = nullptr);

// Splits at CR LF, CR and LF alike.
QStringList splitLines(const QString& text);
// Replaces every occurrence of each placeholder, ignoring case.
QString fillAllPlaceholders(QString text);

} // namespace modLanguages::filetext
