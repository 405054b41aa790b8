#pragma once
// Small seams over what a headless test cannot do: modal message boxes, the beep,
// the system's opener, the colour picker and the open-file dialog. The program uses
// the real ones; a test installs a hook that records the call and answers at once.
#include <QColor>
#include <QString>
#include <QStringList>
#include <QUrl>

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
// Colour picker started from initial; false when cancelled.
bool chooseColor(const QColor& initial, QColor& chosen, QWidget* parent = nullptr);
// One existing file, no folders; empty when cancelled.
QString chooseOpenFile(const QString& title, const QString& initialFolder, QWidget* parent = nullptr);

// Test hooks: when set, they replace the real call.
struct Hooks {
    std::function<MsgResult(const QString& text, MsgButtons buttons)> messageBox;
    std::function<void()> beep;
    std::function<bool(const QUrl&)> openExternal;
    std::function<bool(const QColor&, QColor&)> chooseColor;
    std::function<QString(const QString& title, const QString& initialFolder)> chooseOpenFile;
};
Hooks& hooks();

} // namespace platform
