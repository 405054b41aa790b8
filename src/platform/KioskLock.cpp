#include "platform/KioskLock.h"

#include "platform/Desktops.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include <xcb/xcb.h>

namespace platform {

namespace {

// Sets the stay-on-top hint of a window. One on screen keeps its native window: QWidget's own
// setter unmaps and maps it again, and under a window manager that map races the manager's
// clearing of the withdrawn window's state, which lost the full-screen state to it.
void setStaysOnTop(QWidget* w, bool on)
{
    Qt::WindowFlags flags = w->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    if (flags == w->windowFlags())
        return;
    QWindow* handle = w->windowHandle();
    if (!handle) {
        w->setWindowFlags(flags);
        return;
    }
    w->overrideWindowFlags(flags);
    handle->setFlags(flags);
}

// The focus changes that X reports for a keyboard grab taken or let go are not the manager's:
// the toolkit would take them for the focus moving to the grab window and back, and the grab,
// which follows the focus, would chase them between two windows of the program for ever. The
// focus the manager gives while the grab holds still comes through.
class GrabFocusFilter : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* ev = static_cast<const xcb_generic_event_t*>(message);
        const uint8_t kind = ev->response_type & 0x7f;
        if (kind != XCB_FOCUS_IN && kind != XCB_FOCUS_OUT)
            return false;
        // FocusIn and FocusOut share their layout.
        const uint8_t mode = static_cast<const xcb_focus_in_event_t*>(message)->mode;
        return mode == XCB_NOTIFY_MODE_GRAB || mode == XCB_NOTIFY_MODE_UNGRAB;
    }
};

