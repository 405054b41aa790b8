#pragma once
// The banner: a picture beside the main window's page area, read from the identity's banner
// list, optionally rotating every few seconds; a press opens its link.
#include "mainwindow/clsBanner.h"

#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace modBanner {

// The banners in showing order; after a read no entry is null.
inline std::vector<std::shared_ptr<clsBanner>> bannerArray;
inline int bannerIndex = 0;
inline bool bannerRotate = false;
inline int bannerRotateSeconds = 0;
inline bool bannerShuffle = false;
inline int iTimBanner = 0;
inline int iOrigTop = 0;
inline int iOrigLeft = 0;

// Reads the banner list text into bannerArray and the settings (no fetch). True when at least
// one banner was read; otherwise modTessaro::rbBanner is switched off.
bool parseBannerList(const QString& text);
// Fetches the list from modTessaro::rbBannerURL and reads it. False (and the banner off) when the
// address is empty, the fetch failed or the list holds no banner.
bool getBannerData();
// Places the box and the frame for the banner at bannerIndex, then shows it and asks for its
// picture. The picture arrives later: the fetch runs off the event thread, so the timers of the
// program (the time limit among them) never wait for it.
void loadBanner();
// Places the box and the frame for the banner at bannerIndex (modMainForm::controls).
void sizeBanner();

// Forgets the banners and settings (tests).
void reset();
// Test hook: replaces the picture fetch (it runs on a worker thread).
inline std::function<QImage(const QString& url)> pictureFetcher;
// Number of picture fetches still under way.
int pendingPictureFetches();

} // namespace modBanner
