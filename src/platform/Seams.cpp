/*
 * Each function first lets its test hook answer, then falls back to the real Qt dialog, beep or
 * desktop opener. The three dialog functions call beforeModalBox ahead of the hook check, so it
 * runs whether a test or the user answers. Message boxes map the three button sets onto standard
 * buttons and fold any other answer into Cancel.
 */
#include "platform/Seams.h"

#include "platform/InputDuringWait.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

namespace platform {

// Function-local static: one Hooks for the whole program, built on first use; an empty
// std::function field means the real call is used, so a test clears a field to restore it.
Hooks& hooks()
{
    static Hooks h;
    return h;
}

MsgResult messageBox(const QString& text, MsgButtons buttons, QWidget* parent)
{
    // Runs ahead of the hook test, so it happens whether or not a test answers the box.
    beforeModalBox(parent);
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
    // exec blocks until the box is closed; every result other than Ok, Yes or No becomes Cancel.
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

bool chooseColor(const QColor& initial, QColor& chosen, const QString& prompt, QWidget* parent)
{
    beforeModalBox(parent);
    if (hooks().chooseColor)
        return hooks().chooseColor(initial, chosen, prompt);
    const QColor c = QColorDialog::getColor(initial, parent, prompt);
    // QColorDialog returns an invalid colour on cancel; chosen is then left untouched.
    if (!c.isValid())
        return false;
    chosen = c;
    return true;
}

QString chooseOpenFile(const OpenFileRequest& request, QWidget* parent)
{
    beforeModalBox(parent);
    if (hooks().chooseOpenFile)
        return hooks().chooseOpenFile(request);
    QFileDialog dialog(parent, request.title, request.initialFolder);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFilter(QDir::AllEntries | QDir::NoDotAndDotDot); // no hidden files
    // Qt's own dialog, so that the labels below are shown.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    if (!request.prompt.isEmpty())
        dialog.setLabelText(QFileDialog::FileName, request.prompt);
    if (!request.actionLabel.isEmpty())
        dialog.setLabelText(QFileDialog::Accept, request.actionLabel);
    if (!request.cancelLabel.isEmpty())
        dialog.setLabelText(QFileDialog::Reject, request.cancelLabel);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    const QStringList files = dialog.selectedFiles();
    // Checked for emptiness rather than assuming exactly one entry.
    return files.isEmpty() ? QString() : files.first();
}

} // namespace platform
