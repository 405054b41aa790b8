#include "settings/frmSettings.h"

frmSettings* frmSettings::instance()
{
    if (!s_instance)
        s_instance = new frmSettings();
    return s_instance;
}

frmSettings::frmSettings() : QWidget(nullptr, Qt::Window)
{
    setObjectName(QStringLiteral("frmSettings"));
    setWindowTitle(QStringLiteral("Preferences"));
    resize(480, 320);
}

