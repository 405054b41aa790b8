#pragma once
// Entering and leaving Kid Mode, the minutes spent, and kiosk mode.
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace modKidBrowser {

// The protections of a stay in Kid Mode, read from the store once when the stay begins. Exit,
// the time limit and the log use this copy until the stay ends, so a store that disappears or
// breaks during the stay lowers none of them.
struct StayProtections {
    bool passwordRequired = false;   // per user "chkPassword"
    QString password;                // "txtPassword" as stored ("" for none)
    bool timeLimitOn = false;        // per user "chkTimeout"
    int timeLimitMinutes = 30;       // per user "txtTimeout"
    QString logGood;                 // "chkLogGood"
    QString logBad;                  // "chkLogBad"
};
// Renewed by every FullscreenStart; in force while bKidsMode is set.
inline StayProtections stay;

// Everything a stay takes from the store, read in one read transaction.
struct StayStart {
    StayProtections protections;
    QString user;             // "currUser"
    QString siteList;         // per user "SiteList"
    QString thumbSize;        // per user "txtThumbSize"
    bool kiosk = true;        // per user "chkKiosk"
    QString wrongTries;       // "exitPasswordWrongTries"
};
// Reads what a stay of the current user needs (defaults where the store has no value); nullopt
// when the store could not be read: a stay must then not begin.
std::optional<StayStart> readStayStart();

// Enters Kid Mode: log lines, home page, history, the Kid Mode window, kiosk mode. When the store
// cannot be read, or a prompt of the keyring's for the program may be showing, Kid Mode is not
// entered: false, and the parent is told (tellParent) in a box.
bool FullscreenStart(bool tellParent = true);
// Asked by the Kid Mode window's Exit: ends Kid Mode, or shows the exit-password panel.
void QueryFullscreenEnd();
// Ends Kid Mode: kiosk mode off, time-out flag, log lines, the Kid Mode window closed.
void FullscreenEnd();
// Ends Kid Mode when text is the exit password; otherwise tells the user it was wrong.
void ExitWithPassword(const QString& text, QWidget* parent);

// Whole minutes from start to stop (whole seconds divided by 60, fraction dropped).
int elapsedMinutes(const QDateTime& start, const QDateTime& stop);
// The clock of Kid Mode (start time, time limit, minutes spent); tests replace it.
QDateTime kidNow();
inline std::function<QDateTime()> kidClock;

// Kiosk mode on or off; a failure is shown in a message box and the caller goes on.
void KioskModeMac(bool on);
void CalculateUIOption(bool on);
void SetSystemUI(bool on);

} // namespace modKidBrowser

namespace MacKioskMode {
// Message of the last failed change; a later success leaves it.
inline QString Error;
// Mode and options of the last successful change.
inline int ActiveMode = 0;
inline int ActiveOptions = 0;
// Applies the presentation mode (0 normal, otherwise the kiosk lock on the Kid Mode window);
// true on success.
bool SetPresentationMode(int mode, int options);
} // namespace MacKioskMode
