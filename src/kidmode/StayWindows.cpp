#include "kidmode/StayWindows.h"

#include "kidmode/frmBrowser.h"
#include "kidmode/frmPass.h"
#include "kidmode/modKidBrowser.h"
#include "platform/Desktops.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace StayWindows {

namespace {

// Menus, tool tips and drop-down lists open from a window that is already on screen.
bool isOrdinaryWindow(const QWidget* w)
{
    if (!w->isWindow())
        return false;
    const Qt::WindowType type = w->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop && type != Qt::SubWindow;
}

// Covers one monitor for the stay: full screen there, above other programs, on every desktop,
// taking the clicks and the wheel (the desktop's own menu and desktop switch) and never the focus,
// so the keyboard stays with the Kid Mode window.
// Where the monitor shares a part with the Kid Mode window's, that part is cut out of the cover:
// the Kid Mode window shows there and takes the clicks.
class Cover : public QWidget {
public:
    const QRect area;
    const QRect hole;

    Cover(const QRect& monitor, const QRect& kidArea)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
          area(monitor), hole(monitor.intersected(kidArea))
    {
        setObjectName(QStringLiteral("StayCover"));
        setAttribute(Qt::WA_ShowWithoutActivating);
        QPalette p = palette();
        p.setColor(QPalette::Window, modKidBrowser::cColor);
        setPalette(p);
        setAutoFillBackground(true);
        if (!hole.isEmpty())
            setMask(QRegion(QRect(QPoint(0, 0), area.size())).subtracted(QRegion(hole.translated(-area.topLeft()))));
    }

    // The manager makes a window full screen on the monitor it stands on, and where monitors
    // overlap that is the one the window's middle is on: the cover stands first on the part of its
    // monitor it shows. Not showFullScreen(), which also asks for the focus.
    void showOnArea()
    {
        QRect start = area;
        if (!hole.isEmpty()) {
            const QRegion free = QRegion(area).subtracted(QRegion(hole));
            qint64 most = 0;
            for (const QRect& r : free) {
                if (qint64(r.width()) * r.height() > most) {
                    most = qint64(r.width()) * r.height();
                    start = r;
                }
            }
        }
        setGeometry(start);
        setWindowState((windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized)) | Qt::WindowFullScreen);
        show();
    }

    // Back on its monitor where it was moved off it, full screen as it is.
    void standOnArea()
    {
        setWindowState(windowState() & ~Qt::WindowFullScreen);
        showOnArea();
    }

protected:
    void changeEvent(QEvent* e) override
    {
        QWidget::changeEvent(e);
        // Minimised or restored from outside: back at once, after the notification.
        if (e->type() == QEvent::WindowStateChange && (windowState() & ~Qt::WindowActive) != Qt::WindowFullScreen)
            QTimer::singleShot(0, this, [this] {
                if ((windowState() & ~Qt::WindowActive) != Qt::WindowFullScreen)
                    showOnArea();
            });
    }

    // Only the end of the stay takes a cover away.
    void closeEvent(QCloseEvent* e) override { e->ignore(); }
};

QList<QPointer<Cover>>& coverList()
{
    static QList<QPointer<Cover>> list;
    return list;
}

void putOnAllDesktops(QWidget* w)
{
    if (w->windowHandle())
        platform::Desktops::putOnAll(w->windowHandle());
}

// The monitor the Kid Mode window is full screen on: the one it fills, else the one holding most
// of it, else the first.
QRect kidMonitor(const QList<QRect>& monitors)
{
    const frmBrowser* kid = frmBrowser::existing();
    QRect best = monitors.isEmpty() ? QRect() : monitors.first();
    if (!kid)
        return best;
    const QRect g = kid->geometry();
    qint64 most = 0;
    for (const QRect& m : monitors) {
        if (m == g)
            return m;
        const QRect part = m.intersected(g);
        const qint64 size = qint64(part.width()) * part.height();
        if (!part.isEmpty() && size > most) {
            most = size;
            best = m;
        }
    }
    return best;
}

