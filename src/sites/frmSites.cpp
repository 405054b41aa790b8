#include "sites/frmSites.h"

frmSites* frmSites::instance()
{
    if (!s_instance)
        s_instance = new frmSites();
    return s_instance;
}

std::unique_ptr<frmSites> frmSites::buildHidden()
{
    return std::unique_ptr<frmSites>(new frmSites());
}

frmSites::frmSites() : QWidget(nullptr, Qt::Window)
{
    setObjectName(QStringLiteral("frmSites"));
    setWindowTitle(QStringLiteral("Manage Websites"));
    resize(480, 320);
}

