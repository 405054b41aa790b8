#include "platform/Seams.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>

namespace platform {

Hooks& hooks()
{
    static Hooks h;
    return h;
}

MsgResult messageBox(const QString& text, MsgButtons buttons, QWidget* parent)
{
    if (hooks().messageBox)
        return hooks().messageBox(text, buttons);
    QMessageBox box(parent);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setWindowTitle(QApplication::applicationDisplayName());
    switch (buttons) {
    case MsgButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case MsgButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case MsgButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Ok: return MsgResult::Ok;
    case QMessageBox::Yes: return MsgResult::Yes;
    case QMessageBox::No: return MsgResult::No;
    default: return MsgResult::Cancel;
    }
}

void beep()
{
    if (hooks().beep) {
        hooks().beep();
        return;
    }
    QApplication::beep();
}

bool openExternal(const QUrl& url)
{
    if (hooks().openExternal)
        return hooks().openExternal(url);
    return QDesktopServices::openUrl(url);
}

bool chooseColor(const QColor& initial, QColor& chosen, QWidget* parent)
{
    if (hooks().chooseColor)
        return hooks().chooseColor(initial, chosen);
    const QColor c = QColorDialog::getColor(initial, parent);
    if (!c.isValid())
        return false;
    chosen = c;
    return true;
}

QString chooseOpenFile(const QString& title, const QString& initialFolder, QWidget* parent)
{
    if (hooks().chooseOpenFile)
        return hooks().chooseOpenFile(title, initialFolder);
    return QFileDialog::getOpenFileName(parent, title, initialFolder);
}

} // namespace platform
