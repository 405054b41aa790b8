// A stay in Kid Mode on a desktop of two monitors (tests/support/run_under_wm.sh --two-monitors,
// side by side; --overlapping-monitors, the second overlapping the first): the Kid Mode window
// fills the first, and what of the second it leaves free is covered in the home page's colour for
// as long as the stay lasts, so that no click there reaches the desktop.
#include "kidwin_DesktopFixture.h"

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
        screenshot(kiosk ? QStringLiteral("-two-kiosk") : QStringLiteral("-two-plain"));
        // The stay ends: the cover goes.
        modKidBrowser::FullscreenEnd();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(kidwinWaitFor([&] { return !frmBrowser::existing() && !ownWindows().contains(topWindowAt(middle)); }));
        EXPECT_TRUE(kidwinWaitFor([&] { return pixelAt(middle) != kHomeColour; }));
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

// The other monitor shares a part with the Kid Mode window's: the rest of it is covered, and the
// shared part still shows the Kid Mode window and takes its clicks.
TEST_F(KidwinOverlappingMonitors, ThePartBesideTheKidModeWindowIsCovered)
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
    for (const bool kiosk : {true, false}) {
        SCOPED_TRACE(kiosk ? "kiosk on" : "kiosk off");
        enter(kiosk);
        // The manager makes the window full screen on either monitor.
        const QList<QRect> all = monitors();
        ASSERT_TRUE(kidwinWaitFor([&] { return all.contains(xGeometry({QStringLiteral("-id"), hexId(kidId())}).rect); }));
        screen = xGeometry({QStringLiteral("-id"), hexId(kidId())}).rect;
        const QRect other = all.at(all.at(0) == screen ? 1 : 0);
        const int y = other.center().y();
        const QPoint beside = other.left() < screen.left() ? QPoint(other.left() + 100, y) : QPoint(other.right() - 100, y);
        const QPoint shared = other.intersected(screen).center() + QPoint(0, 100);
        EXPECT_EQ(settledFault(kiosk), QString());
        EXPECT_TRUE(kidwinWaitFor([&] { return ownWindows().contains(topWindowAt(beside)) && pixelAt(beside) == kHomeColour; }))
            << "on top there: " << qPrintable(hexId(topWindowAt(beside))) << ", " << qPrintable(pixelAt(beside).name());
        const int before = kidClicks;
        ask(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(shared.x()), QString::number(shared.y()),
                                        QStringLiteral("click"), QStringLiteral("1")});
        EXPECT_TRUE(kidwinWaitFor([&] { return kidClicks > before; })) << "the Kid Mode window took no click in the shared part";
        EXPECT_EQ(settledFault(kiosk), QString());
        screenshot(kiosk ? QStringLiteral("-overlap-kiosk") : QStringLiteral("-overlap-plain"));
        modKidBrowser::FullscreenEnd();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(kidwinWaitFor([&] { return !frmBrowser::existing() && pixelAt(beside) != kHomeColour; }));
    }
    qApp->removeEventFilter(&clicks);
}
