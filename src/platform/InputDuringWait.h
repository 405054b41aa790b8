#pragma once
// The program waits on another program (the keyring) in a loop that takes no input, so that no
// handler runs inside the wait. What the parent clicks and types meanwhile stays queued, in order,
// and reaches the windows the toolkit's own way once the action that waited is over, as any input
// made while the program is busy. A modal box that the action shows first would swallow it: the
// box's loop drops what is meant for the windows it blocks. So, before such a box, that input is
// dropped here and the parent is told once that it was not done. So it is before a box that opens
// during a wait (from a timer, a queued call or a page), whose loop runs inside the wait.
#include <QString>

#include <functional>

class QWidget;

namespace platform {

// Held while a wait that takes no input runs.
class InputHeld {
public:
    InputHeld();
    ~InputHeld();
    InputHeld(const InputHeld&) = delete;
    InputHeld& operator=(const InputHeld&) = delete;
};

// A wait that took no input has ended: input made during it may still be queued.
void inputWaitEnded();

// Before a modal box: drops what is still queued for the windows during a wait, or after a wait of
// this action, and tells the parent once when a click, a key or a window's close was among it. The
// windows that exist by then are the ones dropped for: a box that code run meanwhile opens (a
// timer's, a queued call's) takes its own input and can be answered.
void beforeModalBox(QWidget* parent);

// The text that tells it, in the current language; start-up sets it.
inline std::function<QString()> inputNotDoneText;

} // namespace platform
