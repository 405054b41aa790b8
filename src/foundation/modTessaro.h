#pragma once
// Program identity: written once at start-up by modDoTessaro::doTessaro, read everywhere.
#include <QString>
#include <QStringList>

namespace modTessaro {
inline QString rbProgName;
inline QString rbCompany;
inline QString rbWebsiteCaption;
inline QString rbWebsiteURL;
inline QString rbProgramTitle;
inline int rbProgNumber = 0;
inline bool rbBanner = false;
inline QString rbBannerURL;
inline bool rbBannerFull = false;
inline QString rbSecondaryWebsites;
inline QString rbSecondaryURLs;
inline QStringList rbAWebCaptions;
inline QStringList rbAWebUrls;
inline int rbCustID = 0;
inline int rbSaleID = 0;

// The application's Open event: the opening sequence (start-up issue).
void eventAppOpen();
} // namespace modTessaro

namespace modDoTessaro {
void doTessaro();
void initIcons();
void doCustomChanges();
} // namespace modDoTessaro

namespace modProgramSpecific {
inline bool rbStealth = false;
inline int rbLanguageID = 108;
inline int rbLanguageHelpID = 109;
void doInitProgram();
// Called when the main window closes: quits the application.
void eventFormUnload();
// The built-in English message items in language-file item form, one per line.
QString setMessagesLocal();
} // namespace modProgramSpecific
