#include "sites/frmSites.h"

#include "localization/modLanguages.h"

frmSites* frmSites::instance()
{
    if (!s_instance)
        s_instance = new frmSites();
    return s_instance;
}

std::unique_ptr<frmSites> frmSites::buildHidden()
{
    std::unique_ptr<frmSites> w(new frmSites());
    modLanguages::translateForm(w.get(), QStringLiteral("FRMSITES"));
    return w;
}

frmSites::frmSites() : QWidget(nullptr, Qt::Window)
{
    setObjectName(QStringLiteral("frmSites"));
    setWindowTitle(QStringLiteral("Manage Websites"));
    resize(480, 320);
}

