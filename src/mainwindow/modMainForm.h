#pragma once
// The main window's set-up from the program identity, the By-name dispatch of the About,
// language and help windows and of the toolbar's website buttons, and the banner's timer and
// click handlers.
//
// Integration API for the main window: in its opening sequence, after translating itself under
// "FRMMAIN", it calls initMainForm with its controls. initMainForm keeps them (in `controls`)
// for the banner, connects timBanner's timeout to handleTimBanner and a mouse press on imgBanner
// to handleBannerMousedown, so the window wires neither itself. imgBanner should share Frame1's
// parent, which is the area the banner shares with the frame.
#include <QPointer>
#include <QString>

class QLabel;
class QTimer;
class QToolBar;
class QWidget;

namespace modMainForm {

struct Controls {
    QPointer<QWidget> window;     // the main window (title, toolbars, menu bar)
    QPointer<QToolBar> tbMain;    // where the extra website buttons are appended
    QPointer<QWidget> Frame1;     // address bar and viewer
    QPointer<QLabel> imgBanner;   // the banner picture box (hidden at first)
    QPointer<QTimer> timBanner;   // 1000 ms, off at first
    QPointer<QWidget> txtStatus;  // the status line
};

// The controls that initMainForm was given.
inline Controls controls;

// Fits the main window to the program identity: title, website buttons, banner, status line,
// File menu.
void initMainForm(const Controls& c);
// Only the texts initMainForm sets: the title and the toolbar's website buttons. Keeps nothing
// and changes nothing outside c's controls.
void setMainFormTexts(const Controls& c);
// Hides the menu bar's File menu where the platform shows Preferences and Quit elsewhere (macOS);
// elsewhere the File menu is the only way to them and stays.
void hideFileMenu();

// "mnuAboutThis", "mnuChangeLanguages", "mnuViewHelp" (case ignored): shows that window.
void handleMenuGlobal(const QString& itemName);
// The toolbar's website buttons ("tbWebsite", "tbWebsite0", ...); any other name goes on to
// modProgramSpecific::handleTbMainClick. True when something ran.
bool handleTbMainClickGlobal(const QString& itemName);

// One tick of the banner timer: rotates to the next banner when its time is up.
void handleTimBanner();
// A press on the banner: opens the current banner's link (http and https only).
void handleBannerMousedown();

} // namespace modMainForm

namespace modProgramSpecific {
// The program's toolbar commands: tiFullscreen, tiBack, tiForward, tiHome, tiAddWebsite,
// tiSettings, tiSites (case ignored). True when the name is one of them.
bool handleTbMainClick(const QString& itemName);
} // namespace modProgramSpecific
