#include "startup/frmStartup.h"
#include "foundation/PrefKeys.h"

#include "startup/App.h"
#include "platform/MenuBarEmpty.h"
#include "startup/frmAgreement.h"
#include "foundation/modVaultmere.h"

frmStartup::frmStartup()
{
    s_instance = this;
    setObjectName(QStringLiteral("frmStartup"));
    // The shared empty menu bar stands for this window's menus; it shows none.
    MenuBarEmpty::instance();
    resize(600, 400);
    setWindowTitle(QStringLiteral("Untitled"));
    Event_Open();
}

frmStartup* frmStartup::instance()
{
    if (!s_instance)
        new frmStartup;
    return s_instance;
}

void frmStartup::Event_Open()
{
    setVisible(false);
    doOpen();
}

void frmStartup::doOpen()
{
    if (modVaultmere::getPrefsData(prefKeys::UserAgreement2, QString()).isEmpty())
        frmAgreement::instance()->show();
    else
        continueLoad();
}

void frmStartup::continueLoad()
{
    modDoTessaro::launchFull();
}
