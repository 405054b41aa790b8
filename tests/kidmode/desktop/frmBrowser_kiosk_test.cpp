// The Kid Mode window on a real X display under a window manager (openbox) and a desktop panel
// (tint2), which tests/support/run_under_wm.sh starts: the window is full screen in the manager's
// sense and covers the panel; with the kiosk switch on, whatever the manager is asked to do to it
// from outside is undone, and the program's own pop-ups and password window stay usable above it.
// What the manager did is read from the X server with xprop / xwininfo and asked of it with
// wmctrl / xdotool, as another program on the desktop would.
#include "../kidwin_Fixture.h"
#include "../web/kidwin_WebFixture.h"

#include "kidmode/frmBrowser.h"
#include "kidmode/frmNewBrowser.h"
#include "kidmode/frmPass.h"
#include "platform/HTMLViewer.h"
#include "mainwindow/frmMain.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QWindowStateChangeEvent>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Output of an X tool run on the test's display ("" when it fails or hangs).
QString xtool(const QString& program, const QStringList& args)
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

QString hexId(qulonglong id)
{
    return QStringLiteral("0x") + QString::number(id, 16);
}

// What follows "=" in xprop's answer, split at commas.
QStringList propertyValues(const QString& xpropOutput)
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
QStringList netWmState(qulonglong id)
{
    QStringList out;
    for (QString v : propertyValues(xtool(QStringLiteral("xprop"), {QStringLiteral("-id"), hexId(id), QStringLiteral("_NET_WM_STATE")})))
        out << v.remove(QStringLiteral("_NET_WM_STATE_"));
    out.sort();
    return out;
}

// Window ids in a root property: _NET_CLIENT_LIST_STACKING lists the managed windows bottom to top.
QList<qulonglong> rootWindows(const char* property)
{
    QList<qulonglong> out;
    const QString text = xtool(QStringLiteral("xprop"), {QStringLiteral("-root"), QLatin1String(property)});
    static const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
    for (auto it = hex.globalMatch(text); it.hasNext();)
        out << it.next().captured().toULongLong(nullptr, 16);
    return out;
}

bool isDock(qulonglong id)
{
    return xtool(QStringLiteral("xprop"), {QStringLiteral("-id"), hexId(id), QStringLiteral("_NET_WM_WINDOW_TYPE")})
        .contains(QLatin1String("_NET_WM_WINDOW_TYPE_DOCK"));
}

struct XGeometry {
    QRect rect;
    bool viewable = false;
};

XGeometry xGeometry(const QStringList& which)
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
qulonglong xId(const QWidget* w)
{
    return w && w->windowHandle() ? qulonglong(w->windowHandle()->winId()) : 0;
}

// The X ids of the program's windows on screen now.
QList<qulonglong> ownWindows()
{
    QList<qulonglong> out;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowHandle())
            out << xId(w);
    }
    return out;
}

// Runs an X tool as another program on the desktop would, and fails the test if the tool fails.
void ask(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    const QString what = program + QLatin1Char(' ') + args.join(QLatin1Char(' '));
    ASSERT_TRUE(p.waitForFinished(10000)) << qPrintable(what);
    EXPECT_EQ(p.exitCode(), 0) << qPrintable(what) << p.readAllStandardError().constData();
}

// The same against one window, whose id replaces "%1" in args.
void ask(const QString& program, const QString& args, qulonglong id)
{
    ask(program, args.arg(hexId(id)).split(QLatin1Char(' ')));
}

// Records how the window's state changed (as the manager told the program) since the last look.
class StateWatch : public QObject {
public:
    int leftFullScreen = 0;
    int deactivated = 0;
    explicit StateWatch(QWidget* w)
    {
        w->installEventFilter(this);
        connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
            if (s != Qt::ApplicationActive)
                ++deactivated;
        });
    }
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        if (ev->type() == QEvent::WindowStateChange) {
            const Qt::WindowStates now = static_cast<QWidget*>(obj)->windowState() & ~Qt::WindowActive;
            if (now != Qt::WindowFullScreen)
                ++leftFullScreen;
        }
        return false;
    }
};

} // namespace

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
        screen = xGeometry({QStringLiteral("-root")}).rect;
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
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            KidwinTest::TearDown();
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

