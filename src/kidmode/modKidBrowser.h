#pragma once
// The Kid Mode engine: the current user's allowed sites, the page-load judges, the browsing log,
// the in-app history, the generated home and time-out pages and the background helpers.
// Entering/leaving Kid Mode and kiosk mode live with the Kid Mode windows (KidSession.h).
#include "kidmode/clsWebsite.h"
#include "foundation/modVaultmere.h"

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace platform {
class HTMLViewer;
}

namespace modKidBrowser {

// ---------------------------------------------------------------- module state
// The current user's allowed sites, slot i for entry i of the stored list; a slot may be null.
inline std::vector<std::shared_ptr<clsWebsite>> aClsWebsites;
// Translated reason of the last refusal; read right after a judge answered false.
inline QString sCancelReason;
// Address of the page last begun in the main window, and title of the page last shown.
inline QString currURL;
inline QString currPage;
// Body colour of the generated pages for background types 0 and 1 (black at start).
inline QColor cColor = QColor(0, 0, 0);
// Set when the time limit is reached or Kid Mode ends; while set only the time-out page loads.
inline bool bTimeout = false;
inline QDateTime dStartedBrowsing;
inline QDateTime dStoppedBrowsing;
inline bool bKidsMode = false;
// The in-app history: entry 0 stands for the home page.
inline QStringList aURLS;
inline int iCurrentPage = 0;
inline bool bAddPage = true;
// Ad-server host names in file order. Append-only: the lookup index follows appended entries;
// after any other change call rebuildAdServerIndex().
inline QStringList aAdServers;
// Requested kiosk presentation mode and options (kiosk code).
inline int UIMode = 0;
inline int UIOption = 0;

// Called first by every home-page build: the main window plugs in its setCaption here.
inline std::function<void()> setCaptionHook;
// Set by the settings window: stores what the parent entered and is still being worked on (an
// exit password being hashed) before a stay takes its protections from the store.
inline std::function<void()> beforeStayHook;

// ---------------------------------------------------------------- site list
// Rebuilds aClsWebsites from the current user's "SiteList" (default modDefaults::strDefaultWebsites);
// false, and the list as it was, when the store could not be read.
bool LoadPages();
// Rebuilds aClsWebsites from the user's site-list text and "txtThumbSize" text, read by the caller.
void LoadPages(const QString& user, const QString& siteListText, const QString& thumbSizeText);

// The site-list text itself (entries, reading, writing) is kidmode/SiteList.h.

// ---------------------------------------------------------------- judges
// Do the current user's allowed sites admit url? On refusal sCancelReason holds the reason.
bool isWebsiteAccepted(const QString& url);
// Is an http or https page at url worth the history and, loaded in the top frame, a line in the
// allowed log? Not when its path ends in something that is no page (a picture, a script, ...)
// or it comes from an ad. domain "" means any domain.
bool isURLHistoryWorthy(const QString& url, const QString& domain = QString());
// Appends the packaged ad-server list's host names to aAdServers.
void loadAdServers();
// Is url's domain on the ad-server list?
bool isURLAdServer(const QString& url);
void rebuildAdServerIndex();
// May the page at url open a new window? On refusal (but "about:blank") sCancelReason is set.
bool isWebsitePopupAllowed(const QString& url);
// The refusal beep, when "chkSound" allows it.
void RejectPage();

// The program's own generated pages, recognised by their exact file address in the data folder.
QString homePagePath();     // <data folder>/kbhomepage.html ("" without a data folder)
QString timeoutPagePath();  // <data folder>/kbtimeout.html
bool isGeneratedPage(const QString& url);
// The text before the first ":" is "http" or "https", letter case ignored.
bool isWebAddress(const QString& url);
bool isHomePage(const QString& url);
bool isTimeoutPage(const QString& url);

// ---------------------------------------------------------------- log
// The browsing log: "log.txt" in the data folder ("" without a data folder).
QString logFilePath();
// Removes "log.txt" and its older copy "log.txt.1"; a folder of that name stays. InUse, and
// nothing removed, when another program keeps the log's lock.
enum class LogDeletion { Deleted, InUse, Failed };
LogDeletion deleteLog();
// Appends one line to "log.txt" when the log switches allow it. It never waits long for the lock
// another program holds: a line that cannot be written now waits, and goes before the next line
// that can be written or, on the thread of the windows, soon after the log takes lines again, at
// the latest when the program quits.
void writeLog(const QString& text, bool allowed, const QString& reason, bool adult, bool status);
// Are lines waiting for a log that could not be written?
bool logLinesWaiting();
// Are lines of a stay in Kid Mode among them, and the parent not yet told? stayLogLinesTold says
// that the parent has been told.
bool stayLogLinesWaiting();
void stayLogLinesTold();
// A stay in Kid Mode begins: its refusals get a log budget of their own, whatever the stay before
// spent.
void logStayBegins();
// Milliseconds of a steady clock, for the log's per-second limits; tests replace it.
inline std::function<qint64()> logClockMs;

// ---------------------------------------------------------------- history
void webAddPage(const QString& url);
void webBack(platform::HTMLViewer* viewer);
void webForward(platform::HTMLViewer* viewer);
void webHome(platform::HTMLViewer* viewer);
void webClearHistory();
// Tells the viewer to load url unchanged.
void LoadPage(const QString& url, platform::HTMLViewer* viewer);

// What a history step asks of the viewer (the routines above act on it).
struct HistoryStep {
    enum Kind { Nothing, Load, Home } kind = Nothing;
    QString url;
};
HistoryStep historyBack();
HistoryStep historyForward();

// ---------------------------------------------------------------- generated pages
// Builds "kbhomepage.html" and loads it into viewer (its width sets the column count). A page
// that cannot be written is shown all the same, from memory under the file's address; the parent
// hears of the pages a stay could not write once the stay is over.
void MakeHomePage(platform::HTMLViewer* viewer);
// Builds and writes the home page for a viewer of the given width; returns the file's path,
// "" when nothing was written.
QString writeHomePage(int viewerWidth);
// Was the viewer's last home page built for the column count its width gives now?
bool homePageFits(const platform::HTMLViewer* viewer);
// Column count for a viewer width and a thumbnail size.
int homePageColumns(int viewerWidth, int thumbSize);
// Builds "kbtimeout.html" and loads it into viewer; shown from memory like the home page when it
// cannot be written.
void MakeTimeoutPage(platform::HTMLViewer* viewer);
// Builds and writes the time-out page; returns the file's path, "" when nothing was written.
QString writeTimeoutPage();

// ---------------------------------------------------------------- backgrounds
// Writes a background picture of the current user as JPEG into target (built-in picture index
// 1..12 when source is "", else the picture decoded from the file source) and, once written,
// stores target's file name in "bkgImageName". Nothing is written or stored when there is no
// picture. target and source are absolute paths; "" stands for none. True when the picture was
// written and its name stored.
bool makeDefaultPicture(const QString& target, int index, const QString& source = QString());
// The same for user while user is the current one (nothing is stored otherwise).
bool makeDefaultPicture(const QString& user, const QString& target, int index, const QString& source);
// The same, storing the values alongside the picture's name in the one transaction: all of them
// or none. The file is written only while this copy holds the store, just before the commit, so
// that target always holds the picture of the values stored with its name, whatever other copies
// do meanwhile or when this one is killed while it waits; when they are not stored, target is left as it was.
modVaultmere::UserWrite storeBackgroundPicture(const QString& user, const QString& target, int index,
                                               const QString& source, modVaultmere::UserValues alongside);
// The data-folder file the current user's own picture (background type 2) is read from:
// "bkgImageName", default userBackgroundFileName; "" when that is no bare file name or there is
// no data folder.
QString chosenBackgroundPath();
// A colour of three random channels from 2 to 255.
QColor randomColor();
// File name of a user's own background picture: the user's name reduced to letters, digits and
// "_" followed by "background.jpg" ("Default" -> "Defaultbackground.jpg"); when the reduction
// dropped something, "-" and 32 hex digits of a digest of the whole name come before
// "background.jpg", so that no two users share the name.
QString userBackgroundFileName(const QString& user);
// How the name of every user's thumbnail folder in the data folder ends.
inline const QString thumbFolderEnding = QStringLiteral("_thumbs");

} // namespace modKidBrowser
