#include "platform/InputDuringWait.h"

#include "platform/Seams.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QList>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace platform {

namespace {

// The loop level of the action that waited, while input made during the wait may still be queued;
// 0 for none. The action is over when the loop that ran it waits again: by then that loop has
// handed the windows all that was queued.
int g_actionLevel = 0;

int loopLevel()
{
    return QThread::currentThread()->loopLevel();
}

void watchActionEnd()
{
    static QPointer<QAbstractEventDispatcher> watched;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher || watched == dispatcher)
        return;
    watched = dispatcher;
    QObject::connect(
        dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher,
        [] {
            if (g_actionLevel > 0 && loopLevel() <= g_actionLevel)
                g_actionLevel = 0;
        },
        Qt::DirectConnection);
}

// Waits that take no input, running now.
int g_held = 0;
// Drops running now. A box that code run by one opens (a timer's, a queued call's) drops what is
// still queued before it shows too: once it shows, the toolkit drops in silence what is meant for
// the windows it blocks.
int g_dropping = 0;
// Clicks, keys and closes dropped and not told yet.
int g_dropped = 0;

// Takes what the window system has queued for the windows that exist now without handing it on.
// A window made later (a box that a timer opens while the queue is read) gets its input, its close
// from code among it.
class Dropper : public QObject {
public:
    Dropper()
    {
        for (QWindow* w : QGuiApplication::allWindows())
            m_windows.append(w);
    }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        // A shortcut typed meanwhile would run here: taken as the window's own, its key press
        // follows and is dropped like the rest.
        if (event->type() == QEvent::ShortcutOverride) {
            const auto* widget = qobject_cast<const QWidget*>(receiver);
            const QWindow* window = receiver->isWindowType() ? static_cast<const QWindow*>(receiver)
                                    : widget                 ? widget->window()->windowHandle()
                                                             : nullptr;
            if (!window || !dropsFor(window))
                return false;
            event->accept();
            return true;
        }
        if (!event->spontaneous() || !receiver->isWindowType() || !dropsFor(static_cast<QWindow*>(receiver)))
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::Wheel:
        case QEvent::Close:
        case QEvent::TouchBegin:
            ++g_dropped;
            return true;
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
        case QEvent::KeyRelease:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
            return true;
        default:
            return false;
        }
    }

private:
    // A window gone meanwhile is null here, so that a new one at its address is not taken for it.
    bool dropsFor(const QWindow* window) const
    {
        return std::any_of(m_windows.cbegin(), m_windows.cend(), [window](const QPointer<QWindow>& w) { return w == window; });
    }
    QList<QPointer<QWindow>> m_windows;
};

} // namespace

InputHeld::InputHeld()
{
    ++g_held;
}

InputHeld::~InputHeld()
{
    --g_held;
}

void inputWaitEnded()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return;
    // Outside any loop the first one to run is the action's end.
    const int level = std::max(loopLevel(), 1);
    if (g_actionLevel == 0 || level < g_actionLevel)
        g_actionLevel = level;
    watchActionEnd();
}

void beforeModalBox(QWidget* parent)
{
    if ((g_actionLevel == 0 && g_held == 0 && g_dropping == 0) || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    g_actionLevel = 0;
    {
        Dropper dropper;
        ++g_dropping;
        qApp->installEventFilter(&dropper);
        // Also what the window system has sent and the program not yet read.
        QGuiApplication::sync();
        qApp->removeEventFilter(&dropper);
        --g_dropping;
    }
    if (g_dropped == 0)
        return;
    g_dropped = 0;
    if (inputNotDoneText)
        messageBox(inputNotDoneText(), MsgButtons::Ok, parent);
}

} // namespace platform