TEST_F(KidwinDesktop, FullScreenAndCoveringThePanelInBothKioskSettings)
{
    const QList<qulonglong> docks = [] {
        QList<qulonglong> out;
        for (qulonglong id : rootWindows("_NET_CLIENT_LIST"))
            if (isDock(id))
                out << id;
        return out;
    }();
    ASSERT_FALSE(docks.isEmpty()) << "the desktop panel is not running";
    for (const bool kiosk : {true, false}) {
        SCOPED_TRACE(kiosk ? "kiosk on" : "kiosk off");
        enter(kiosk);
        EXPECT_EQ(settledFault(kiosk), QString());
        EXPECT_TRUE(kid->isFullScreen());
        EXPECT_EQ(kid->geometry(), screen);
        screenshot(kiosk ? QStringLiteral("-kiosk") : QStringLiteral("-plain"));
        modKidBrowser::FullscreenEnd();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(kidwinWaitFor([] { return frmMain::instance()->isVisible() && !frmBrowser::existing(); }));
    }
}

TEST_F(KidwinDesktop, KioskUndoesWhatTheManagerIsAskedFromOutside)
{
    enter(true);
    ASSERT_EQ(settledFault(true), QString());
    StateWatch watch(kid);
    struct Request {
        const char* name;
        QStringList commands; // each "program arguments", the window's id for %1
        bool carriedOut;      // the manager does it to a full-screen window
    };
    const Request requests[] = {
        // openbox refuses to maximise a full-screen window; the window must stay as it is.
        {"maximise", {"wmctrl -i -r %1 -b add,maximized_vert,maximized_horz"}, false},
        {"un-fullscreen", {"wmctrl -i -r %1 -b remove,fullscreen"}, true},
        {"toggle full screen", {"wmctrl -i -r %1 -b toggle,fullscreen"}, true},
        {"minimise", {"xdotool windowminimize %1"}, true},
        {"un-fullscreen, then maximise",
         {"wmctrl -i -r %1 -b remove,fullscreen", "wmctrl -i -r %1 -b add,maximized_vert,maximized_horz"}, true},
        {"maximise, then restore",
         {"wmctrl -i -r %1 -b remove,fullscreen", "wmctrl -i -r %1 -b add,maximized_vert,maximized_horz",
          "wmctrl -i -r %1 -b remove,maximized_vert,maximized_horz"}, true},
    };
    for (const Request& r : requests) {
        SCOPED_TRACE(r.name);
        const int left = watch.leftFullScreen;
        // Sent one after the other before the program looks at its events, as a quick hand would.
        for (const QString& c : r.commands)
            ask(c.section(QLatin1Char(' '), 0, 0), c.section(QLatin1Char(' '), 1), kidId());
        if (r.carriedOut) {
            // The manager carried the request out (the program saw the window leave full screen) ...
            ASSERT_TRUE(kidwinWaitFor([&] { return watch.leftFullScreen > left; }));
        } else {
            kidwinSettle();
        }
        // ... and the window went back, and stays so once late events are in.
        EXPECT_EQ(settledFault(true), QString());
        kidwinSettle();
        EXPECT_EQ(settledFault(true), QString());
    }
}

TEST_F(KidwinDesktop, KioskComesBackAboveAnotherProgramsWindow)
{
    enter(true);
    ASSERT_EQ(settledFault(true), QString());
    StateWatch watch(kid);
    QProcess other;
    other.start(QStringLiteral("xmessage"), {QStringLiteral("-center"), QStringLiteral("another program")});
    ASSERT_TRUE(other.waitForStarted());
    qulonglong otherId = 0;
    ASSERT_TRUE(kidwinWaitFor([&] {
        for (qulonglong id : rootWindows("_NET_CLIENT_LIST"))
            if (!ownWindows().contains(id) && !isDock(id))
                otherId = id;
        return otherId != 0;
    }));
    // Raised, kept above and made active by its owner or a pager.
    const int deactivated = watch.deactivated;
    ask(QStringLiteral("wmctrl"), QStringLiteral("-i -r %1 -b add,above"), otherId);
    ask(QStringLiteral("xdotool"), QStringLiteral("windowraise %1"), otherId);
    ask(QStringLiteral("wmctrl"), QStringLiteral("-i -a %1"), otherId);
    ASSERT_TRUE(kidwinWaitFor([&] { return watch.deactivated > deactivated; }));
    EXPECT_EQ(settledFault(true), QString());
    other.kill();
    other.waitForFinished();
}

