#include "kidmode/SiteList.h"

#include "foundation/MainWindowHooks.h"
#include "foundation/PrefKeys.h"
#include "foundation/modVaultmere.h"
#include "kidmode/modDefaults.h"
#include "kidmode/modKidBrowser.h"

using prefKeys::boolText;

namespace siteList {

QString entry(const QString& name, const QString& url, const QString& picturePath, bool sameDir, bool parentDirs,
              bool subDirs, bool subDomains, bool parallelDirs, bool popups)
{
    const QChar bar = QLatin1Char('|');
    return modKidBrowser::withoutDelimiters(name) + bar + modKidBrowser::withoutDelimiters(url) + bar + boolText(sameDir) + bar
        + boolText(parentDirs) + bar + boolText(parallelDirs) + bar + boolText(subDirs) + bar
        + boolText(subDomains) + QStringLiteral("|saved,") + modKidBrowser::withoutDelimiters(picturePath) + bar + boolText(popups)
        + QStringLiteral("*^*");
}

bool addWebsite(const QString& name, const QString& url, const QString& picturePath, bool sameDir, bool parentDirs,
                bool subDirs, bool subDomains, bool parallelDirs, bool popups)
{
    // A delimiter taken out of the path would name another file: the site would lose its picture.
    if (modKidBrowser::withoutDelimiters(picturePath) != picturePath)
        return false;
    const QString added = entry(name, url, picturePath, sameDir, parentDirs, subDirs, subDomains, parallelDirs, popups);
    // Read and append in one transaction, so that an add made meanwhile by another copy stays.
    const QString stored = modVaultmere::updatePrefsData(
        prefKeys::userKey(QStringLiteral("SiteList")), modDefaults::strDefaultWebsites, [&](const QString& current) {
            const bool none = current.compare(QLatin1String("None"), Qt::CaseInsensitive) == 0;
            return (none ? QString() : current) + added;
        });
    return !stored.isNull();
}

void reloadSitesAndHomePage()
{
    modKidBrowser::LoadPages();
    if (platform::HTMLViewer* main = mainWindow::viewer(false))
        modKidBrowser::MakeHomePage(main);
}

} // namespace siteList
