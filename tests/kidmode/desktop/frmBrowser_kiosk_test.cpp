// The Kid Mode window on a real X display under a window manager (openbox) and a desktop panel
// (tint2), which tests/support/run_under_wm.sh starts: the window is full screen in the manager's
// sense and covers the panel; with the kiosk switch on, whatever the manager is asked to do to it
// from outside is undone, and the program's own pop-ups and password window stay usable above it.
// What the manager did is read from the X server with xprop / xwininfo and asked of it with
// wmctrl / xdotool, as another program on the desktop would.
#include "kidwin_DesktopFixture.h"

#include <atomic>
#include <chrono>
#include <thread>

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

// The Kid Mode window, its pop-ups and the password window are on every desktop, so that a
// change of desktop never uncovers the desktop, with the kiosk switch on or off.
TEST_F(KidwinDesktop, StayWindowsAreOnEveryDesktop)
{
    for (const bool kiosk : {true, false}) {
        SCOPED_TRACE(kiosk ? "kiosk on" : "kiosk off");
        enter(kiosk);
        ASSERT_EQ(settledFault(kiosk), QString());
        auto* pop = new frmNewBrowser(kid);
        pop->show();
        QPointer<frmPass> pass = frmPass::instance();
        for (QWidget* w : {static_cast<QWidget*>(kid.data()), static_cast<QWidget*>(pop), static_cast<QWidget*>(pass.data())}) {
            SCOPED_TRACE(qPrintable(w->objectName()));
            EXPECT_TRUE(kidwinWaitFor([&] { return windowDesktop(xId(w)) == 0xFFFFFFFFLL; }))
                << "on desktop " << windowDesktop(xId(w));
        }
        // Another desktop shown (without the kiosk switch it stays shown): the windows are there.
        ask(QStringLiteral("wmctrl"), {QStringLiteral("-s"), QStringLiteral("2")});
        if (!kiosk)
            ASSERT_TRUE(kidwinWaitFor([] { return currentDesktop() == 2; }));
        kidwinSettle();
        for (QWidget* w : {static_cast<QWidget*>(kid.data()), static_cast<QWidget*>(pop), static_cast<QWidget*>(pass.data())}) {
            SCOPED_TRACE(qPrintable(w->objectName()));
            EXPECT_TRUE(xGeometry({QStringLiteral("-id"), hexId(xId(w))}).viewable);
        }
        ask(QStringLiteral("wmctrl"), {QStringLiteral("-s"), QStringLiteral("0")});
        pass->close();
        pop->close();
        modKidBrowser::FullscreenEnd();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(kidwinWaitFor([] { return !frmBrowser::existing(); }));
    }
}

