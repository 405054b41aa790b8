#pragma once
// The stored site-list text: its entries, reading it, its two written forms (the entry the Add
// Website window appends and the whole list the site editor writes), appending a site to the
// current user's list (frmMain::AddWebsite and siteEntry forward here), and the step that follows
// a change of the list.
#include "foundation/modVaultmere.h"

#include <QString>

#include <optional>
#include <vector>

namespace siteList {

// One entry of a site list text, its fields as written.
struct SiteEntry {
    QString name;
    QString url;
    bool sameDir = false;
    bool parentDirs = false;
    bool parallelDirs = false;
    bool subDirs = false;
    bool subDomains = false;
    QString pictureSpec;        // field 7, whole and unchanged
    bool hasPopups = false;     // the entry has a ninth field
    bool popups = true;         // its value; true when absent
};

// The entries of a site list text in order, one slot per "*^*"-ended piece; a piece of fewer
// than eight fields gives an empty slot. The piece after the last "*^*" is never an entry, so
// "None" and "" give none.
std::vector<std::optional<SiteEntry>> parse(const QString& text);

// A text fit to stand in a stored site list: without "|" and without "*^*", also where removing
// one would join the other's pieces (as in "*^|*").
QString withoutDelimiters(QString text);

// The site-list entry of one added site (delimiters taken out of the texts).
QString entry(const QString& name, const QString& url, const QString& picturePath, bool sameDir, bool parentDirs,
              bool subDirs, bool subDomains, bool parallelDirs, bool popups);

// One entry in the site editor's form: nine fields each followed by "|", then "*^*".
QString editorEntry(const SiteEntry& e);
// The whole list in the site editor's form; "None" for no entries.
QString editorText(const std::vector<SiteEntry>& entries);

// Appends one site to user's stored list while user is the current one (OtherUser, nothing
// stored, when another user was chosen meanwhile); NotStored when the list could not be stored,
// or when the picture's path holds a delimiter of the list.
modVaultmere::UserWrite addWebsite(const QString& user, const QString& name, const QString& url,
                                   const QString& picturePath, bool sameDir, bool parentDirs, bool subDirs,
                                   bool subDomains, bool parallelDirs, bool popups);
// The same for whoever is the current user; false when nothing was stored.
bool addWebsite(const QString& name, const QString& url, const QString& picturePath, bool sameDir, bool parentDirs,
                bool subDirs, bool subDomains, bool parallelDirs, bool popups);
// Reads the current user's site list again and rebuilds the main viewer's home page, when the
// main window exists.
void reloadSitesAndHomePage();

} // namespace siteList
