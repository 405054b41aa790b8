// The main window on a real X display (tests/support/run_under_wm.sh starts Xvfb, openbox and
// tint2), where OpenGL is Mesa's rasteriser running on the processor: pages still reach the
// screen, and the window is not composed whole through OpenGL, which made every blink of the
// caret in the address field redraw all of it.
#include "../../kidmode/kidwin_Fixture.h"
#include "../../kidmode/web/kidwin_WebFixture.h"

#include "mainwindow/frmMain.h"
#include "platform/HTMLViewer.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

class MainwinDesktop : public KidwinTest {
protected:
    LocalHttpServer& srv = kidwinServer();
    QPointer<frmMain> main;

    void TearDown() override
    {
        delete main.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        KidwinTest::TearDown();
    }

    // What the X screen shows at the middle of the page.
    QColor pageOnScreen() const
    {
        QWidget* v = main->HTMLViewer1;
        const QPoint c = v->mapToGlobal(v->rect().center());
        return QGuiApplication::primaryScreen()->grabWindow(0, c.x(), c.y(), 1, 1).toImage().pixelColor(0, 0);
    }
};

} // namespace

TEST_F(MainwinDesktop, PageReachesTheScreenAndTheCaretLeavesTheWindowUncomposed)
{
    srv.route("/blue.html", kidwinPage("<style>html,body{background:#0000ff;margin:0;height:100%}</style>", "Blue"),
              "blue.test");
    main = frmMain::instance();
    main->show();
    main->raise();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));

    main->txtURL->setFocus();
    main->txtURL->clear();
    QTest::keyClicks(main->txtURL, QStringLiteral("http://blue.test/blue.html"));
    QTest::keyClick(main->txtURL, Qt::Key_Return);
    ASSERT_TRUE(kidwinWaitFor([&] { return pageOnScreen() == QColor(Qt::blue); }))
        << qPrintable(pageOnScreen().name());

    // The caret back in the address field, blinking over a few periods.
    main->activateWindow();
    main->txtURL->setFocus();
    QTest::keyClicks(main->txtURL, QStringLiteral("x"));
    kidwinSettle(3 * QApplication::cursorFlashTime());
    EXPECT_TRUE(main->txtURL->hasFocus());
    EXPECT_TRUE(platform::HTMLViewer::drawsInSoftware());
    EXPECT_EQ(main->windowHandle()->surfaceType(), QSurface::RasterSurface);
    EXPECT_EQ(pageOnScreen(), QColor(Qt::blue)) << qPrintable(pageOnScreen().name());
    if (qEnvironmentVariableIsSet("KIDWIN_SHOT"))
        QGuiApplication::primaryScreen()->grabWindow(0).save(qEnvironmentVariable("KIDWIN_SHOT"));
}