// Refuses close on the locked window and undoes any change of its state made from outside
// (minimize, maximize, leaving full screen), brings it back when another program's window takes
// the focus, keeps the program's own windows opened above it, and keeps the keyboard grab on
// whichever of them is active (a pop-up or a message box above the locked window).
class LockGuard : public QObject {
public:
    QPointer<QWidget> window;
    QPointer<QWindow> grabbed;
    bool grabKeyboard = false;
    bool wasOnTop = false;
    bool restoring = false;
    QMetaObject::Connection focusConn;
    QMetaObject::Connection desktopConn;
    QList<QMetaObject::Connection> windowConns;
    // The desktop shown when the lock began: a change of desktop is undone.
    std::optional<quint32> desktop;
    // The grab window was unmapped since the grab, which X then dropped.
    bool grabLost = false;
    bool checkPending = false;
    // Runs the next check while a mend may still be under way.
    QTimer lookAgain;
    // Windows of the program this lock made stay on top.
    QList<QPointer<QWidget>> raised;
    GrabFocusFilter grabFocus;

    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        if (obj == window) {
            if (ev->type() == QEvent::Close) {
                ev->ignore();
                return true;
            }
            if (ev->type() == QEvent::WindowStateChange
                && (window->windowState() & ~Qt::WindowActive) != Qt::WindowFullScreen)
                restoreSoon();
            return false;
        }
        if (ev->type() == QEvent::Show && obj->isWidgetType())
            keepAbove(static_cast<QWidget*>(obj));
        return false;
    }

    // Runs work once after the events at hand, however often it is asked for meanwhile.
    void soon(bool& pending, void (LockGuard::*work)())
    {
        if (pending)
            return;
        pending = true;
        QTimer::singleShot(0, this, [this, &pending, work] {
            pending = false;
            (this->*work)();
        });
    }

    // After the event that reported the change: a state set inside its own notification is lost.
    void restoreSoon() { soon(restoring, &LockGuard::restore); }

    void restore()
    {
        if (!window)
            return;
        window->showFullScreen();
        window->raise();
        // The window of the program that had the focus last gets it back (a pop-up above the
        // locked window stays in use).
        QWindow* focus = grabbed && grabbed->isVisible() ? grabbed.data() : window->windowHandle();
        if (focus)
            focus->requestActivate();
    }

    // Another desktop was shown (the manager's mouse binding, a pager, another program): the
    // locked desktop comes back, and the window with it, on top, active and with the keyboard.
    void desktopChanged()
    {
        const std::optional<quint32> now = Desktops::current();
        if (now && desktop && *now != *desktop) {
            const std::optional<quint32> n = Desktops::count();
            if (n && *desktop >= *n)
                desktop = now; // that desktop is gone
            else
                Desktops::requestCurrent(*desktop);
        }
        restoreSoon();
        grabLost = true;
        checkSoon();
    }

    // The lock as a state, looked at after every change the X server or the manager reports of
    // the program's windows or the desktop: the desktop not shown bare, the locked window and the
    // program's windows above it on screen, the locked one full screen, and the keyboard grabbed.
    // What differs is mended, and looked at again a little later in case nothing reports the
    // mend; once all is so, nothing runs until the next report.
    void check()
    {
        if (!window)
            return;
        // How soon to look again after asking the manager for something.
        constexpr int kLookAgainMs = 250;
        int again = -1;
        const auto lookAgainIn = [&again](int ms) {
            if (again < 0 || ms < again)
                again = ms;
        };
        if (Desktops::showingDesktop()) {
            Desktops::requestShowingDesktop(false);
            lookAgainIn(kLookAgainMs);
        }
        if (const std::optional<quint32> now = Desktops::current(); now && desktop && *now != *desktop) {
            desktopChanged();
            lookAgainIn(kLookAgainMs);
        }
        if ((window->windowState() & ~Qt::WindowActive) != Qt::WindowFullScreen) {
            restoreSoon();
            lookAgainIn(kLookAgainMs);
        }
        // The locked window and every window of the program shown with it (its pop-ups and boxes).
        for (QWidget* w : Desktops::available() ? QApplication::topLevelWidgets() : QWidgetList()) {
            QWindow* handle = w->windowHandle();
            const Qt::WindowType type = w->windowType();
            if (!handle || !w->isVisible() || type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop)
                continue;
            int retry = 0;
            const Desktops::Kept kept = Desktops::keep(handle, &retry);
            if (kept == Desktops::Kept::OnScreen)
                continue;
            // X keeps a grab only while its window is viewable.
            if (handle == grabbed)
                grabLost = true;
            // Not by the toolkit's state: it reads a window on another desktop as minimised.
            if (kept == Desktops::Kept::Minimized && Desktops::mayMend(handle->winId(), &retry)) {
                if (w == window)
                    restoreSoon();
                else
                    w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
                retry = kLookAgainMs;
            }
            lookAgainIn(retry);
        }
        if (grabKeyboard) {
            QWindow* target = grabbed && grabbed->isVisible() ? grabbed.data() : window->windowHandle();
            // X keeps a grab until its window stops being viewable; taken again once it is back
            // (its map is reported).
            if (target && (grabLost || target != grabbed) && Desktops::isViewable(target->winId()) && !grab(target))
                lookAgainIn(kLookAgainMs);
        }
        if (again >= 0 && (!lookAgain.isActive() || lookAgain.remainingTime() > again))
            lookAgain.start(again);
    }

    void checkSoon() { soon(checkPending, &LockGuard::check); }

    LockGuard()
    {
        lookAgain.setSingleShot(true);
        QObject::connect(&lookAgain, &QTimer::timeout, this, [this] { check(); });
    }

    // A window of the program shown while the lock holds stays on top as the locked window does,
    // or the manager keeps it under it (a pop-up of the locked window already asks for that).
    // Set before the window is mapped, so that the manager reads it with the window.
    void keepAbove(QWidget* w)
    {
        if (!window || w == window || !w->isWindow() || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip
            || w->windowType() == Qt::Desktop || w->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            return;
        setStaysOnTop(w, true);
        raised << w;
    }

    bool grab(QWindow* target)
    {
        if (!grabKeyboard || !target)
            return true;
        if (grabbed && grabbed != target)
            grabbed->setKeyboardGrabEnabled(false);
        grabbed = target;
        const bool ok = target->setKeyboardGrabEnabled(true);
        grabLost = !ok;
        return ok;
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
        qApp->installEventFilter(guard);
        if (guard->grabKeyboard)
            qApp->installNativeEventFilter(&guard->grabFocus);
        if (Desktops* d = Desktops::instance()) {
            guard->desktop = Desktops::current();
            guard->desktopConn = QObject::connect(d, &Desktops::currentChanged, guard, [] {
                if (guard)
                    guard->desktopChanged();
            });
            guard->windowConns << QObject::connect(d, &Desktops::windowUnmapped, guard, [](WId id) {
                if (guard && guard->grabbed && guard->grabbed->winId() == id)
                    guard->grabLost = true;
            });
            for (auto signal : {&Desktops::windowChanged, &Desktops::windowUnmapped})
                guard->windowConns << QObject::connect(d, signal, guard, [] {
                    if (guard)
                        guard->checkSoon();
                });
            guard->windowConns << QObject::connect(d, &Desktops::showingDesktopChanged, guard, [] {
                if (guard)
                    guard->checkSoon();
            });
        }
        guard->focusConn = QObject::connect(qApp, &QGuiApplication::focusWindowChanged, guard, [](QWindow* w) {
            if (!guard)
                return;
            // Only windows of this program become the grab window. Qt reports the focus gone
            // only once no window of the program took it over: another program's window took it.
            if (w)
                guard->grab(w);
            else
                guard->restoreSoon();
        });
    }
    if (!guard->wasOnTop)
        setStaysOnTop(window, true);
    window->showFullScreen();
    window->raise();
    window->activateWindow();
    if (!guard->grabKeyboard) {
        guard->checkSoon();
        return NotLockable;
    }
    // X refuses a grab on a window that is not mapped yet: give a window just shown a moment.
    QWindow* handle = window->windowHandle();
    QDeadlineTimer deadline(1000);
    while (handle && !handle->isExposed() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    if (!guard || guard->window != window)
        return NoWindow;
    // A first look, which also tries a refused grab again a little later.
    guard->checkSoon();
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
    QObject::disconnect(g->desktopConn);
    for (const QMetaObject::Connection& c : std::as_const(g->windowConns))
        QObject::disconnect(c);
    qApp->removeEventFilter(g);
    qApp->removeNativeEventFilter(&g->grabFocus);
    for (const QPointer<QWidget>& w : std::as_const(g->raised)) {
        if (w)
            setStaysOnTop(w, false);
    }
    if (g->window && !g->wasOnTop)
        setStaysOnTop(g->window, false);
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
