#pragma once
// The translation-file service: fetches newer language files into the data folder.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace modLanguages {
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
// notReplaced receives the names of the files left as they were; notWritten those of them whose
// reply was taken but could not be written (the others were refused or not fetched).
bool downloadLanguageFiles(QStringList* notReplaced = nullptr, QStringList* notWritten = nullptr);
} // namespace modLanguages
