#include "sites/frmAdd.h"

frmAdd* frmAdd::instance()
{
    if (!s_instance)
        s_instance = new frmAdd();
    return s_instance;
}

std::unique_ptr<frmAdd> frmAdd::buildHidden()
{
    return std::unique_ptr<frmAdd>(new frmAdd());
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
