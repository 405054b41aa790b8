// A stay in Kid Mode on a desktop of two monitors (tests/support/run_under_wm.sh --two-monitors,
// side by side; --overlapping-monitors, the second overlapping the first): the Kid Mode window
// fills the first, and what of the second it leaves free is covered in the home page's colour for
// as long as the stay lasts, so that no click there reaches the desktop.
#include "kidwin_DesktopFixture.h"

#include <algorithm>
#include <functional>

namespace {

// The home page's colour in these tests.
const QColor kHomeColour(255, 0, 255);

// The topmost managed window that shows at p, by the manager's stacking order; 0 for none.
qulonglong topWindowAt(QPoint p)
{
    const QList<qulonglong> stacking = rootWindows("_NET_CLIENT_LIST_STACKING");
    for (qsizetype i = stacking.size() - 1; i >= 0; --i) {
        const XGeometry g = xGeometry({QStringLiteral("-id"), hexId(stacking[i])});
        if (g.viewable && g.rect.contains(p))
            return stacking[i];
    }
    return 0;
}

QColor pixelAt(QPoint p)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, p.x(), p.y(), 1, 1).toImage().pixelColor(0, 0);
}

} // namespace

// The home page (and so the covers) in kHomeColour.
class KidwinHomeColour : public KidwinDesktop {
protected:
    static void useHomeColour()
    {
        setPref(QStringLiteral("Defaultbgtype"), QStringLiteral("1"));
        setPref(QStringLiteral("Defaultr"), QString::number(kHomeColour.red()));
        setPref(QStringLiteral("Defaultg"), QString::number(kHomeColour.green()));
        setPref(QStringLiteral("Defaultb"), QString::number(kHomeColour.blue()));
    }
};

class KidwinTwoMonitors : public KidwinHomeColour {
protected:
    QRect second;

    void SetUp() override
    {
        KidwinHomeColour::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const QList<QRect> all = monitors();
        if (all.size() < 2)
            GTEST_SKIP() << "needs two monitors: run through tests/support/run_under_wm.sh --two-monitors";
        second = all.at(1);
        ASSERT_FALSE(second.intersects(screen));
        useHomeColour();
    }
};

TEST_F(KidwinTwoMonitors, TheOtherMonitorIsCoveredForTheStay)
{
    const QPoint middle = second.center();
    ASSERT_FALSE(ownWindows().contains(topWindowAt(middle)));
    for (const bool kiosk : {true, false}) {
        SCOPED_TRACE(kiosk ? "kiosk on" : "kiosk off");
        enter(kiosk);
        EXPECT_EQ(settledFault(kiosk), QString());
        // A window of the program is on top there, full screen over that monitor (its panel too),
        // on every desktop, in the home page's colour.
        qulonglong cover = 0;
        EXPECT_TRUE(kidwinWaitFor([&] {
            cover = topWindowAt(middle);
            return ownWindows().contains(cover) && xGeometry({QStringLiteral("-id"), hexId(cover)}).rect == second;
        })) << "on top there: " << qPrintable(hexId(cover));
        EXPECT_TRUE(kidwinWaitFor([&] { return windowDesktop(cover) == 0xFFFFFFFFLL; }));
        EXPECT_TRUE(netWmState(cover).contains(QLatin1String("FULLSCREEN")));
        EXPECT_TRUE(kidwinWaitFor([&] { return pixelAt(middle) == kHomeColour; })) << qPrintable(pixelAt(middle).name());
        // The Kid Mode window keeps the focus and the keyboard when the child clicks there.
        ask(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(middle.x()), QString::number(middle.y()),
                                        QStringLiteral("click"), QStringLiteral("3"), QStringLiteral("click"), QStringLiteral("1")});
        kidwinSettle();
        EXPECT_EQ(settledFault(kiosk), QString());
        EXPECT_EQ(topWindowAt(middle), cover);
        // No menu of the desktop opened under the pointer.
        EXPECT_EQ(pixelAt(middle + QPoint(20, 20)), kHomeColour);
        // Sent to another desktop by another program, it comes back on every desktop.
        ask(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-r"), hexId(cover), QStringLiteral("-t"), QStringLiteral("2")});
        kidwinSettle();
        EXPECT_TRUE(kidwinWaitFor([&] {
            return xGeometry({QStringLiteral("-id"), hexId(cover)}).viewable && windowDesktop(cover) == 0xFFFFFFFFLL;
        })) << "on desktop " << windowDesktop(cover);
        EXPECT_TRUE(kidwinWaitFor([&] { return pixelAt(middle) == kHomeColour; }));
        EXPECT_EQ(settledFault(kiosk), QString());
        // "Show the desktop" is undone: the cover and the Kid Mode window are back.
        ask(QStringLiteral("wmctrl"), {QStringLiteral("-k"), QStringLiteral("on")});
        kidwinSettle();
        EXPECT_TRUE(kidwinWaitFor([&] { return xGeometry({QStringLiteral("-id"), hexId(cover)}).viewable; }));
        EXPECT_TRUE(kidwinWaitFor([&] { return pixelAt(middle) == kHomeColour; }));
        EXPECT_EQ(settledFault(kiosk), QString());
        screenshot(kiosk ? QStringLiteral("-two-kiosk") : QStringLiteral("-two-plain"));
        // The stay ends: the cover goes.
        modKidBrowser::FullscreenEnd();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(kidwinWaitFor([&] { return !frmBrowser::existing() && !ownWindows().contains(topWindowAt(middle)); }));
        EXPECT_TRUE(kidwinWaitFor([&] { return pixelAt(middle) != kHomeColour; }));
    }
}

