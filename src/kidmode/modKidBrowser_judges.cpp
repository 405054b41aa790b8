// The page-load judges: site rules, worthiness, ad servers, pop-ups, the refusal beep and the
// recognition of the program's own generated pages.
#include "kidmode/modKidBrowser.h"
#include "foundation/PrefKeys.h"
#include "kidmode/modKidBrowser_p.h"

#include "localization/modLanguages.h"
#include "platform/Seams.h"
#include "foundation/modGlobals.h"
#include "foundation/PackagedItems.h"
#include "foundation/modTessaro.h"
#include "foundation/modUsefulFunctions.h"
#include "foundation/modVaultmere.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QUrl>

#include <unordered_set>

using namespace modUsefulFunctions;

namespace modKidBrowser {

namespace {

bool isBlank(const QString& url)
{
    return url.compare(QLatin1String("about:blank"), Qt::CaseInsensitive) == 0;
}

} // namespace

bool isWebAddress(const QString& url)
{
    const qsizetype c = url.indexOf(QLatin1Char(':'));
    if (c < 0)
        return false;
    const QStringView scheme = QStringView(url).left(c);
    return scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) == 0
        || scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

namespace {
// Where the host of an address starts and ends: after the first "://" (or at the start), up to
// a second "://" or the first "/" after it.
void hostRange(QStringView url, qsizetype& start, qsizetype& end)
{
    static const QString sep = QStringLiteral("://");
    start = url.indexOf(sep);
    end = url.size();
    if (start >= 0) {
        start += sep.size();
        const qsizetype second = url.indexOf(sep, start);
        if (second >= 0)
            end = second;
    } else {
        start = 0;
    }
    const qsizetype slash = url.indexOf(QLatin1Char('/'), start);
    if (slash >= 0 && slash < end)
        end = slash;
}
} // namespace

// The host less its first label when it has three or more: getURLDomain's answer without a copy.
QStringView domainOf(QStringView url)
{
    qsizetype start, end;
    hostRange(url, start, end);
    QStringView host = url.mid(start, end - start);
    const qsizetype firstDot = host.indexOf(QLatin1Char('.'));
    if (firstDot >= 0 && host.indexOf(QLatin1Char('.'), firstDot + 1) >= 0)
        host = host.mid(firstDot + 1);
    return host;
}

// getURLBase of an address whose scheme (text before its first ":") is not empty: then the
// base is the address up to the end of its host.
QStringView baseOf(QStringView url)
{
    qsizetype start, end;
    hostRange(url, start, end);
    return url.left(end);
}

namespace {

struct ViewHash {
    using is_transparent = void;
    size_t operator()(QStringView v) const noexcept { return qHash(v); }
};
struct ViewEq {
    using is_transparent = void;
    bool operator()(QStringView a, QStringView b) const noexcept { return a == b; }
};

// The ad-server lookup: lower-cased entries of aAdServers, kept in step with the list.
struct AdIndex {
    std::unordered_set<QString, ViewHash, ViewEq> hosts;
    qsizetype indexed = 0;
};
AdIndex& adIndex()
{
    static AdIndex idx;
    return idx;
}

void syncAdIndex()
{
    AdIndex& idx = adIndex();
    if (aAdServers.size() < idx.indexed) {
        idx.hosts.clear();
        idx.indexed = 0;
    }
    if (idx.indexed == 0 && !aAdServers.isEmpty())
        idx.hosts.reserve(size_t(aAdServers.size()));
    for (; idx.indexed < aAdServers.size(); ++idx.indexed)
        idx.hosts.insert(aAdServers.at(idx.indexed).toLower());
}

// getCaption of a reason key, remembered while the texts it depends on stay the same (the
// copies share the live values' data, so any change to them shows as another data pointer).
QString reasonCaption(const char* key)
{
    struct Cache {
        QStringList langData, messages;
        QString progName, company, caption, url;
        QHash<const char*, QString> texts;   // keyed by the literal's address
    };
    static Cache c;
    auto same = [](const auto& held, const auto& live) {
        return held.constData() == live.constData() && held.size() == live.size();
    };
    if (!same(c.langData, modLanguages::aLangData) || !same(c.messages, modLanguages::aMessages)
        || !same(c.progName, modTessaro::rbProgName) || !same(c.company, modTessaro::rbCompany)
        || !same(c.caption, modTessaro::rbWebsiteCaption) || !same(c.url, modTessaro::rbWebsiteURL)) {
        c = Cache{modLanguages::aLangData, modLanguages::aMessages, modTessaro::rbProgName,
                  modTessaro::rbCompany, modTessaro::rbWebsiteCaption, modTessaro::rbWebsiteURL, {}};
    }
    auto it = c.texts.constFind(key);
    if (it == c.texts.constEnd())
        it = c.texts.insert(key, modLanguages::getCaption(QLatin1String(key)));
    return *it;
}

bool isDataFolderFile(const QString& url, const QString& fileName)
{
    if (!url.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return false;
    const QUrl u(url);
    if (!u.isLocalFile() || u.hasQuery() || u.hasFragment())
        return false;
    const QString folder = getProgramFolder();
    if (folder.isEmpty())
        return false;
    return QDir::cleanPath(u.toLocalFile()) == QDir::cleanPath(folder + QLatin1Char('/') + fileName);
}

} // namespace

// ------------------------------------------------------------------ site rules

bool isWebsiteAccepted(const QString& url)
{
    if (isBlank(url))
        return true;

    bool verdict = true;
    bool found = false;
    const char* reasonKey = nullptr;   // the last reason written; its text is looked up once
    bool exact = false;                 // some record's address equals this one (letter case aside)
    bool exactKnown = false;
    QString lower;

    if (isWebAddress(url)) {
        lower = url.toLower();
        // The address parts, as views into the lower-cased copy (same answers as getURLDomain,
        // getURLBase and getURLDirectory give for a web address).
        const QStringView domain = domainOf(lower);
        const QStringView base = baseOf(lower);
        const QStringView remainder = QStringView(lower).mid(base.size());
        const QStringView dir = remainder.size() < 2 ? QStringView(u"/") : remainder;
        const int depth = int(lower.count(QLatin1Char('/')));
        const int dirPieces = int(dir.count(QLatin1Char('/'))) + 1;
        const QStringView lastPiece = dir.mid(dir.lastIndexOf(QLatin1Char('/')) + 1);
        const size_t domainHash = qHash(domain);
        const size_t lowerHash = qHash(lower);

        // One pass serves the site loop and, when it runs to the end, the exact-address test.
        exactKnown = true;
        for (const auto& rec : aClsWebsites) {
            if (!rec)
                continue;
            const clsWebsite::UrlParts& p = rec->urlParts();
            if (p.lowerHash == lowerHash && p.lower == lower)
                exact = true;
            if (p.domainHash != domainHash || p.domain != domain)
                continue;
            verdict = true;
            found = true;
            if (!rec->AllowPageChange && lower != p.lower) {
                verdict = false;
                reasonKey = "MSG_RULE01";
            }
            if (!rec->AllowSubDirs && p.depth < depth) {
                verdict = false;
                reasonKey = "MSG_RULE02";
            }
            // Its own reason only when nothing before it refused: the earlier reason says more.
            if (!rec->AllowParallel && dirPieces == p.dirPieces && lastPiece != p.lastDirPiece) {
                if (verdict)
                    reasonKey = "MSG_RULE07";
                verdict = false;
            }
            if (!rec->AllowPreDirs && depth < p.depth && (!rec->AllowSubDomains || base == p.base)) {
                verdict = false;
                reasonKey = "MSG_RULE03";
            }
            if (!rec->AllowSubDomains && base != p.base) {
                verdict = false;
                reasonKey = "MSG_RULE04";
            }
            if (verdict) {
                exactKnown = false;   // not needed: already admitted
                break;
            }
        }
    }

    if (!found) {
        verdict = false;
        reasonKey = "MSG_RULE05";
    }
    if (reasonKey)
        sCancelReason = reasonCaption(reasonKey);

    // The flag only says a generated page is on its way; the page itself is admitted by its
    // file address, so a flag left set can never admit some other load.
    modGlobals::bLoadingHomePage = false;
    if (isGeneratedPage(url))
        verdict = true;

    // An address equal to an allowed site's own address is always admitted.
    if (!verdict && exactKnown)
        verdict = exact;
    if (!verdict && !exactKnown) {
        lower = url.toLower();
        const size_t lowerHash = qHash(lower);
        for (const auto& rec : aClsWebsites) {
            if (!rec)
                continue;
            const clsWebsite::UrlParts& p = rec->urlParts();
            if (p.lowerHash == lowerHash && p.lower == lower) {
                verdict = true;
                break;
            }
        }
    }
    return verdict;
}

// ------------------------------------------------------------------ worthiness

namespace {

// The extension of the last segment of a web address's path (query and fragment not counted),
// lower-cased; "" when that segment has none.
QString lastSegmentExtension(const QString& url)
{
    const QStringView all(url);
    qsizetype at = all.indexOf(QLatin1Char(':')) + 1;
    while (at < all.size() && (all[at] == QLatin1Char('/') || all[at] == QLatin1Char('\\')))
        ++at;
    qsizetype end = at;
    while (end < all.size() && all[end] != QLatin1Char('?') && all[end] != QLatin1Char('#'))
        ++end;
    const QStringView hostAndPath = all.mid(at, end - at);
    const qsizetype pathStart = hostAndPath.indexOf(QLatin1Char('/'));
    if (pathStart < 0)
        return {};
    const QStringView path = hostAndPath.mid(pathStart);
    const QStringView segment = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = segment.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : segment.mid(dot + 1).toString().toLower();
}

} // namespace

bool isURLHistoryWorthy(const QString& url, const QString& domain)
{
    if (!isWebAddress(url))
        return false;

    const QString d = getURLDomain(url).toLower();
    if (!domain.isEmpty() && domain.toLower() != d)
        return false;

    if (url.contains(QLatin1String("pyv_watch_request_ad"), Qt::CaseInsensitive))
        return false;

    // Most pages have no ending at all (/games, /shows/name): only what is plainly no page is left out.
    static const QSet<QString> notPages = {
        // pictures
        QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("gif"),
        QStringLiteral("bmp"), QStringLiteral("webp"), QStringLiteral("svg"), QStringLiteral("svgz"),
        QStringLiteral("ico"), QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("avif"),
        QStringLiteral("apng"), QStringLiteral("heic"), QStringLiteral("cur"),
        // scripts, style sheets, fonts
        QStringLiteral("js"), QStringLiteral("mjs"), QStringLiteral("css"),
        QStringLiteral("woff"), QStringLiteral("woff2"), QStringLiteral("ttf"), QStringLiteral("otf"),
        QStringLiteral("eot"),
        // audio and video
        QStringLiteral("mp3"), QStringLiteral("mp4"), QStringLiteral("m4a"), QStringLiteral("m4v"),
        QStringLiteral("wav"), QStringLiteral("ogg"), QStringLiteral("oga"), QStringLiteral("ogv"),
        QStringLiteral("opus"), QStringLiteral("flac"), QStringLiteral("aac"), QStringLiteral("mid"),
        QStringLiteral("midi"), QStringLiteral("webm"), QStringLiteral("mkv"), QStringLiteral("mov"),
        QStringLiteral("avi"), QStringLiteral("wmv"), QStringLiteral("wma"), QStringLiteral("flv"),
        QStringLiteral("swf"), QStringLiteral("mpg"), QStringLiteral("mpeg"), QStringLiteral("3gp"),
        QStringLiteral("m3u8"),
        // archives
        QStringLiteral("zip"), QStringLiteral("rar"), QStringLiteral("7z"), QStringLiteral("tar"),
        QStringLiteral("gz"), QStringLiteral("tgz"), QStringLiteral("bz2"), QStringLiteral("xz"),
        QStringLiteral("zst"),
        // documents
        QStringLiteral("pdf"), QStringLiteral("doc"), QStringLiteral("docx"), QStringLiteral("xls"),
        QStringLiteral("xlsx"), QStringLiteral("ppt"), QStringLiteral("pptx"), QStringLiteral("odt"),
        QStringLiteral("ods"), QStringLiteral("odp"), QStringLiteral("rtf"), QStringLiteral("epub")};
    if (notPages.contains(lastSegmentExtension(url)))
        return false;

    static const QSet<QString> adLabels = {
        QStringLiteral("ads"), QStringLiteral("analytics"), QStringLiteral("advert"),
        QStringLiteral("adverts"), QStringLiteral("advertise"), QStringLiteral("advertisement"),
        QStringLiteral("advertisements")};
    return !adLabels.contains(getURLSubDomain(url).toLower());
}

// ------------------------------------------------------------------ ad servers

void loadAdServers()
{
    const QString text = adserverstxt();
    if (text.isEmpty())
        return;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        const qsizetype at = line.indexOf(QLatin1String("127.0.0.1"));
        if (at >= 0)
            line.remove(at, 9);
        if (line.size() < 2 || line.at(0) == QLatin1Char('#'))
            continue;
        line = line.trimmed();
        if (!line.isEmpty())
            aAdServers.append(line);
    }
    syncAdIndex();
}

void rebuildAdServerIndex()
{
    adIndex() = AdIndex{};
    syncAdIndex();
}

bool isURLAdServer(const QString& url)
{
    syncAdIndex();
    if (adIndex().hosts.empty())
        return false;
    const QStringView domain = domainOf(url);
    for (const QChar ch : domain) {
        if (ch != ch.toLower())
            return adIndex().hosts.contains(domain.toString().toLower());
    }
    return adIndex().hosts.contains(domain);
}

// ------------------------------------------------------------------ pop-ups and beep

bool isWebsitePopupAllowed(const QString& url)
{
    if (isBlank(url))
        return false;
    const QString d = getURLDomain(url.toLower());
    const size_t dHash = qHash(d);
    bool found = false;
    for (const auto& rec : aClsWebsites) {
        if (!rec)
            continue;
        const clsWebsite::UrlParts& p = rec->urlParts();
        if (p.domainHash != dHash || p.domain != d)
            continue;
        found = true;
        if (!rec->AllowPopups) {
            sCancelReason = reasonCaption("MSG_RULE06");
            return false;
        }
    }
    if (!found) {
        sCancelReason = reasonCaption("MSG_RULE05");
        return false;
    }
    return true;
}

void RejectPage()
{
    // An unread switch costs a beep at most.
    if (modVaultmere::getPrefsData(prefKeys::chkSound, QStringLiteral("True"))
            .compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        platform::beep();
}

// ------------------------------------------------------------------ generated pages

QString homePagePath()
{
    const QString folder = getProgramFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/kbhomepage.html");
}

QString timeoutPagePath()
{
    const QString folder = getProgramFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/kbtimeout.html");
}

bool isHomePage(const QString& url)
{
    return isDataFolderFile(url, QStringLiteral("kbhomepage.html"));
}

bool isTimeoutPage(const QString& url)
{
    return isDataFolderFile(url, QStringLiteral("kbtimeout.html"));
}

bool isGeneratedPage(const QString& url)
{
    return isHomePage(url) || isTimeoutPage(url);
}

} // namespace modKidBrowser
