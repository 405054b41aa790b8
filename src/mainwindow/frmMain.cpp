#include "mainwindow/frmMain.h"
#include "kidmode/KidSession.h"

#include "localization/modLanguages.h"
#include "platform/HTMLViewer.h"
#include "startup/modTessaro.h"
#include "startup/modUsefulFunctions.h"
#include "startup/modVaultmere.h"

#include <QCloseEvent>
#include <QTimer>

frmMain::frmMain()
{
    s_instance = this;
    setObjectName(QStringLiteral("frmMain"));
    resize(1024, 700);
    HTMLViewer1 = new platform::HTMLViewer(this);
    HTMLViewer1->setObjectName(QStringLiteral("HTMLViewer1"));
    setCentralWidget(HTMLViewer1);
    Event_Open();
}

frmMain* frmMain::instance()
{
    if (!s_instance)
        new frmMain;
    return s_instance;
}

void frmMain::Event_Open()
{
    setWindowTitle(modTessaro::rbProgramTitle.isEmpty() ? modTessaro::rbProgName : modTessaro::rbProgramTitle);
    modUsefulFunctions::AdjustButtons(this);
    modLanguages::translateForm(this, QStringLiteral("FRMMAIN"));
    modDoTessaro::doCustomChanges();
    modUsefulFunctions::SizeFormLoad(this, QStringLiteral("FRMMAIN"));
    setWindowState(windowState() | Qt::WindowMaximized);

    // Start in Kid Mode 500 ms after the opening when the current user's start switch is on.
    auto* timKiosk = new QTimer(this);
    timKiosk->setObjectName(QStringLiteral("timKiosk"));
    timKiosk->setInterval(500);
    connect(timKiosk, &QTimer::timeout, this, [] { modKidBrowser::FullscreenStart(); });
    const QString user = modVaultmere::getPrefsData(QStringLiteral("currUser"), QStringLiteral("Default"));
    if (modUsefulFunctions::cBool(modVaultmere::getPrefsData(user + QStringLiteral("chkRunStart"), QStringLiteral("False")))) {
        timKiosk->setSingleShot(true);
        timKiosk->start();
    }
}

void frmMain::Event_Close()
{
    modProgramSpecific::eventFormUnload();
}

void frmMain::closeEvent(QCloseEvent* e)
{
    Event_Close();
    e->accept();
}
