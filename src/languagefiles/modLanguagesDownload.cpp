// Downloads of the language files from the translation-file service.
#include "languagefiles/modLanguagesDownload.h"
#include "foundation/PrefKeys.h"
#include "languagefiles/LanguageFileCheck.h"
#include "languagefiles/modLanguagesFiles.h"

#include "localization/LanguageFileText.h"
#include "localization/modLanguages.h"

#include "foundation/modTessaro.h"
#include "foundation/modUsefulFunctions.h"
#include "foundation/modVaultmere.h"

#include <QFile>
#include <QStringDecoder>

using namespace modLanguages::filetext;

namespace modLanguages {

QUrl languageServiceUrl(const QString& path, const QList<QPair<QString, QString>>& query)
{
    QString host = modVaultmere::getPrefsData(prefKeys::sLangServiceHost, QString()).trimmed();
    if (host.isEmpty())
        host = modTessaro::rbWebsiteCaption.trimmed();
    // host[:port] only: anything that would add a user, a path or a query makes no address.
    for (const QChar c : host) {
        if (c == u'/' || c == u'@' || c == u'?' || c == u'#' || c == u'\\' || c.isSpace())
            return QUrl();
    }
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setAuthority(host, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return QUrl();
    url.setPath(path);
    if (!query.isEmpty()) {
        QByteArray text;
        for (const auto& [key, value] : query) {
            if (!text.isEmpty())
                text += '&';
            text += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
        }
        url.setQuery(QString::fromLatin1(text), QUrl::StrictMode);
    }
    return url.isValid() ? url : QUrl();
}

namespace {

bool readsAsLanguageFile(const QString& t)
{
    static const QString open = QStringLiteral("<LANGUAGE_GROUP");
    static const QString close = QStringLiteral("</LANGUAGE_GROUP>");
    if (t.indexOf(QStringLiteral("<?xml"), 0, Qt::CaseInsensitive) < 0)
        return false;
    bool hasVersion = false;
    between(t, QStringLiteral("<LOCALIZATION_FILE_VERSION>"), QStringLiteral("</LOCALIZATION_FILE_VERSION>"), &hasVersion);
    if (!hasVersion)
        return false;

    // One pass: every group closes before the next one opens, and each has a name and items.
    qsizetype start = t.indexOf(open, 0, Qt::CaseInsensitive);
    if (start < 0)
        return false;
    qsizetype end = 0;
    while (start >= 0) {
        const qsizetype from = start + open.size();
        const qsizetype closeAt = t.indexOf(close, from, Qt::CaseInsensitive);
        if (closeAt < 0)
            return false;
        const qsizetype next = t.indexOf(open, from, Qt::CaseInsensitive);
        if (next >= 0 && next < closeAt)
            return false;
        const QString group = t.mid(start, closeAt - start);
        bool named = false;
        bool hasItems = false;
        between(group, QStringLiteral("<LANGUAGE_NAME>"), QStringLiteral("</LANGUAGE_NAME>"), &named);
        groupItems(group, &hasItems);
        if (!named || !hasItems)
            return false;
        end = closeAt + close.size();
        start = next;
    }
    return QStringView(t).mid(end).trimmed().isEmpty();
}

QString packagedCopy(LanguageFileKind kind)
{
    switch (kind) {
    case LanguageFileKind::Program: return LocalizationLocal();
    case LanguageFileKind::Shared: return LocalizationGlobal();
    case LanguageFileKind::Help: return HelpEN();
    }
    return QString();
}

// Set while downloadLanguageFiles runs: the files whose reply was taken but could not be written.
QStringList* unwritten = nullptr;

bool written(const QString& path, const QString& fileName, const QByteArray& bytes)
{
    if (writeAtomic(path, bytes))
        return true;
    if (unwritten)
        unwritten->append(fileName);
    return false;
}

// Fetches one language file and replaces path with it when the reply is a whole language file
// of that kind that loses nothing the current file gives.
bool downloadInto(LanguageFileKind kind, const QString& fileName, const QString& docId, const QString& version,
                  bool blankWhenNoDocument)
{
    const QString folder = dataFolder();
    if (folder.isEmpty())
        return false;
    const QString path = folder + u'/' + fileName;
    if (blankWhenNoDocument && docId == QLatin1String("0"))
        return written(path, fileName, QByteArrayLiteral(" "));

    const QUrl url = languageServiceUrl(QStringLiteral("/view.asp"),
                                        {{QStringLiteral("doc_id"), docId}, {QStringLiteral("version"), version}});
    if (!url.isValid())
        return false;
    const modUsefulFunctions::FetchResult r = modUsefulFunctions::fetchURL(url.toString(QUrl::FullyEncoded), nullptr, 30);
    if (r.outcome != modUsefulFunctions::FetchResult::Outcome::Answer)
        return false;
    QString text;
    if (!isLanguageFileReply(r.status, r.body, &text))
        return false;
    if (!isFitReplacement(kind, text, readUtf8(path), packagedCopy(kind), strLang))
        return false;
    return written(path, fileName, text.toUtf8());
}

} // namespace

bool isLanguageFileReply(int status, const QByteArray& body, QString* text)
{
    if (status != 200 || body.size() > modUsefulFunctions::kMaxTextBytes)
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString decoded = decoder(body);
    if (decoder.hasError() || !readsAsLanguageFile(decoded))
        return false;
    if (text)
        *text = decoded.trimmed();
    return true;
}

bool DownloadLanguageLocal()
{
    return downloadInto(LanguageFileKind::Program, QStringLiteral("Localization.xml"), QString::number(modProgramSpecific::rbLanguageID), langVersion, true);
}

bool DownloadLanguageHelp()
{
    // A version change whose stamp the store did not take yet would remove this help at the
    // next start: it is finished first, where the store takes the stamp now.
    if (languageFilesPending())
        createLanguageFiles();
    return downloadInto(LanguageFileKind::Help, QStringLiteral("Help.xml"), QString::number(modProgramSpecific::rbLanguageHelpID), helpVersion, true);
}

bool downloadLanguageShared()
{
    return downloadInto(LanguageFileKind::Shared, QStringLiteral("LocalizationGlobal.xml"), QStringLiteral("100"), langVersionGlobal, false);
}

bool downloadLanguageFiles(QStringList* notReplaced, QStringList* notWritten)
{
    QStringList failed;
    QStringList failedWrites;
    unwritten = &failedWrites;
    const QString folder = dataFolder();
    // A help file already at hand is never fetched again here.
    if ((folder.isEmpty() || !QFile::exists(folder + QStringLiteral("/Help.xml"))) && !DownloadLanguageHelp())
        failed << QStringLiteral("Help.xml");
    if (!DownloadLanguageLocal())
        failed << QStringLiteral("Localization.xml");
    if (!downloadLanguageShared())
        failed << QStringLiteral("LocalizationGlobal.xml");
    unwritten = nullptr;
    if (notReplaced)
        *notReplaced = failed;
    if (notWritten)
        *notWritten = failedWrites;
    return failed.isEmpty();
}

} // namespace modLanguages
