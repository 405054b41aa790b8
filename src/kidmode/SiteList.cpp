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
    // A "," ends the picture spec's path when the list is read back, and a delimiter taken out
    // of it would name another file: either way the site would lose its picture.
    if (picturePath.contains(QLatin1Char(',')) || modKidBrowser::withoutDelimiters(picturePath) != picturePath)
        return false;
    const QString key = prefKeys::userKey(QStringLiteral("SiteList"));
    QString list = modVaultmere::getPrefsData(key, modDefaults::strDefaultWebsites);
    if (list.compare(QLatin1String("None"), Qt::CaseInsensitive) == 0)
        list.clear();
    list += entry(name, url, picturePath, sameDir, parentDirs, subDirs, subDomains, parallelDirs, popups);
    modVaultmere::savePrefsData(key, list);
    // The store reports nothing: reading the value back tells whether it was written.
    return modVaultmere::getPrefsData(key, QString()) == list;
}

void reloadSitesAndHomePage()
{
    modKidBrowser::LoadPages();
    if (platform::HTMLViewer* main = mainWindow::viewer(false))
        modKidBrowser::MakeHomePage(main);
}

} // namespace siteList
