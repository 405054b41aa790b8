#include "languagefiles/frmLangs.h"

frmLangs* frmLangs::instance()
{
    if (!s_instance)
        s_instance = new frmLangs();
    return s_instance;
}

frmLangs::frmLangs() : QWidget(nullptr, Qt::Window)
{
    setObjectName(QStringLiteral("frmLangs"));
    setWindowTitle(QStringLiteral("Change Language"));
    resize(480, 320);
}