// Every monitor that the Kid Mode window's does not wholly hold has a cover over what the Kid Mode
// window leaves free of it; a mirror of the Kid Mode window's monitor has none.
void refreshCovers()
{
    if (!holding())
        return;
    const QList<QRect> monitors = platform::Desktops::monitors();
    const QRect kidArea = kidMonitor(monitors);
    QList<QRect> wanted;
    for (const QRect& m : monitors) {
        if (!kidArea.contains(m) && !wanted.contains(m))
            wanted << m;
    }
    QList<QPointer<Cover>>& list = coverList();
    for (auto it = list.begin(); it != list.end();) {
        if (!*it || !wanted.contains((*it)->area) || (*it)->hole != (*it)->area.intersected(kidArea)) {
            delete it->data();
            it = list.erase(it);
        } else {
            wanted.removeAll((*it)->area);
            ++it;
        }
    }
    for (const QRect& m : std::as_const(wanted)) {
        auto* c = new Cover(m, kidArea);
        list << c;
        c->showOnArea();
    }
}

// Runs work once after the events at hand, however often it is asked for meanwhile.
void soon(bool& pending, void (*work)())
{
    if (pending)
        return;
    pending = true;
    QTimer::singleShot(0, qApp, [&pending, work] {
        pending = false;
        work();
    });
}

void refreshCoversSoon()
{
    static bool pending = false;
    soon(pending, refreshCovers);
}

void lookAgainIn(int ms);

// The stay as a state, with the kiosk switch on or off: the covers cover their monitors, the
// desktop is not shown bare, and every window of the stay on screen is on every desktop, really on
// screen (mapped again where another program withdrew it), not minimised and never below other
// windows (a window the manager keeps on one desktop is unmapped on the others). Looked at after
// every change the X server reports of the program's windows, the desktop or the monitors, and
// again a little later while a mend may be under way; nothing runs while all is so.
void check()
{
    if (!holding())
        return;
    refreshCovers();
    if (!platform::Desktops::available())
        return;
    // How soon to look again after asking the manager for something.
    constexpr int kLookAgainMs = 250;
    int again = -1;
    const auto soonest = [&again](int ms) {
        if (again < 0 || ms < again)
            again = ms;
    };
    if (platform::Desktops::showingDesktop()) {
        platform::Desktops::requestShowingDesktop(false);
        soonest(kLookAgainMs);
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || !isOrdinaryWindow(w) || !belongsToStay(w) || !w->windowHandle())
            continue;
        QWindow* handle = w->windowHandle();
        auto* cover = dynamic_cast<Cover*>(w);
        int retry = 0;
        switch (platform::Desktops::keep(handle, &retry)) {
        case platform::Desktops::Kept::OnScreen:
            // Moved onto another monitor by another program (or the manager's move to another
            // monitor); not on its way to full screen over its own.
            if (!cover || !cover->isFullScreen() || cover->geometry() == cover->area
                || !platform::Desktops::monitors().contains(cover->geometry()))
                continue;
            if (platform::Desktops::mayMend(handle->winId(), &retry)) {
                cover->standOnArea();
                retry = kLookAgainMs;
            }
            break;
        // Not by the toolkit's state: it reads a window on another desktop as minimised.
        case platform::Desktops::Kept::Minimized:
            if (platform::Desktops::mayMend(handle->winId(), &retry)) {
                if (cover)
                    cover->showOnArea();
                else if (qobject_cast<frmBrowser*>(w))
                    w->showFullScreen();
                else
                    w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
                retry = kLookAgainMs;
            }
            break;
        case platform::Desktops::Kept::Mending:
            break;
        }
        soonest(retry);
    }
    if (again >= 0)
        lookAgainIn(again);
}

void checkSoon()
{
    static bool pending = false;
    soon(pending, check);
}

void removeCovers()
{
    for (const QPointer<Cover>& c : std::as_const(coverList()))
        delete c.data();
    coverList().clear();
}

class ShowFilter : public QObject {
public:
    // Runs the next check while a mend may still be under way.
    QTimer lookAgain;

