#include "startup/frmStartup.h"
#include "foundation/PrefKeys.h"

#include "foundation/modUsefulFunctions.h"
#include "foundation/modVaultmere.h"
#include "kidmode/KidSession.h"
#include "mainwindow/frmMain.h"
#include "platform/MenuBarEmpty.h"
#include "startup/App.h"
#include "startup/frmAgreement.h"
#include "startup/frmPrefsWait.h"

#include <QTimer>

#include <optional>

namespace {

// What the store says about where this start goes, from one state of it.
struct StartAnswer {
    bool agreed = false;
    bool runStart = false;
};

// nullopt when the store could not be read: the start may belong to Kid Mode, and the agreement
// may have been accepted.
std::optional<StartAnswer> readStart()
{
    StartAnswer answer;
    std::optional<QString> language;
    {
        modVaultmere::PrefsSnapshot read;
        const std::optional<QString> agreement = read.value(prefKeys::UserAgreement2, QString());
        const std::optional<QString> runStart = read.userValue(prefKeys::chkRunStart, QStringLiteral("False"));
        // The language could not be read when the sequence began: the stored one now.
        if (App::languageUnread)
            language = read.value(prefKeys::Language, QString());
        if (read.failed())
            return std::nullopt;
        answer = StartAnswer{!agreement->isEmpty(), modUsefulFunctions::cBool(*runStart)};
    }
    App::storeReadable(language);
    return answer;
}

} // namespace

frmStartup::frmStartup()
{
    s_instance = this;
    setObjectName(QStringLiteral("frmStartup"));
    // The shared empty menu bar stands for this window's menus; it shows none.
    MenuBarEmpty::instance();
    resize(600, 400);
    setWindowTitle(QStringLiteral("Untitled"));
    timRetry = new QTimer(this);
    timRetry->setObjectName(QStringLiteral("timRetry"));
    timRetry->setSingleShot(true);
    connect(timRetry, &QTimer::timeout, this, [this] {
        // What the opening sequence had to leave undone to a store another program held (a
        // missing table among it) is done first: the start then reads the store as made.
        if (modVaultmere::createDatabasePending)
            modVaultmere::createDatabase();
        if (m_retryStep == Step::Decide)
            doOpen();
        else
            openMain();
    });
    Event_Open();
}

frmStartup* frmStartup::instance()
{
    if (!s_instance)
        new frmStartup;
    return s_instance;
}

frmStartup* frmStartup::existing()
{
    return s_instance;
}

void frmStartup::Event_Open()
{
    setVisible(false);
    doOpen();
}

void frmStartup::doOpen()
{
    const std::optional<StartAnswer> start = readStart();
    if (!start) {
        waitForPrefs(Step::Decide, QStringLiteral("MSG_PREFSWAIT"));
        return;
    }
    stopWaiting();
    if (!start->agreed)
        frmAgreement::instance()->show();
    else
        continueLoad();
}

void frmStartup::continueLoad()
{
    modDoTessaro::launchFull();
}

void frmStartup::openMain()
{
    // Read when the main window would open: the then-current user's switch.
    const std::optional<StartAnswer> start = readStart();
    if (!start) {
        // Once the store said this start is Kid Mode's, the window keeps saying so.
        waitForPrefs(Step::OpenMain, m_kidModeSaid ? QStringLiteral("MSG_KIDMODEWAIT") : QStringLiteral("MSG_PREFSWAIT"));
        return;
    }
    m_kidModeSaid = start->runStart;
    stopWaiting();
    if (frmMain* main = frmMain::existing()) {
        // Tried again after Kid Mode could not begin: the window has opened and its timer is spent.
        if (!start->runStart)
            main->show();
        else if (!modKidBrowser::FullscreenStart(false))
            kidModeStartFailed();
        return;
    }
    // Told so, the window's opening leaves it hidden and starts Kid Mode from its timer.
    frmMain::startInKidMode = start->runStart;
    frmMain* main = frmMain::instance();
    frmMain::startInKidMode = false;
    if (!start->runStart)
        main->show();
}

void frmStartup::kidModeStartFailed()
{
    waitForPrefs(Step::OpenMain, QStringLiteral("MSG_KIDMODEWAIT"));
}

void frmStartup::waitForPrefs(Step step, const QString& messageKey)
{
    m_retryStep = step;
    frmPrefsWait::instance()->showWaiting(messageKey);
    timRetry->start(retryMs);
}

void frmStartup::stopWaiting()
{
    timRetry->stop();
    if (frmPrefsWait* w = frmPrefsWait::existing())
        w->hide();
}
