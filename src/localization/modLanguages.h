#pragma once
// The translation engine: language list, loading, texts by key, window translation,
// and the upkeep of the language files and the help page in the data folder.
#include <QByteArray>
#include <QString>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QUrl>

#include <functional>

class QWidget;

namespace modLanguages {
inline QString strLang;
inline QStringList aLangList;
inline QStringList aLangData;
inline QStringList aMessages;
inline QString strLangShort = QStringLiteral("en");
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

// --- built-in messages and texts by key ---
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

// --- language files and loading ---
// The offered language names; refreshes the program file from the packaged copy.
QStringList ListLangs();
// Loads the language whose English name matches name.
void LoadLang(const QString& name);
// Default language name for a language code ("" = the system's locale).
QString constLang(const QString& language = QString());
// The 56 names offered when there is no program file.
QStringList builtInLanguageNames();

// --- window translation ---
void translateForm(QWidget* w, const QString& formKey);

// --- language-file provisioning ---
// Version stamp: major then minor in decimal, no separator (3.5 gives "35").
QString versionStamp(int major, int minor);
// Writes the packaged language files into the data folder when the application version changed.
void createLanguageFiles();

// --- translation-file service ---
// http:// + the global "sLangServiceHost" (host[:port], else rbWebsiteCaption) + path, with
// the query values percent-encoded; an invalid address when the host is unusable.
QUrl languageServiceUrl(const QString& path, const QList<QPair<QString, QString>>& query = {});
// Whether a reply may replace a language file: status 200, within the cap, valid UTF-8, and
// reading whole as a language file. text receives it trimmed.
bool isLanguageFileReply(int status, const QByteArray& body, QString* text = nullptr);
// Each replaces its file in the data folder with the service's copy when that is a file of the
// same kind that loses no language and serves the language in use; false leaves it as it was.
bool DownloadLanguageLocal();
bool DownloadLanguageHelp();
bool downloadLanguageShared();
// The help file when missing, then the program and shared files; true only when all succeeded.
// notReplaced receives the names of the files left as they were.
bool downloadLanguageFiles(QStringList* notReplaced = nullptr);

// --- help page builders ---
void LoadHelp(const QString& name);
void LoadHelpLocal();
void LoadHelpLocalNew(const QString& name);
} // namespace modLanguages

// Packaged language texts (files in the Resources folder), decoded as UTF-8.
QString LocalizationLocal();
QString LocalizationGlobal();
QString HelpEN();
