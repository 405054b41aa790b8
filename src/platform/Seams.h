#pragma once
// Small seams over what a headless test cannot do: modal message boxes, the beep,
// the system's opener, the colour picker, the open-file dialog and the keyring. The program uses
// the real ones; a test installs a hook that records the call and answers at once.
#include <QColor>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "platform/Keyring.h"

#include <functional>

class QWidget;

namespace platform {

enum class MsgButtons { Ok, OkCancel, YesNo };
enum class MsgResult { Ok, Cancel, Yes, No };

// Shows a modal box with plain text (never rich text); returns the button pressed.
MsgResult messageBox(const QString& text, MsgButtons buttons = MsgButtons::Ok, QWidget* parent = nullptr);
void beep();
// Opens an address or a file with the system's program; false when nothing could open it.
bool openExternal(const QUrl& url);
// Colour picker started from initial, headed by prompt; false when cancelled.
bool chooseColor(const QColor& initial, QColor& chosen, const QString& prompt = QString(), QWidget* parent = nullptr);

// What the open-file dialog shows. Empty labels keep the dialog's own.
struct OpenFileRequest {
    QString title;
    QString prompt;
    QString actionLabel;
    QString cancelLabel;
    QString initialFolder;
};
// One existing file, no folders, hidden files not shown, any type; empty when cancelled.
QString chooseOpenFile(const OpenFileRequest& request, QWidget* parent = nullptr);

// Test hooks: when set, they replace the real call.
struct Hooks {
    std::function<MsgResult(const QString& text, MsgButtons buttons)> messageBox;
    std::function<void()> beep;
    std::function<bool(const QUrl&)> openExternal;
    std::function<bool(const QColor& initial, QColor& chosen, const QString& prompt)> chooseColor;
    std::function<QString(const OpenFileRequest&)> chooseOpenFile;
    // Read fills value; Write and Remove take it as given.
    std::function<KeyringStatus(KeyringOp op, const QString& key, QString& value)> keyring;
    // Whether a prompt of the keyring's, for a call of the program, may be showing.
    std::function<bool()> keyringPromptOpen;
    // Whether the keyring gives the entry of key without a prompt.
    std::function<KeyringStatus(const QString& key)> keyringEntryWithoutPrompt;
    // Called by the atomic writers once the new file is written whole, just before it takes its
    // name: a test stops a copy there to let another one come first.
    std::function<void(const QString& path)> beforePlacing;
};
Hooks& hooks();

} // namespace platform
