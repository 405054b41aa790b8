// The exit password on a real X display under a window manager, in the Kid Mode window's panel
// (kiosk switch off and on) and in the password window: after a wait that ends while a message
// box is still open, the password typed on the keyboard reaches the field without a click.
#include "../kidwin_Fixture.h"
#include "../web/kidwin_WebFixture.h"

#include "kidmode/ExitPassword.h"
#include "kidmode/frmBrowser.h"
#include "kidmode/frmPass.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Keys from the keyboard, as xdotool gives them to the X server.
bool xdotool(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    return p.waitForFinished(10000) && p.exitCode() == 0;
}

// Three wrong tries typed into the focused field, each answered by a box that is read and
// dismissed but the last, still open when the wait they start ends.
void wrongTriesUntilAWait(KidwinOpenBoxes& boxes, QWidget* window, QLineEdit* field, QDateTime& now)
{
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("x")}));
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
        ASSERT_TRUE(engineWaitFor([&] { return boxes.open; })) << i;
        if (i < 2)
            ASSERT_TRUE(boxes.dismiss(window));
    }
    ASSERT_FALSE(field->isEnabled());
    now = now.addSecs(1);
    ExitPassword::refreshGuards();
    ASSERT_TRUE(field->isEnabled());
    ASSERT_TRUE(boxes.dismiss(window));
    field->clear();
    ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("secret")}));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
}

} // namespace

class KidwinDesktopExitWait : public KidwinTest {
protected:
    QPointer<frmBrowser> kid;

    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display with a window manager: run through tests/support/run_under_wm.sh";
        KidwinTest::SetUp();
        kidwinServer().fallback([](const HttpRequest&) { return kidwinPage("anything"); });
        setPref(QStringLiteral("DefaultchkPassword"), QStringLiteral("True"));
        ExitPassword::store(QStringLiteral("Secret"));
    }

    void TearDown() override
    {
        if (frmBrowser::existing())
            modKidBrowser::FullscreenEnd();
        if (frmPass::existing())
            frmPass::existing()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            KidwinTest::TearDown();
    }
};

TEST_F(KidwinDesktopExitWait, TypedPasswordReachesThePanelAfterTheWait)
{
    for (bool kiosk : {false, true}) {
        SCOPED_TRACE(kiosk ? "kiosk switch on" : "kiosk switch off");
        setPref(QStringLiteral("DefaultchkKiosk"), kiosk ? QStringLiteral("True") : QStringLiteral("False"));
        setPref(QStringLiteral("exitPasswordWrongTries"), QString());
        ExitPassword::loadTries();
        KidwinOpenBoxes boxes(*seams);
        modKidBrowser::FullscreenStart();
        kid = frmBrowser::existing();
        ASSERT_TRUE(kid);
        ASSERT_TRUE(kidwinWaitFor([&] { return !kid->Timer1->isActive(); }));
        kid->handleClick(QStringLiteral("tiExit"));
        ASSERT_TRUE(kidwinWaitFor([&] { return QApplication::focusWidget() == kid->txtPass; }));

        wrongTriesUntilAWait(boxes, kid, kid->txtPass, now);
        if (HasFatalFailure())
            return;
        EXPECT_TRUE(kidwinWaitFor([&] { return !frmBrowser::existing(); }));
        if (frmBrowser::existing())
            modKidBrowser::FullscreenEnd();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(KidwinDesktopExitWait, TypedPasswordReachesThePasswordWindowAfterTheWait)
{
    KidwinOpenBoxes boxes(*seams);
    QPointer<frmPass> w = frmPass::instance();
    w->activateWindow();
    ASSERT_TRUE(kidwinWaitFor([&] { return QApplication::focusWidget() == w->txtPass; }));
    wrongTriesUntilAWait(boxes, w, w->txtPass, now);
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(kidwinWaitFor([&] { return modKidBrowser::bTimeout; }));
    EXPECT_EQ(ExitPassword::wrongTries(), 0);
}