// Whatever another program does to the cover (withdraws it, moves it onto the Kid Mode window's
// monitor, takes it out of the windows kept above or puts it below them), the cover is back on
// its whole monitor above the rest, with the kiosk switch on or off, and the program then idles.
TEST_F(KidwinTwoMonitors, TheCoverComesBackOverItsMonitor)
{
    const QPoint middle = second.center();
    const struct {
        const char* name;
        const char* command; // "program arguments", the cover's id for %1
    } ways[] = {
        {"unmapped", "xdotool windowunmap %1"},
        {"moved onto the first monitor", "xdotool windowmove %1 100 100"},
        {"no longer above", "wmctrl -i -r %1 -b remove,above"},
        {"put below", "wmctrl -i -r %1 -b add,below"},
    };
    for (const bool kiosk : {true, false}) {
        SCOPED_TRACE(kiosk ? "kiosk on" : "kiosk off");
        enter(kiosk);
        ASSERT_EQ(settledFault(kiosk), QString());
        qulonglong cover = 0;
        ASSERT_TRUE(kidwinWaitFor([&] {
            cover = topWindowAt(middle);
            return ownWindows().contains(cover) && xGeometry({QStringLiteral("-id"), hexId(cover)}).rect == second;
        }));
        for (const auto& way : ways) {
            SCOPED_TRACE(way.name);
            const QString c = QLatin1String(way.command);
            ask(c.section(QLatin1Char(' '), 0, 0), c.section(QLatin1Char(' '), 1), cover);
            kidwinSettle();
            // A window of the program again on top there, over the whole monitor, full screen,
            // kept above and on every desktop.
            QString seen;
            EXPECT_TRUE(kidwinWaitFor([&] {
                cover = topWindowAt(middle);
                const XGeometry g = xGeometry({QStringLiteral("-id"), hexId(cover)});
                const QStringList state = netWmState(cover);
                seen = QStringLiteral("%1 at %2,%3 %4x%5 %6 ")
                           .arg(hexId(cover))
                           .arg(g.rect.x())
                           .arg(g.rect.y())
                           .arg(g.rect.width())
                           .arg(g.rect.height())
                           .arg(state.join(QLatin1Char(' ')));
                return ownWindows().contains(cover) && g.viewable && g.rect == second && windowDesktop(cover) == 0xFFFFFFFFLL
                    && state.contains(QLatin1String("FULLSCREEN")) && state.contains(QLatin1String("ABOVE"))
                    && !state.contains(QLatin1String("BELOW"));
            })) << qPrintable(seen);
            EXPECT_TRUE(kidwinWaitFor([&] { return pixelAt(middle) == kHomeColour; })) << qPrintable(pixelAt(middle).name());
            EXPECT_EQ(settledFault(kiosk), QString());
            if (kiosk)
                EXPECT_TRUE(kidwinWaitFor(keyboardHeldByAnother)) << "the keyboard is free";
            kidwinSettle();
            const IdleCost idle = idleCost(2000);
            EXPECT_LT(idle.cpuShare, 0.3);
            EXPECT_LT(idle.xEvents, 20);
        }
        modKidBrowser::FullscreenEnd();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(kidwinWaitFor([] { return !frmBrowser::existing(); }));
    }
}

// A change of desktop over the second monitor (the plain wheel over the desktop, Alt and the
// wheel over a window) finds the cover there; with the kiosk switch on it is undone.
TEST_F(KidwinTwoMonitors, KioskHoldsTheDesktopFromTheOtherMonitor)
{
    enter(true);
    ASSERT_EQ(settledFault(true), QString());
    const QPoint middle = second.center();
    ASSERT_TRUE(kidwinWaitFor([&] { return ownWindows().contains(topWindowAt(middle)); }));
    for (const char* keys : {"", "alt"}) {
        SCOPED_TRACE(keys);
        QStringList args{QStringLiteral("mousemove"), QString::number(middle.x()), QString::number(middle.y())};
        if (*keys)
            args << QStringLiteral("keydown") << QLatin1String(keys);
        args << QStringLiteral("click") << QStringLiteral("5");
        if (*keys)
            args << QStringLiteral("keyup") << QLatin1String(keys);
        ask(QStringLiteral("xdotool"), args);
        kidwinSettle();
        EXPECT_TRUE(kidwinWaitFor([] { return currentDesktop() == 0; }));
        EXPECT_EQ(settledFault(true), QString());
        EXPECT_TRUE(ownWindows().contains(topWindowAt(middle)));
        EXPECT_TRUE(kidwinWaitFor(keyboardHeldByAnother));
    }
}

