#include "kidmode/SiteList.h"

#include "foundation/MainWindowHooks.h"
#include "foundation/PrefKeys.h"
#include "foundation/modVaultmere.h"
#include "kidmode/modDefaults.h"
#include "kidmode/modKidBrowser.h"
#include "foundation/modUsefulFunctions.h"

using modUsefulFunctions::cBool;
using prefKeys::boolText;

namespace siteList {

std::vector<std::optional<SiteEntry>> parse(const QString& text)
{
    QStringList pieces = text.split(QStringLiteral("*^*"));
    pieces.removeLast();   // the piece after the last "*^*" is never an entry

    std::vector<std::optional<SiteEntry>> out(size_t(pieces.size()));
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QStringList fields = pieces.at(i).split(QLatin1Char('|'));
        if (fields.size() < 8)
            continue;   // damaged entry: its slot stays empty, the others are read
        SiteEntry e;
        e.name = fields.at(0);
        e.url = fields.at(1);
        e.sameDir = cBool(fields.at(2));
        e.parentDirs = cBool(fields.at(3));
        e.parallelDirs = cBool(fields.at(4));
        e.subDirs = cBool(fields.at(5));
        e.subDomains = cBool(fields.at(6));
        e.pictureSpec = fields.at(7);
        e.hasPopups = fields.size() > 8;
        if (e.hasPopups)
            e.popups = cBool(fields.at(8));
        out[size_t(i)] = std::move(e);
    }
    return out;
}

QString withoutDelimiters(QString text)
{
    // Removing one delimiter can join the pieces of the other, so repeat until neither is left.
    for (;;) {
        const qsizetype before = text.size();
        text.remove(QLatin1Char('|'));
        text.remove(QLatin1String("*^*"));
        if (text.size() == before)
            return text;
    }
}

QString entry(const QString& name, const QString& url, const QString& picturePath, bool sameDir, bool parentDirs,
              bool subDirs, bool subDomains, bool parallelDirs, bool popups)
{
    const QChar bar = QLatin1Char('|');
    return withoutDelimiters(name) + bar + withoutDelimiters(url) + bar + boolText(sameDir) + bar
        + boolText(parentDirs) + bar + boolText(parallelDirs) + bar + boolText(subDirs) + bar
        + boolText(subDomains) + QStringLiteral("|saved,") + withoutDelimiters(picturePath) + bar + boolText(popups)
        + QStringLiteral("*^*");
}

QString editorEntry(const SiteEntry& e)
{
    const QChar bar = QLatin1Char('|');
    return e.name + bar + e.url + bar + boolText(e.sameDir) + bar + boolText(e.parentDirs) + bar
        + boolText(e.parallelDirs) + bar + boolText(e.subDirs) + bar + boolText(e.subDomains) + bar + e.pictureSpec
        + bar + boolText(e.popups) + bar + QStringLiteral("*^*");
}

QString editorText(const std::vector<SiteEntry>& entries)
{
    if (entries.empty())
        return QStringLiteral("None");
    QString text;
    for (const SiteEntry& e : entries)
        text += editorEntry(e);
    return text;
}

namespace {

// The list ended so that what follows starts an entry of its own: a damaged last entry (its
// "*^*" lost) is closed, never joined to the next one. Readers cut from the left, so the piece
// after the last cut is what needs closing; one ending in "*^" lost only its last "*".
QString closed(const QString& text)
{
    const QString end = QStringLiteral("*^*");
    qsizetype cut = 0;
    for (qsizetype at = text.indexOf(end); at >= 0; at = text.indexOf(end, cut))
        cut = at + end.size();
    if (cut == text.size())
        return text;
    return text + (QStringView(text).mid(cut).endsWith(QLatin1String("*^")) ? QStringLiteral("*") : end);
}

} // namespace

modVaultmere::UserWrite addWebsite(const QString& user, const QString& name, const QString& url,
                                   const QString& picturePath, bool sameDir, bool parentDirs, bool subDirs,
                                   bool subDomains, bool parallelDirs, bool popups)
{
    // A delimiter taken out of the path would name another file: the site would lose its picture.
    if (withoutDelimiters(picturePath) != picturePath)
        return modVaultmere::UserWrite::NotStored;
    const QString added = entry(name, url, picturePath, sameDir, parentDirs, subDirs, subDomains, parallelDirs, popups);
    // Read and append in one transaction, so that an add made meanwhile by another copy stays.
    return modVaultmere::updateUserPrefsData(user, prefKeys::SiteList, modDefaults::strDefaultWebsites,
                                             [&](const QString& current) -> QString {
                                                 if (current.compare(QLatin1String("None"), Qt::CaseInsensitive) == 0)
                                                     return added;
                                                 return closed(current) + added;
                                             })
        .result;
}

bool addWebsite(const QString& name, const QString& url, const QString& picturePath, bool sameDir, bool parentDirs,
                bool subDirs, bool subDomains, bool parallelDirs, bool popups)
{
    const std::optional<QString> user = modVaultmere::readCurrentUser();
    return user
        && addWebsite(*user, name, url, picturePath, sameDir, parentDirs, subDirs, subDomains, parallelDirs, popups)
        == modVaultmere::UserWrite::Stored;
}

void reloadSitesAndHomePage()
{
    modKidBrowser::LoadPages();
    if (platform::HTMLViewer* main = mainWindow::viewer(false))
        modKidBrowser::MakeHomePage(main);
}

} // namespace siteList
