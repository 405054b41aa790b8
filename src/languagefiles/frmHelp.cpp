#include "languagefiles/frmHelp.h"

frmHelp* frmHelp::instance()
{
    if (!s_instance)
        s_instance = new frmHelp();
    return s_instance;
}

frmHelp::frmHelp() : QWidget(nullptr, Qt::Window)
{
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("Help"));
    resize(480, 320);
}

