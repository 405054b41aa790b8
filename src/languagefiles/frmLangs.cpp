#include "languagefiles/frmLangs.h"

#include "localization/modLanguages.h"

#include <QCloseEvent>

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

void frmLangs::closeEvent(QCloseEvent* e)
{
    modLanguages::frmCallingName.clear();
    QWidget::closeEvent(e);
}
