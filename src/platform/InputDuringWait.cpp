#include "platform/InputDuringWait.h"

#include "platform/Seams.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QThread>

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

// Takes what the window system has queued for the program's windows without handing it on.
class Dropper : public QObject {
public:
    int actions = 0;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        // A shortcut typed meanwhile would run here: taken as the window's own, its key press
        // follows and is dropped like the rest.
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        if (!event->spontaneous() || !receiver->isWindowType())
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::Wheel:
        case QEvent::Close:
        case QEvent::TouchBegin:
            ++actions;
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
};

} // namespace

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
    if (g_actionLevel == 0 || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    g_actionLevel = 0;
    Dropper dropper;
    qApp->installEventFilter(&dropper);
    // Also what the window system has sent and the program not yet read.
    QGuiApplication::sync();
    qApp->removeEventFilter(&dropper);
    if (dropper.actions > 0 && inputNotDoneText)
        messageBox(inputNotDoneText(), MsgButtons::Ok, parent);
}

} // namespace platform
