#pragma once
// Locks the screen to one window while Kid Mode runs: full screen, stay on top, the keyboard
// grabbed (X11), close refused, and any change of its state made from outside (minimize,
// maximize, restore, leaving full screen, another program's window taking the focus, another
// desktop shown, the desktop shown bare, the window sent to another desktop, unmapped, or taken
// out of the windows kept on top) undone at once, until the lock is released; the keyboard is
// grabbed again whenever the window is back on screen. The program's own windows shown meanwhile
// stay on top and on screen too, so that they open above it. The lock looks at its state when the
// X server reports a change, not on a timer: held and undisturbed, it costs nothing.
// Each call answers a status like the system call it stands in for:
// 0 for success, otherwise one of the codes below.
// Where the keyboard cannot be grabbed (Wayland, the offscreen platform) the rest of the lock is
// still applied and lock() answers NotLockable.
#include <QPointer>
#include <QWidget>

namespace platform {

class KioskLock {
public:
    enum Status {
        Ok = 0,
        NotLockable = 1,    // this display server lets no application grab the keyboard
        NoWindow = 2,       // nothing to lock to
        GrabRefused = 3,    // the X server refused the keyboard grab
    };

    // Locks to window; a lock held on another window moves to this one.
    static int lock(QWidget* window);
    // Releases the lock; 0 also when nothing was locked.
    static int release();
    static bool isLocked();
    static QWidget* lockedWindow();
    // Whether the keyboard can be grabbed on this platform (X11 only).
    static bool canGrabKeyboard();
};

} // namespace platform
