/*
 * Installs the hooks that lower modules call to reach windows they cannot include: the connection
 * window, the main window's viewer and visibility, the start-up window's Kid Mode failure, the Kid
 * Mode flag, the input prompt text and the list of translatable windows. wireFloors only assigns
 * them and must run before any code calls a hook. Each entry from templateWindows pairs a window
 * key with two captureless lambdas, one that finds the live window and one that builds a hidden
 * copy.
 */
#include "startup/Wiring.h"

#include "foundation/MainWindowHooks.h"
#include "foundation/modUsefulFunctions.h"
#include "kidmode/frmBrowser.h"
#include "kidmode/frmNewBrowser.h"
#include "kidmode/frmPass.h"
#include "kidmode/modKidBrowser.h"
#include "languagefiles/TranslationTemplates.h"
#include "localization/modLanguages.h"
#include "mainwindow/frmMain.h"
#include "platform/InputDuringWait.h"
#include "settings/frmProxy.h"
#include "settings/frmSettings.h"
#include "sites/frmAdd.h"
#include "sites/frmScreenshot.h"
#include "sites/frmSites.h"
#include "startup/frmStartup.h"

namespace {

// Each call returns its own pair of lambdas, both resolved through W's static existing and
// buildHidden, so W must provide both.
template <class W>
modLanguages::TemplateWindow windowOf(const char* key)
{
    return {QString::fromLatin1(key), [] { return static_cast<QWidget*>(W::existing()); },
            []() -> std::unique_ptr<QWidget> { return W::buildHidden(); }};
}

QList<modLanguages::TemplateWindow> templateWindows()
{
    return {
        windowOf<frmMain>("FRMMAIN"),
        windowOf<frmAdd>("FRMADD"),
        windowOf<frmBrowser>("FRMBROWSER"),
        windowOf<frmNewBrowser>("FRMNEWBROWSER"),
        windowOf<frmPass>("FRMPASS"),
        windowOf<frmScreenshot>("FRMSCREENSHOT"),
        windowOf<frmSettings>("FRMSETTINGS"),
        windowOf<frmSites>("FRMSITES"),
    };
}

void showConnectionWindow()
{
    // Not modal, and brought to the front also when it was already open behind other windows.
    frmProxy* w = frmProxy::instance();
    w->show();
    w->raise();
    w->activateWindow();
}

// With create false this never builds the main window and gives nullptr while none exists; with
// create true instance() builds it first.
platform::HTMLViewer* mainViewer(bool create)
{
    frmMain* main = create ? frmMain::instance() : frmMain::existing();
    return main ? main->HTMLViewer1 : nullptr;
}

void setMainVisible(bool visible)
{
    // This goes through instance(), so asking to hide a main window that does not yet exist still
    // creates it.
    frmMain::instance()->setVisible(visible);
}

void kidModeStartFailed()
{
    // Only the start-up sequence arms the main window's Kid Mode timer.
    if (frmStartup* s = frmStartup::existing())
        s->kidModeStartFailed();
}

} // namespace

namespace startup {

void wireFloors()
{
    modUsefulFunctions::showConnectionWindowHook = showConnectionWindow;
    // The flag is read at each call, not when the hook is installed.
    modUsefulFunctions::kidModeStayHook = [] { return modKidBrowser::bKidsMode; };
    mainWindow::viewerHook = mainViewer;
    mainWindow::setVisibleHook = setMainVisible;
    frmMain::kidModeStartFailedHook = kidModeStartFailed;
    modLanguages::templateWindowsHook = templateWindows;
    // The caption is looked up at each call, so it follows the language loaded at that time.
    platform::inputNotDoneText = [] { return modLanguages::getCaption(QStringLiteral("MSG_INPUTNOTDONE")); };
}

} // namespace startup