// With the kiosk switch on, a change of desktop, asked by another program or by the manager's
// own mouse binding (Alt and the wheel over a window), is undone: the first desktop is shown
// again with the locked window full screen on top, active, and holding the keyboard.
TEST_F(KidwinDesktop, KioskUndoesAChangeOfDesktop)
{
    enter(true);
    ASSERT_EQ(settledFault(true), QString());
    ASSERT_TRUE(kidwinWaitFor(keyboardHeldByAnother));
    ASSERT_EQ(currentDesktop(), 0);
    auto* pop = new frmNewBrowser(kid);
    pop->show();
    ASSERT_TRUE(kidwinWaitFor([&] { return xGeometry({QStringLiteral("-id"), hexId(xId(pop))}).viewable; }));
    const QPoint overKid = kid->geometry().topLeft() + QPoint(40, 300);
    // The pop-up's frame: just above its client area, in its title bar.
    const QPoint overPopFrame = pop->geometry().topLeft() + QPoint(pop->width() / 2, -8);
    struct Way {
        const char* name;
        QStringList xdotool; // or wmctrl when it starts with "-s"
    };
    const auto at = [](QPoint p) { return QStringList{QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())}; };
    const Way ways[] = {
        {"wmctrl -s 1", {QStringLiteral("-s"), QStringLiteral("1")}},
        {"xdotool set_desktop 3", {QStringLiteral("set_desktop"), QStringLiteral("3")}},
        {"Alt+wheel over the window",
         at(overKid) + QStringList{QStringLiteral("keydown"), QStringLiteral("alt"), QStringLiteral("click"),
                                   QStringLiteral("5"), QStringLiteral("keyup"), QStringLiteral("alt")}},
        // Sends the window itself to the next desktop, and the manager follows it there.
        {"Alt+Shift+wheel over the window",
         at(overKid) + QStringList{QStringLiteral("keydown"), QStringLiteral("alt+shift"), QStringLiteral("click"),
                                   QStringLiteral("5"), QStringLiteral("keyup"), QStringLiteral("alt+shift")}},
        {"Alt+wheel over the pop-up's frame",
         at(overPopFrame) + QStringList{QStringLiteral("keydown"), QStringLiteral("alt"), QStringLiteral("click"),
                                        QStringLiteral("4"), QStringLiteral("keyup"), QStringLiteral("alt")}},
    };
    for (const Way& w : ways) {
        SCOPED_TRACE(w.name);
        const bool byWmctrl = w.xdotool.first() == QLatin1String("-s");
        // The desktops shown meanwhile, for the failure's message.
        QStringList seen;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            const QString d = QString::number(currentDesktop());
            if (seen.isEmpty() || seen.last() != d)
                seen << d;
        });
        poll.start(5);
        ask(byWmctrl ? QStringLiteral("wmctrl") : QStringLiteral("xdotool"), w.xdotool);
        // Back on the first desktop, with the window locked and the keyboard held, also once
        // late events are in.
        EXPECT_TRUE(kidwinWaitFor([] { return currentDesktop() == 0; }));
        kidwinSettle();
        poll.stop();
        EXPECT_EQ(currentDesktop(), 0) << "desktops seen: " << qPrintable(seen.join(QLatin1Char(',')));
        EXPECT_EQ(settledFault(true), QString());
        EXPECT_TRUE(xGeometry({QStringLiteral("-id"), hexId(xId(pop))}).viewable);
        EXPECT_TRUE(kidwinWaitFor([&] { return windowDesktop(kidId()) == 0xFFFFFFFFLL; }));
        EXPECT_TRUE(kidwinWaitFor(keyboardHeldByAnother)) << "the keyboard is free";
    }
    pop->close();
}

