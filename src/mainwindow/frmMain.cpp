#include "mainwindow/frmMain.h"

#include "localization/modLanguages.h"
#include "platform/HTMLViewer.h"
#include "startup/modTessaro.h"
#include "startup/modUsefulFunctions.h"

#include <QCloseEvent>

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
