#include "platform/KioskLock.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>
#include <QWindowStateChangeEvent>

namespace platform {

namespace {

// Refuses close and minimize on the locked window, and keeps the keyboard grab on whichever of
// the program's own windows is active (a pop-up or a message box above the locked window).
class LockGuard : public QObject {
public:
    QPointer<QWidget> window;
    QPointer<QWindow> grabbed;
    bool grabKeyboard = false;
    bool wasOnTop = false;
    QMetaObject::Connection focusConn;

    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        if (obj != window)
            return false;
        if (ev->type() == QEvent::Close) {
            ev->ignore();
            return true;
        }
        if (ev->type() == QEvent::WindowStateChange && window->isMinimized()) {
            QPointer<QWidget> w = window;
            QTimer::singleShot(0, w, [w] {
                if (w)
                    w->showFullScreen();
            });
        }
        return false;
    }

    bool grab(QWindow* target)
    {
        if (!grabKeyboard || !target)
            return true;
        if (grabbed && grabbed != target)
            grabbed->setKeyboardGrabEnabled(false);
        grabbed = target;
        return target->setKeyboardGrabEnabled(true);
    }

    void ungrab()
    {
        if (grabbed)
            grabbed->setKeyboardGrabEnabled(false);
        grabbed = nullptr;
    }
};

LockGuard* guard = nullptr;

} // namespace

bool KioskLock::canGrabKeyboard()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

int KioskLock::lock(QWidget* window)
{
    if (!window)
        return NoWindow;
    if (guard && guard->window != window)
        release();
    if (!guard) {
        guard = new LockGuard;
        guard->window = window;
        guard->grabKeyboard = canGrabKeyboard();
        guard->wasOnTop = window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        window->installEventFilter(guard);
        guard->focusConn = QObject::connect(qApp, &QGuiApplication::focusWindowChanged, guard, [](QWindow* w) {
            // Only windows of this program become the grab window; focus lost to nothing keeps it.
            if (guard && w)
                guard->grab(w);
        });
    }
    if (!guard->wasOnTop) {
        window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    }
    window->showFullScreen();
    window->raise();
    window->activateWindow();
    if (!guard->grabKeyboard)
        return NotLockable;
    // X refuses a grab on a window that is not mapped yet: give a window just shown a moment.
    QWindow* handle = window->windowHandle();
    QDeadlineTimer deadline(1000);
    while (handle && !handle->isExposed() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    if (!guard || guard->window != window)
        return NoWindow;
    if (!guard->grab(handle))
        return GrabRefused;
    return Ok;
}

int KioskLock::release()
{
    if (!guard)
        return Ok;
    LockGuard* g = guard;
    guard = nullptr;
    g->ungrab();
    QObject::disconnect(g->focusConn);
    if (g->window) {
        g->window->removeEventFilter(g);
        if (!g->wasOnTop && g->window->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
            const bool visible = g->window->isVisible();
            const Qt::WindowStates state = g->window->windowState();
            g->window->setWindowFlag(Qt::WindowStaysOnTopHint, false);
            if (visible) {
                g->window->setWindowState(state);
                g->window->show();
            }
        }
    }
    delete g;
    return Ok;
}

bool KioskLock::isLocked()
{
    return guard != nullptr;
}

QWidget* KioskLock::lockedWindow()
{
    return guard ? guard->window.data() : nullptr;
}

} // namespace platform