// Whatever takes a window of the stay off screen from outside is undone: every window of the
// stay is back on screen, on every desktop and never below other windows; with the kiosk switch
// on the locked window is full screen on top with the keyboard held again, and a minimised window
// or the desktop shown also come back (without it the child may hide them). Once back, the
// program is idle again.
TEST_F(KidwinDesktop, StayWindowsComeBackOnScreen)
{
    enum Target { Kid, Pop };
    struct Step {
        const char* command; // "program arguments", the window's id for %1
        Target on;
    };
    struct Way {
        const char* name;
        QList<Step> steps; // sent one after the other, before the program looks
    };
    const Way ways[] = {
        {"Kid Mode window sent to another desktop", {{"wmctrl -i -r %1 -t 1", Kid}}},
        {"pop-up sent to another desktop", {{"wmctrl -i -r %1 -t 2", Pop}}},
        {"the desktop shown", {{"wmctrl -k on", Kid}}},
        {"pop-up minimised", {{"xdotool windowminimize %1", Pop}}},
        {"Kid Mode window minimised", {{"xdotool windowminimize %1", Kid}}},
        {"the window manager restarted", {{"openbox --restart", Kid}}},
        // Withdrawn by another program: the manager forgets the window and its states.
        {"Kid Mode window unmapped", {{"xdotool windowunmap %1", Kid}}},
        {"pop-up unmapped", {{"xdotool windowunmap %1", Pop}}},
        {"pop-up unmapped while the Kid Mode window is restored",
         {{"xdotool windowminimize %1", Kid}, {"xdotool windowunmap %1", Pop}}},
        {"Kid Mode window no longer above", {{"wmctrl -i -r %1 -b remove,above", Kid}}},
        {"Kid Mode window put below", {{"wmctrl -i -r %1 -b add,below", Kid}}},
        {"pop-up put below", {{"wmctrl -i -r %1 -b add,below", Pop}}},
    };
    for (const bool kiosk : {true, false}) {
        SCOPED_TRACE(kiosk ? "kiosk on" : "kiosk off");
        enter(kiosk);
        ASSERT_EQ(settledFault(kiosk), QString());
        QPointer<frmNewBrowser> pop = new frmNewBrowser(kid);
        pop->show();
        ASSERT_TRUE(kidwinWaitFor([&] { return xGeometry({QStringLiteral("-id"), hexId(xId(pop))}).viewable; }));
        for (const Way& way : ways) {
            SCOPED_TRACE(way.name);
            for (const Step& step : way.steps) {
                const QString c = QLatin1String(step.command);
                ask(c.section(QLatin1Char(' '), 0, 0), c.section(QLatin1Char(' '), 1), step.on == Pop ? xId(pop) : kidId());
            }
            kidwinSettle();
            for (QWidget* w : {static_cast<QWidget*>(kid.data()), static_cast<QWidget*>(pop.data())}) {
                SCOPED_TRACE(qPrintable(w->objectName()));
                QStringList state;
                EXPECT_TRUE(kidwinWaitFor([&] {
                    state = netWmState(xId(w));
                    // Locked, the program's windows are kept above others.
                    return xGeometry({QStringLiteral("-id"), hexId(xId(w))}).viewable && windowDesktop(xId(w)) == 0xFFFFFFFFLL
                        && !state.contains(QLatin1String("BELOW")) && (!kiosk || state.contains(QLatin1String("ABOVE")));
                })) << "on desktop " << windowDesktop(xId(w)) << " of " << currentDesktop() << ", "
                    << qPrintable(state.join(QLatin1Char(' ')));
            }
            EXPECT_EQ(currentDesktop(), 0);
            EXPECT_EQ(cardinalProperty({QStringLiteral("-root")}, "_NET_SHOWING_DESKTOP"), 0);
            if (kiosk) {
                EXPECT_EQ(settledFault(true), QString());
                EXPECT_TRUE(kidwinWaitFor(keyboardHeldByAnother)) << "the keyboard is free";
            }
            // Back, and nothing more to do: the program neither works on nor writes to its windows.
            kidwinSettle();
            const IdleCost idle = idleCost(2000);
            EXPECT_LT(idle.cpuShare, 0.3);
            EXPECT_LT(idle.xEvents, 20);
        }
        pop->close();
        modKidBrowser::FullscreenEnd();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(kidwinWaitFor([] { return !frmBrowser::existing(); }));
    }
}

// Another program that unmaps the Kid Mode window as fast as it can: the program maps it again
// at a pace, not once for every unmap, and the window is back as soon as the other stops.
TEST_F(KidwinDesktop, AProgramThatKeepsUnmappingIsAnsweredAtAPace)
{
    enter(true);
    ASSERT_EQ(settledFault(true), QString());
    const xcb_window_t id = xcb_window_t(kidId());
    struct MapCounter : QAbstractNativeEventFilter {
        xcb_window_t window = XCB_NONE;
        int maps = 0;
        bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
        {
            const auto* ev = static_cast<const xcb_generic_event_t*>(message);
            if (type == "xcb_generic_event_t" && (ev->response_type & 0x7f) == XCB_MAP_NOTIFY
                && static_cast<const xcb_map_notify_event_t*>(message)->window == window)
                ++maps;
            return false;
        }
    } counter;
    counter.window = id;
    qApp->installNativeEventFilter(&counter);
    std::atomic<bool> stop = false;
    std::atomic<int> unmaps = 0;
    // On a connection of its own, as another program's.
    std::thread other([&] {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        while (!xcb_connection_has_error(c) && !stop) {
            xcb_unmap_window(c, id);
            xcb_flush(c);
            ++unmaps;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        xcb_disconnect(c);
    });
    const IdleCost during = idleCost(3000);
    stop = true;
    other.join();
    qApp->removeNativeEventFilter(&counter);
    EXPECT_GT(unmaps, 100);
    // A few at once, then a few a second.
    EXPECT_LT(counter.maps, 30);
    EXPECT_LT(during.cpuShare, 0.3);
    EXPECT_EQ(settledFault(true), QString());
    EXPECT_TRUE(kidwinWaitFor(keyboardHeldByAnother)) << "the keyboard is free";
    kidwinSettle();
    EXPECT_LT(idleCost(2000).xEvents, 20);
}
