// A stay in Kid Mode on a desktop of two monitors side by side (tests/support/run_under_wm.sh
// --two-monitors): the Kid Mode window fills the first, and the second is covered in the home
// page's colour for as long as the stay lasts, so that no click there reaches the desktop.
#include "kidwin_DesktopFixture.h"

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

class KidwinTwoMonitors : public KidwinDesktop {
protected:
    QRect second;

    void SetUp() override
    {
        KidwinDesktop::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const QList<QRect> all = monitors();
        if (all.size() < 2)
            GTEST_SKIP() << "needs two monitors: run through tests/support/run_under_wm.sh --two-monitors";
        second = all.at(1);
        ASSERT_FALSE(second.intersects(screen));
        setPref(QStringLiteral("Defaultbgtype"), QStringLiteral("1"));
        setPref(QStringLiteral("Defaultr"), QString::number(kHomeColour.red()));
        setPref(QStringLiteral("Defaultg"), QString::number(kHomeColour.green()));
        setPref(QStringLiteral("Defaultb"), QString::number(kHomeColour.blue()));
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