    explicit ShowFilter(QObject* parent) : QObject(parent)
    {
        lookAgain.setSingleShot(true);
        connect(&lookAgain, &QTimer::timeout, this, check);
    }

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        // The Kid Mode window placed by the manager: the monitors around it are covered.
        if ((ev->type() == QEvent::Move || ev->type() == QEvent::Resize) && obj == frmBrowser::existing())
            refreshCoversSoon();
        // A window of the stay is on every desktop: before the manager maps it, and again when
        // the toolkit makes its native window anew.
        if ((ev->type() == QEvent::Show || ev->type() == QEvent::WinIdChange) && obj->isWidgetType()) {
            auto* w = static_cast<QWidget*>(obj);
            if (w->isWindow() && isOrdinaryWindow(w) && belongsToStay(w))
                putOnAllDesktops(w);
        }
        if (ev->type() == QEvent::Show && obj->isWidgetType()) {
            auto* w = static_cast<QWidget*>(obj);
            if (isOrdinaryWindow(w) && !belongsToStay(w)) {
                // Not inside its own show: the window finishes showing, then goes at once.
                QPointer<QWidget> guarded = w;
                QMetaObject::invokeMethod(this, [guarded] {
                    if (guarded && holding() && !belongsToStay(guarded))
                        guarded->hide();
                }, Qt::QueuedConnection);
            }
        }
        return QObject::eventFilter(obj, ev);
    }
};

QPointer<ShowFilter>& filter()
{
    static QPointer<ShowFilter> f;
    return f;
}

// Input for a window that does not belong to the stay never acts during it: what was queued
// before the stay began (a close of the main window behind the click that began it, keys typed
// there), and whatever another program sends the hidden windows.
class InputGate : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        switch (ev->type()) {
        case QEvent::ShortcutOverride:
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Close:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            // The program's own closing and events it sends itself go through.
            if (!ev->spontaneous())
                return false;
            break;
        default:
            return false;
        }
        const QWidget* w = widgetOf(obj);
        if (!w || belongsToStay(w))
            return false;
        // A shortcut of a hidden window does not run: taken as the window's own, its key press
        // follows and is dropped here.
        ev->accept();
        return true;
    }

private:
    static const QWidget* widgetOf(QObject* obj)
    {
        if (obj->isWidgetType())
            return static_cast<QWidget*>(obj)->window();
        if (!obj->isWindowType())
            return nullptr;
        for (const QWidget* w : QApplication::topLevelWidgets()) {
            if (w->windowHandle() == obj)
                return w;
        }
        return nullptr;
    }
};

QPointer<InputGate>& gate()
{
    static QPointer<InputGate> g;
    return g;
}

void lookAgainIn(int ms)
{
    ShowFilter* f = filter();
    if (f && (!f->lookAgain.isActive() || f->lookAgain.remainingTime() > ms))
        f->lookAgain.start(ms);
}

} // namespace

bool belongsToStay(const QWidget* w)
{
    if (w && w->isWindow() && std::any_of(coverList().cbegin(), coverList().cend(), [w](const QPointer<Cover>& c) { return c == w; }))
        return true;
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        if (qobject_cast<const frmBrowser*>(p) || qobject_cast<const frmPass*>(p))
            return true;
    }
    return false;
}

void hold()
{
    if (!filter()) {
        ShowFilter* f = new ShowFilter(qApp);
        filter() = f;
        qApp->installEventFilter(f);
        // The manager moved a window of the stay to one desktop (its "send to desktop" binding),
        // or took it off screen: it goes back.
        if (platform::Desktops* d = platform::Desktops::instance()) {
            QObject::connect(d, &platform::Desktops::windowChanged, f, checkSoon);
            QObject::connect(d, &platform::Desktops::showingDesktopChanged, f, checkSoon);
            QObject::connect(d, &platform::Desktops::monitorsChanged, f, checkSoon);
        }
        // Monitors come and go; the Kid Mode window may move to another one.
        QObject::connect(qApp, &QGuiApplication::screenAdded, f, refreshCoversSoon);
        QObject::connect(qApp, &QGuiApplication::screenRemoved, f, refreshCoversSoon);
        QObject::connect(qApp, &QGuiApplication::primaryScreenChanged, f, refreshCoversSoon);
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && isOrdinaryWindow(w) && !belongsToStay(w))
            w->hide();
        else if (w->isVisible() && isOrdinaryWindow(w))
            putOnAllDesktops(w);
    }
    refreshCovers();
    checkSoon();
}

void gateInput()
{
    if (gate())
        return;
    gate() = new InputGate(qApp);
    qApp->installEventFilter(gate());
}

void release()
{
    delete gate().data();
    delete filter().data();
    removeCovers();
}

bool holding()
{
    return !filter().isNull();
}

} // namespace StayWindows
