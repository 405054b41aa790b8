#include "settings/frmProxy.h"

#include "localization/modLanguages.h"
#include "startup/modUsefulFunctions.h"

#include <QCloseEvent>
#include <QWindowStateChangeEvent>

frmProxy::frmProxy()
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                           | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
{
    s_instance = this;
    setObjectName(QStringLiteral("frmProxy"));
    setWindowTitle(QStringLiteral("Connection Settings"));
    resize(666, 416);
    Event_Open();
}

frmProxy* frmProxy::instance()
{
    if (!s_instance)
        new frmProxy;
    return s_instance;
}

void frmProxy::Event_Open()
{
    sFormName = QStringLiteral("FRMPROXY");
    modUsefulFunctions::AdjustButtons(this);
    modLanguages::translateForm(this, sFormName);
    modUsefulFunctions::SizeFormLoad(this, sFormName);
}

void frmProxy::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::WindowStateChange) {
        if (windowState() & Qt::WindowMaximized)
            bMax = true;
        if (windowState() & Qt::WindowMinimized)
            bMin = true;
        if (!(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized))) {
            bMax = false;
            bMin = false;
        }
    }
    QWidget::changeEvent(e);
}

void frmProxy::Event_Close()
{
    modUsefulFunctions::SizeFormSave(this, sFormName, bMax, bMin);
}

void frmProxy::closeEvent(QCloseEvent* e)
{
    Event_Close();
    e->accept();
}
