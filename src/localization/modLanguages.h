#pragma once
// The translation engine: language list, loading, texts by key, window translation.
#include <QString>
#include <QStringList>

class QWidget;

namespace modLanguages {
inline QString strLang;
inline QStringList aLangList;
inline QString langTransSource = QStringLiteral("Human");
inline QString langVersion = QStringLiteral("0");
inline QString langVersionGlobal = QStringLiteral("0");
inline QString helpVersion = QStringLiteral("1");
inline QString strHelpFile;
inline QString rbCaptionLocal;
inline QWidget* frmCalling = nullptr;
inline QString frmCallingName;
inline bool bNoTrans = false;

// Builds the built-in English message table.
void initMessages();
// Built-in English text of key ("" when unknown); never consults the loaded language.
QString getMessage(const QString& key);
// Current language's text of key, else the built-in English text; placeholders filled.
QString getCaption(const QString& key);
// Modal message box with the text of key.
void myMsgBox(const QString& key);
void translateForm(QWidget* w, const QString& formKey);
void LoadLang(const QString& name);
} // namespace modLanguages