TEST_F(KidwinDesktop, PopupAndPasswordWindowStayUsableAboveTheLockedWindow)
{
    enter(true);
    ASSERT_EQ(settledFault(true), QString());
    auto* pop = new frmNewBrowser(kid);
    pop->show();
    QPointer<frmPass> pass = frmPass::instance();
    for (QWidget* w : {static_cast<QWidget*>(pop), static_cast<QWidget*>(pass.data())}) {
        SCOPED_TRACE(qPrintable(w->objectName()));
        w->activateWindow();
        w->raise();
        // On top of the locked window, active, and the keyboard reaches it.
        QString seen;
        EXPECT_TRUE(kidwinWaitFor([&] {
            const qulonglong id = xId(w);
            const QList<qulonglong> stacking = rootWindows("_NET_CLIENT_LIST_STACKING");
            const QList<qulonglong> active = rootWindows("_NET_ACTIVE_WINDOW");
            seen = QStringLiteral("window %1, locked %2, stacking %3, active %4")
                       .arg(hexId(id), hexId(kidId()), QString::number(stacking.indexOf(id)) + QLatin1Char('/')
                                + QString::number(stacking.indexOf(kidId())),
                            active.isEmpty() ? QString() : hexId(active.first()))
                + xtool(QStringLiteral("xprop"), {QStringLiteral("-id"), hexId(id), QStringLiteral("_NET_WM_STATE")});
            return stacking.indexOf(id) > stacking.indexOf(kidId()) && !active.isEmpty() && active.first() == id
                && xGeometry({QStringLiteral("-id"), hexId(id)}).viewable;
        })) << qPrintable(seen);
        EXPECT_EQ(fault(true), QString());
    }
    ASSERT_TRUE(pass);
    pass->txtPass->setFocus();
    ask(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("abc")});
    EXPECT_TRUE(kidwinWaitFor([&] { return pass && pass->txtPass->text() == QLatin1String("abc"); }));
    screenshot(QStringLiteral("-above"));
    pass->close();
    pop->close();
    // Once they go, the locked window is the active one again.
    EXPECT_EQ(settledFault(true), QString());
}

TEST_F(KidwinDesktop, PagesReachTheScreen)
{
    kidwinServer().route("/index.html",
                         kidwinPage("<style>html,body{background:#0000ff;margin:0;height:100%}</style>", "Kids"),
                         "kids.test");
    // A listed site with its picture, as Add Website stores it.
    QImage pic(40, 30, QImage::Format_RGB32);
    pic.fill(Qt::green);
    const QString picPath = dataFolder() + QStringLiteral("/site.png");
    ASSERT_TRUE(QDir().mkpath(dataFolder()) && pic.save(picPath));
    setPref(QStringLiteral("DefaultSiteList"),
            QStringLiteral("Kids|http://kids.test/index.html|True|True|True|True|True|saved,%1|True*^*").arg(picPath));
    for (bool kiosk : {true, false}) {
        enter(kiosk);
        QWidget* v = kid->HTMLViewer1;
        auto onScreen = [v] {
            const QPoint c = v->mapToGlobal(v->rect().center());
            return QGuiApplication::primaryScreen()->grabWindow(0, c.x(), c.y(), 1, 1).toImage().pixelColor(0, 0);
        };
        // The home page first, then a listed site.
        EXPECT_TRUE(kidwinWaitFor([&] { return onScreen() != QColor(Qt::black); })) << "kiosk " << kiosk;
        kid->HTMLViewer1->load(QUrl(QStringLiteral("http://kids.test/index.html")));
        EXPECT_TRUE(kidwinWaitFor([&] { return onScreen() == QColor(Qt::blue); }))
            << "kiosk " << kiosk << ": " << qPrintable(onScreen().name());
        screenshot(kiosk ? QStringLiteral("-page-kiosk") : QStringLiteral("-page-plain"));
        modKidBrowser::FullscreenEnd();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
