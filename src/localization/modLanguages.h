#pragma once
// The translation engine: language list, loading and window translation. Texts by key are in
// foundation/Captions.h; the language files, their service and the help page in
// languagefiles/modLanguagesFiles.h.
#include <QByteArray>
#include <QString>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QUrl>

#include <functional>

#include "foundation/Captions.h"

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

// The main window plugs its initListColumns in here; translateForm calls it for "FRMMAIN".
inline std::function<void()> frmMainInitListColumns;

// --- language files and loading ---
// The offered language names; refreshes the program file from the packaged copy.
QStringList ListLangs();
// Loads the language whose English name matches name.
void LoadLang(const QString& name);
// Default language name for a language code ("" = the system's locale).
QString constLang(const QString& language = QString());
// The 56 names offered when there is no program file.
QStringList builtInLanguageNames();

// --- window translation (translateForm.cpp) ---
void translateForm(QWidget* w, const QString& formKey);
} // namespace modLanguages

// Packaged language texts (files in the Resources folder), decoded as UTF-8.
QString LocalizationLocal();
QString LocalizationGlobal();
QString HelpEN();