class KidwinOverlappingMonitors : public KidwinHomeColour {
protected:
    void SetUp() override
    {
        KidwinHomeColour::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const QList<QRect> all = monitors();
        if (all.size() != 2 || !all.at(1).intersects(all.at(0)) || all.at(0).contains(all.at(1)))
            GTEST_SKIP() << "needs two overlapping monitors: run through tests/support/run_under_wm.sh --overlapping-monitors";
        useHomeColour();
    }
};

// Moves the second monitor (named M1 by run_under_wm.sh) to start at x, as a display setting
// changed during the stay would.
void moveSecondMonitor(int x)
{
    ask(QStringLiteral("xrandr"), {QStringLiteral("--delmonitor"), QStringLiteral("M1")});
    ask(QStringLiteral("xrandr"), {QStringLiteral("--setmonitor"), QStringLiteral("M1"),
                                   QStringLiteral("1280/0x800/0+%1+0").arg(x), QStringLiteral("none")});
}

// Wherever the other monitor shares a part with the Kid Mode window's, the rest of it is covered
// and the shared part still shows the Kid Mode window and takes its clicks; a mirror of the Kid
// Mode window's monitor is not covered at all. Also after the monitors changed during the stay.
TEST_F(KidwinOverlappingMonitors, WhatTheKidModeWindowLeavesFreeIsCovered)
{
    int kidClicks = 0;
    struct Clicks : QObject {
        std::function<void(QObject*)> seen;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::MouseButtonPress)
                seen(o);
            return false;
        }
    } clicks;
    clicks.seen = [&](QObject* o) {
        if (kid && o->isWidgetType() && static_cast<QWidget*>(o)->window() == kid)
            ++kidClicks;
    };
    qApp->installEventFilter(&clicks);
    // The second monitor's left edge, the first as the display starts.
    const int layouts[] = {640, 320, 0, 640};
    for (const bool kiosk : {true, false}) {
        SCOPED_TRACE(kiosk ? "kiosk on" : "kiosk off");
        enter(kiosk);
        QList<QPoint> free;
        for (const int x : layouts) {
            SCOPED_TRACE(x);
            if (monitors().at(1).left() != x)
                moveSecondMonitor(x);
            const QList<QRect> all = monitors();
            ASSERT_EQ(all.at(1).left(), x);
            // The manager makes the window full screen on either monitor.
            ASSERT_TRUE(kidwinWaitFor([&] { return all.contains(xGeometry({QStringLiteral("-id"), hexId(kidId())}).rect); }));
            screen = xGeometry({QStringLiteral("-id"), hexId(kidId())}).rect;
            EXPECT_EQ(settledFault(kiosk), QString());
            free.clear();
            QPoint shared = screen.center();
            for (const QRect& m : all) {
                if (screen.contains(m))
                    continue;
                const int y = m.center().y();
                free << (m.left() < screen.left() ? QPoint(m.left() + 50, y) : QPoint(m.right() - 50, y));
                shared = m.intersected(screen).center() + QPoint(0, 100);
            }
            EXPECT_EQ(free.isEmpty(), x == 0);
            for (const QPoint p : std::as_const(free)) {
                EXPECT_TRUE(kidwinWaitFor([&] { return ownWindows().contains(topWindowAt(p)) && pixelAt(p) == kHomeColour; }))
                    << "at " << p.x() << ": " << qPrintable(hexId(topWindowAt(p))) << ", " << qPrintable(pixelAt(p).name());
            }
            const int before = kidClicks;
            ask(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(shared.x()), QString::number(shared.y()),
                                            QStringLiteral("click"), QStringLiteral("1")});
            EXPECT_TRUE(kidwinWaitFor([&] { return kidClicks > before; }))
                << "the Kid Mode window took no click at " << shared.x() << "," << shared.y();
            EXPECT_EQ(settledFault(kiosk), QString());
        }
        screenshot(kiosk ? QStringLiteral("-overlap-kiosk") : QStringLiteral("-overlap-plain"));
        modKidBrowser::FullscreenEnd();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(kidwinWaitFor([&] {
            return !frmBrowser::existing()
                && std::none_of(free.cbegin(), free.cend(), [](QPoint p) { return pixelAt(p) == kHomeColour; });
        }));
    }
    qApp->removeEventFilter(&clicks);
}
