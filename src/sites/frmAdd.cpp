#include "sites/frmAdd.h"

#include "localization/modLanguages.h"

frmAdd* frmAdd::instance()
{
    if (!s_instance)
        s_instance = new frmAdd();
    return s_instance;
}

std::unique_ptr<frmAdd> frmAdd::buildHidden()
{
    std::unique_ptr<frmAdd> w(new frmAdd());
    modLanguages::translateForm(w.get(), QStringLiteral("FRMADD"));
    return w;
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
