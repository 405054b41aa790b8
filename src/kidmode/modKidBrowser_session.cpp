// Entering and leaving Kid Mode, and kiosk mode.
#include "kidmode/KidSession.h"

#include "kidmode/ExitPassword.h"
#include "kidmode/StayWindows.h"
#include "kidmode/frmBrowser.h"
#include "kidmode/modDefaults.h"
#include "kidmode/modKidBrowser.h"
#include "localization/modLanguages.h"
#include "platform/HTMLViewer.h"
#include "platform/Keyring.h"
#include "platform/KioskLock.h"
#include "platform/Seams.h"
#include "foundation/MainWindowHooks.h"
#include "foundation/PrefKeys.h"
#include "foundation/modUsefulFunctions.h"
#include "foundation/modVaultmere.h"

#include <QPointer>
#include <QWebEnginePage>

namespace modKidBrowser {

namespace {

void statusLine(const QString& text)
{
    writeLog(text, true, QString(), false, true);
}

// Why a stay did not begin, in a box over the main window.
void tellMainWindow(const QString& messageKey)
{
    platform::HTMLViewer* main = mainWindow::viewer(false);
    platform::messageBox(modLanguages::getCaption(messageKey), platform::MsgButtons::Ok, main ? main->window() : nullptr);
}

} // namespace

QDateTime kidNow()
{
    return kidClock ? kidClock() : modUsefulFunctions::Now();
}

int elapsedMinutes(const QDateTime& start, const QDateTime& stop)
{
    if (!start.isValid() || !stop.isValid())
        return 0;
    const double seconds = double(stop.toMSecsSinceEpoch() / 1000) - double(start.toMSecsSinceEpoch() / 1000);
    const auto whole = static_cast<qint32>(seconds);
    return static_cast<qint32>(double(whole) / 60.0);
}

std::optional<StayStart> readStayStart()
{
    auto isTrue = [](const QString& v) { return v.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0; };
    modVaultmere::PrefsSnapshot read;
    auto get = [&read](const QString& name, const QString& def) { return read.value(name, def).value_or(def); };
    StayStart s;
    s.user = read.user().value_or(QString());
    const auto userGet = [&read](QLatin1StringView key, const QString& def) {
        return read.userValue(key, def).value_or(def);
    };
    StayProtections& p = s.protections;
    p.passwordRequired = isTrue(userGet(prefKeys::chkPassword, QStringLiteral("False")));
    p.password = get(prefKeys::txtPassword, QString());
    p.timeLimitOn = isTrue(userGet(prefKeys::chkTimeout, QStringLiteral("False")));
    p.timeLimitMinutes = modUsefulFunctions::cInt(userGet(prefKeys::txtTimeout, QStringLiteral("30")));
    p.logGood = get(prefKeys::chkLogGood, QStringLiteral("False"));
    p.logBad = get(prefKeys::chkLogBad, QStringLiteral("False"));
    s.siteList = userGet(prefKeys::SiteList, modDefaults::strDefaultWebsites);
    s.thumbSize = userGet(prefKeys::txtThumbSize, QStringLiteral("200"));
    s.kiosk = modUsefulFunctions::cBool(userGet(prefKeys::chkKiosk, QStringLiteral("True")));
    s.wrongTries = get(prefKeys::exitPasswordWrongTries, QString());
    // A value the store could not give is no default: the stay would run without its protections.
    if (read.failed())
        return std::nullopt;
    return s;
}

bool FullscreenStart(bool tellParent)
{
    // Entering again while a stay runs would renew its protections from the store.
    if (bKidsMode && frmBrowser::existing())
        return true;
    // A prompt of the keyring's holds the keyboard and the mouse while it shows: a stay begun
    // under it could be neither used nor left.
    if (platform::keyringPromptOpen()) {
        if (tellParent)
            tellMainWindow(QStringLiteral("MSG_KEYRINGWAIT"));
        return false;
    }
    if (beforeStayHook)
        beforeStayHook();
    const std::optional<StayStart> start = readStayStart();
    if (!start) {
        if (tellParent)
            tellMainWindow(QStringLiteral("MSG_KIDMODENOTREAD"));
        return false;
    }
    stay = start->protections;
    // Wrong exit-password tries made before a restart still count.
    ExitPassword::loadTries(start->wrongTries);
    // The Kid Mode window's own load keeps this list when the store fails it meanwhile.
    LoadPages(start->user, start->siteList, start->thumbSize);
    bKidsMode = true;
    StayWindows::gateInput();
    bTimeout = false;
    logStayBegins();
    statusLine(modLanguages::getCaption(QStringLiteral("MSG_STARTED")));
    statusLine(modLanguages::getCaption(QStringLiteral("MSG_USER")) + QStringLiteral(": ") + start->user);
    // The Kid Mode window builds the one home page of the entry; the main window gets its own
    // back when the stay ends.
    webClearHistory();
    frmBrowser* kid = frmBrowser::instance();
    kid->show();
    mainWindow::setVisible(false);
    // The hidden main window holds no page during the stay: the engine frees what its page took.
    if (platform::HTMLViewer* main = mainWindow::viewer(false))
        main->page()->setLifecycleState(QWebEnginePage::LifecycleState::Discarded);
    StayWindows::hold();
    if (start->kiosk)
        KioskModeMac(true);
    webClearHistory();
    return true;
}

void QueryFullscreenEnd()
{
    if (!stay.passwordRequired || stay.password.isEmpty()) {
        FullscreenEnd();
        return;
    }
    frmBrowser* kid = frmBrowser::instance();
    webHome(kid->HTMLViewer1);
    kid->ShowPass();
    ExitPassword::guard(kid->txtPass, kid->cmdOK, kid->lblWait);
}

void ExitWithPassword(const QString& text, QWidget* parent)
{
    // Outside a stay a password that could not be read lets nothing through.
    const std::optional<QString> stored =
        bKidsMode ? std::optional<QString>(stay.password) : modVaultmere::readPrefsData(prefKeys::txtPassword, QString());
    if (!stored)
        return;
    switch (ExitPassword::attempt(text, *stored)) {
    case ExitPassword::Try::Right:
        FullscreenEnd();
        return;
    case ExitPassword::Try::Waiting:
        // The field and its button are disabled until the wait ends; a key or click that still
        // arrives is not a try.
        return;
    case ExitPassword::Try::Wrong:
        break;
    }
    platform::messageBox(modLanguages::getCaption(QStringLiteral("MSG_PASSERROR")), platform::MsgButtons::Ok, parent);
}

void FullscreenEnd()
{
    KioskModeMac(false);
    dStoppedBrowsing = kidNow();
    const int minutes = elapsedMinutes(dStartedBrowsing, dStoppedBrowsing);
    bTimeout = true;
    // The closing lines still follow the stay's log switches.
    statusLine(modLanguages::getCaption(QStringLiteral("MSG_CLOSED")));
    statusLine(modLanguages::getCaption(QStringLiteral("MSG_OPEN")) + QStringLiteral(": ") + QString::number(minutes)
               + QLatin1Char(' ') + modLanguages::getCaption(QStringLiteral("MSG_MINUTES")));
    bKidsMode = false;
    StayWindows::release();
    // The main window shows its home page again; the Kid Mode window is closing.
    if (platform::HTMLViewer* main = mainWindow::viewer(false)) {
        main->page()->setLifecycleState(QWebEnginePage::LifecycleState::Active);
        webHome(main);
    }
    // Only a window that is open: ending must not create a Kid Mode window just to close it.
    QPointer<frmBrowser> kid = frmBrowser::existing();
    webClearHistory();
    if (kid)
        kid->closeForExit();
}

void KioskModeMac(bool on)
{
    UIMode = on ? 3 : 0;
    SetSystemUI(on);
}

void CalculateUIOption(bool on)
{
    UIOption = on ? 124 : 0;
}

void SetSystemUI(bool on)
{
    CalculateUIOption(on);
    if (!MacKioskMode::SetPresentationMode(UIMode, UIOption))
        platform::messageBox(MacKioskMode::Error, platform::MsgButtons::Ok, frmBrowser::existing());
}

} // namespace modKidBrowser

namespace MacKioskMode {

bool SetPresentationMode(int mode, int options)
{
    const int status = mode == 0 ? platform::KioskLock::release()
                                 : platform::KioskLock::lock(frmBrowser::existing());
    if (status != 0) {
        Error = QStringLiteral("SetSystemUIMode failed. Error code: ") + QString::number(status);
        return false;
    }
    ActiveMode = mode;
    ActiveOptions = options;
    return true;
}

} // namespace MacKioskMode
