#pragma once
// Texts by key: the built-in English message table, the loaded language's texts, and the
// message box that shows one of them. The language engine (localization/modLanguages) fills
// aLangData and strLangShort when it loads a language.
#include <QString>
#include <QStringList>

namespace modLanguages {
inline QStringList aLangData;
inline QStringList aMessages;
inline QString strLangShort = QStringLiteral("en");

// Builds the built-in English message table (aMessages).
void setMessages();
// Same as setMessages.
void initMessages();
// Built-in English text of key ("" when unknown); never consults the loaded language.
QString getMessage(const QString& key);
// Current language's text of key, else the built-in English text; placeholders filled.
QString getCaption(const QString& key);
// Modal message box with the text of "MSG_" + key.
void myMsgBox(const QString& key);
// "#googtrans/en/<code>" for the maker's own websites in another language, else "".
QString googleLangString();
} // namespace modLanguages
