#pragma once
// The Kid Mode window on a real X display under a window manager (openbox) and a desktop panel
// (tint2), which tests/support/run_under_wm.sh starts. What the manager did is read from the X
// server with xprop / xwininfo and asked of it with wmctrl / xdotool, as another program on the
// desktop would.
#include "../kidwin_Fixture.h"
#include "../web/kidwin_WebFixture.h"

#include "kidmode/frmBrowser.h"
#include "kidmode/frmNewBrowser.h"
#include "kidmode/frmPass.h"
#include "platform/HTMLViewer.h"
#include "mainwindow/frmMain.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QAbstractNativeEventFilter>
#include <QWindowStateChangeEvent>
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <xcb/xcb.h>

namespace kidwinDesktop {

// Output of an X tool run on the test's display ("" when it fails or hangs).
inline QString xtool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline QString hexId(qulonglong id)
{
    return QStringLiteral("0x") + QString::number(id, 16);
}

// What follows "=" in xprop's answer, split at commas.
inline QStringList propertyValues(const QString& xpropOutput)
{
    const qsizetype eq = xpropOutput.indexOf(QLatin1Char('='));
    if (eq < 0)
        return {};
    QStringList out;
    for (const QString& v : xpropOutput.mid(eq + 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
        out << v.trimmed();
    return out;
}

// The window's _NET_WM_STATE atoms without their common prefix, sorted.
inline QStringList netWmState(qulonglong id)
{
    QStringList out;
    for (QString v : propertyValues(xtool(QStringLiteral("xprop"), {QStringLiteral("-id"), hexId(id), QStringLiteral("_NET_WM_STATE")})))
        out << v.remove(QStringLiteral("_NET_WM_STATE_"));
    out.sort();
    return out;
}

// Window ids in a root property: _NET_CLIENT_LIST_STACKING lists the managed windows bottom to top.
inline QList<qulonglong> rootWindows(const char* property)
{
    QList<qulonglong> out;
    const QString text = xtool(QStringLiteral("xprop"), {QStringLiteral("-root"), QLatin1String(property)});
    static const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
    for (auto it = hex.globalMatch(text); it.hasNext();)
        out << it.next().captured().toULongLong(nullptr, 16);
    return out;
}

inline bool isDock(qulonglong id)
{
    return xtool(QStringLiteral("xprop"), {QStringLiteral("-id"), hexId(id), QStringLiteral("_NET_WM_WINDOW_TYPE")})
        .contains(QLatin1String("_NET_WM_WINDOW_TYPE_DOCK"));
}

struct XGeometry {
    QRect rect;
    bool viewable = false;
};

inline XGeometry xGeometry(const QStringList& which)
{
    const QString text = xtool(QStringLiteral("xwininfo"), which);
    auto field = [&](const char* name) {
        const QRegularExpression re(QLatin1String(name) + QStringLiteral(":\\s*(-?\\d+)"));
        return re.match(text).captured(1).toInt();
    };
    XGeometry g;
    g.rect = QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"));
    g.viewable = text.contains(QLatin1String("IsViewable"));
    return g;
}

// The X id of a window as it is now (QWidget::winId() keeps the id of a native window that Qt
// has since made again).
inline qulonglong xId(const QWidget* w)
{
    return w && w->windowHandle() ? qulonglong(w->windowHandle()->winId()) : 0;
}

// The X ids of the program's windows on screen now.
inline QList<qulonglong> ownWindows()
{
    QList<qulonglong> out;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowHandle())
            out << xId(w);
    }
    return out;
}

// Runs an X tool as another program on the desktop would, and fails the test if the tool fails.
inline void ask(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    const QString what = program + QLatin1Char(' ') + args.join(QLatin1Char(' '));
    ASSERT_TRUE(p.waitForFinished(10000)) << qPrintable(what);
    EXPECT_EQ(p.exitCode(), 0) << qPrintable(what) << p.readAllStandardError().constData();
}

// The same against one window, whose id replaces "%1" in args.
inline void ask(const QString& program, const QString& args, qulonglong id)
{
    ask(program, args.arg(hexId(id)).split(QLatin1Char(' ')));
}

// Records how the window's state changed (as the manager told the program) since the last look.
class StateWatch : public QObject {
public:
    // Left full screen, or the screen: a minimised window may be back before the program reads
    // its state.
    int leftFullScreen = 0;
    int deactivated = 0;
    explicit StateWatch(QWidget* w)
    {
        w->installEventFilter(this);
        if (QWindow* h = w->windowHandle())
            h->installEventFilter(this);
        connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
            if (s != Qt::ApplicationActive)
                ++deactivated;
        });
    }
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        if (ev->type() == QEvent::Expose && obj->isWindowType() && !static_cast<QWindow*>(obj)->isExposed())
            ++leftFullScreen;
        if (ev->type() == QEvent::WindowStateChange && obj->isWidgetType()) {
            const Qt::WindowStates now = static_cast<QWidget*>(obj)->windowState() & ~Qt::WindowActive;
            if (now != Qt::WindowFullScreen)
                ++leftFullScreen;
        }
        return false;
    }
};

