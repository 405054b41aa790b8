#pragma once
// Writing the stored site list: the entry form of one site and appending a site to the current
// user's list (frmMain::AddWebsite and siteEntry forward here), and the step that follows a
// change of the list.
#include <QString>

namespace siteList {
// The site-list entry of one site (delimiters taken out of the texts).
QString entry(const QString& name, const QString& url, const QString& picturePath, bool sameDir, bool parentDirs,
              bool subDirs, bool subDomains, bool parallelDirs, bool popups);
// Appends one site to the current user's stored list; false when the list could not be
// stored, or when the picture's path holds "," or a delimiter of the list (nothing is stored).
bool addWebsite(const QString& name, const QString& url, const QString& picturePath, bool sameDir, bool parentDirs,
                bool subDirs, bool subDomains, bool parallelDirs, bool popups);
// Reads the current user's site list again and rebuilds the main viewer's home page, when the
// main window exists.
void reloadSitesAndHomePage();
} // namespace siteList
