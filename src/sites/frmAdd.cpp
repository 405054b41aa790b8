#include "sites/frmAdd.h"

frmAdd* frmAdd::instance()
{
    if (!s_instance)
        s_instance = new frmAdd();
    return s_instance;
}

frmAdd::frmAdd() : QWidget(nullptr, Qt::Window)
{
    setObjectName(QStringLiteral("frmAdd"));
    setWindowTitle(QStringLiteral("Add Website"));
    resize(480, 320);
}

void frmAdd::updateForm()
{
}