// The monitors as the X server joins them (Xinerama heads), the first first; the root window's
// area where there is one monitor.
inline QList<QRect> monitors()
{
    QList<QRect> out;
    static const QRegularExpression head(QStringLiteral("head #\\d+: (\\d+)x(\\d+) @ (-?\\d+),(-?\\d+)"));
    const QString text = xtool(QStringLiteral("xdpyinfo"), {QStringLiteral("-ext"), QStringLiteral("XINERAMA")});
    for (auto it = head.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out << QRect(m.captured(3).toInt(), m.captured(4).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
    }
    if (out.isEmpty())
        out << xGeometry({QStringLiteral("-root")}).rect;
    return out;
}

// A number in a root or window property (xprop's answer); -1 when there is none.
inline qlonglong cardinalProperty(const QStringList& which, const char* property)
{
    const QStringList v = propertyValues(xtool(QStringLiteral("xprop"), which + QStringList{QLatin1String(property)}));
    bool ok = false;
    const qlonglong n = v.isEmpty() ? -1 : v.first().toLongLong(&ok);
    return ok ? n : -1;
}

inline qlonglong currentDesktop()
{
    return cardinalProperty({QStringLiteral("-root")}, "_NET_CURRENT_DESKTOP");
}

// _NET_WM_DESKTOP of a window; 0xFFFFFFFF is every desktop.
inline qlonglong windowDesktop(qulonglong id)
{
    return cardinalProperty({QStringLiteral("-id"), hexId(id)}, "_NET_WM_DESKTOP");
}

// Whether another client holds the keyboard: a second connection to the display, as another
// program would, cannot grab it.
inline bool keyboardHeldByAnother()
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_grab_keyboard_reply_t* r = xcb_grab_keyboard_reply(
        c, xcb_grab_keyboard(c, 0, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
    const bool held = r && r->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
    if (r && r->status == XCB_GRAB_STATUS_SUCCESS)
        xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
    free(r);
    xcb_disconnect(c);
    return held;
}

// What the program does while nothing happens on the desktop, over ms of running its event loop:
// the share of that time its main thread was on the processor, and how many X events about its
// own windows it saw (each property it writes, each window it maps or moves, comes back as one).
struct IdleCost {
    double cpuShare = 0;
    int xEvents = 0;
};

inline IdleCost idleCost(int ms)
{
    struct Counter : QAbstractNativeEventFilter {
        QList<qulonglong> own = ownWindows();
        int seen = 0;
        bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
        {
            if (type != "xcb_generic_event_t")
                return false;
            const auto* ev = static_cast<const xcb_generic_event_t*>(message);
            xcb_window_t w = XCB_NONE;
            switch (ev->response_type & 0x7f) {
            case XCB_PROPERTY_NOTIFY:
                w = static_cast<const xcb_property_notify_event_t*>(message)->window;
                break;
            case XCB_MAP_NOTIFY:
                w = static_cast<const xcb_map_notify_event_t*>(message)->window;
                break;
            case XCB_UNMAP_NOTIFY:
                w = static_cast<const xcb_unmap_notify_event_t*>(message)->window;
                break;
            case XCB_CONFIGURE_NOTIFY:
                w = static_cast<const xcb_configure_notify_event_t*>(message)->window;
                break;
            default:
                break;
            }
            if (w != XCB_NONE && own.contains(w))
                ++seen;
            return false;
        }
    } counter;
    qApp->installNativeEventFilter(&counter);
    const auto cpuMs = [] {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
    };
    const double before = cpuMs();
    QElapsedTimer elapsed;
    elapsed.start();
    // Not the tests' polling wait: the event loop alone, as the program runs it.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    IdleCost cost;
    cost.cpuShare = (cpuMs() - before) / double(qMax<qint64>(1, elapsed.elapsed()));
    qApp->removeNativeEventFilter(&counter);
    cost.xEvents = counter.seen;
    return cost;
}

} // namespace kidwinDesktop

using namespace kidwinDesktop;

class KidwinDesktop : public KidwinTest {
protected:
    QPointer<frmBrowser> kid;
    QRect screen;

    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display with a window manager: run through tests/support/run_under_wm.sh";
        KidwinTest::SetUp();
        kidwinServer();
        setPref(QStringLiteral("DefaultSiteList"),
                QStringLiteral("Kids|http://kids.test/index.html|True|True|True|True|True||True*^*"));
        // The Kid Mode window opens on the first monitor.
        screen = monitors().first();
        ASSERT_FALSE(screen.isEmpty());
    }

    void TearDown() override
    {
        if (frmBrowser::existing())
            modKidBrowser::FullscreenEnd();
        for (frmNewBrowser* p : frmNewBrowser::openWindows())
            p->close();
        if (frmPass::existing())
            frmPass::existing()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            // The next test begins on the first desktop.
            xtool(QStringLiteral("wmctrl"), {QStringLiteral("-s"), QStringLiteral("0")});
            KidwinTest::TearDown();
        }
    }

    void enter(bool kiosk)
    {
        setPref(QStringLiteral("DefaultchkKiosk"), kiosk ? QStringLiteral("True") : QStringLiteral("False"));
        modKidBrowser::FullscreenStart();
        kid = frmBrowser::existing();
        ASSERT_TRUE(kid);
        ASSERT_TRUE(kidwinWaitFor([&] { return !kid->Timer1->isActive(); }));
    }

    qulonglong kidId() const { return xId(kid); }

    // What keeps the Kid Mode window from being full screen above everything else on the desktop
    // right now; empty when nothing does. Locked: also on top of the manager's layers and active.
    QString fault(bool locked) const
    {
        const qulonglong id = kidId();
        if (!id)
            return QStringLiteral("no window");
        QStringList faults;
        // The program's own view must agree, or it misses the manager's next change.
        if ((kid->windowState() & ~Qt::WindowActive) != Qt::WindowFullScreen)
            faults << QStringLiteral("the program sees state %1").arg(int(kid->windowState()));
        const QStringList state = netWmState(id);
        if (!state.contains(QLatin1String("FULLSCREEN")))
            faults << QStringLiteral("not full screen");
        for (const char* bad : {"MAXIMIZED_HORZ", "MAXIMIZED_VERT", "HIDDEN"}) {
            if (state.contains(QLatin1String(bad)))
                faults << QLatin1String(bad);
        }
        if (locked && !state.contains(QLatin1String("ABOVE")))
            faults << QStringLiteral("not above");
        const XGeometry g = xGeometry({QStringLiteral("-id"), hexId(id)});
        if (!g.viewable)
            faults << QStringLiteral("not viewable");
        if (g.rect != screen)
            faults << QStringLiteral("at %1,%2 %3x%4").arg(g.rect.x()).arg(g.rect.y()).arg(g.rect.width()).arg(g.rect.height());
        for (const QString& e : propertyValues(xtool(QStringLiteral("xprop"), {QStringLiteral("-id"), hexId(id), QStringLiteral("_NET_FRAME_EXTENTS")}))) {
            if (e != QLatin1String("0")) {
                faults << QStringLiteral("decorated");
                break;
            }
        }
        // Bottom to top: no window of another program (the panel among them) above this one.
        const QList<qulonglong> stacking = rootWindows("_NET_CLIENT_LIST_STACKING");
        const QList<qulonglong> own = ownWindows();
        const qsizetype at = stacking.indexOf(id);
        if (at < 0)
            faults << QStringLiteral("not managed");
        for (qsizetype i = at + 1; at >= 0 && i < stacking.size(); ++i) {
            if (!own.contains(stacking[i]))
                faults << QStringLiteral("below ") + hexId(stacking[i]);
        }
        if (locked) {
            const QList<qulonglong> active = rootWindows("_NET_ACTIVE_WINDOW");
            if (active.isEmpty() || !own.contains(active.first()))
                faults << QStringLiteral("not active");
        }
        return faults.join(QStringLiteral(", "));
    }

    // Waits until the window is full screen above everything; answers what is still wrong.
    QString settledFault(bool locked) const
    {
        QString f;
        kidwinWaitFor([&] {
            f = fault(locked);
            return f.isEmpty();
        });
        return f;
    }

    void screenshot(const QString& suffix) const
    {
        if (!qEnvironmentVariableIsSet("KIDWIN_SHOT"))
            return;
        if (QScreen* s = QGuiApplication::primaryScreen())
            s->grabWindow(0).save(qEnvironmentVariable("KIDWIN_SHOT") + suffix + QStringLiteral(".png"));
    }
};
