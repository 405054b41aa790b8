// The Kid Mode window's exit-password panel after wrong tries: disabled while a wait runs, also
// for tries made before the program started again.
#include "kidwin_WebFixture.h"
#include "../kidwin_Fixture.h"

#include "kidmode/ExitPassword.h"
#include "kidmode/frmBrowser.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

class KidwinExitWait : public KidwinTest {
protected:
    LocalHttpServer& srv = kidwinServer();
    QPointer<frmBrowser> kid;

    void SetUp() override
    {
        KidwinTest::SetUp();
        srv.fallback([](const HttpRequest&) { return kidwinPage("anything"); });
        setPref(QStringLiteral("DefaultchkKiosk"), QStringLiteral("False"));
        setPref(QStringLiteral("DefaultchkPassword"), QStringLiteral("True"));
        ExitPassword::store(QStringLiteral("Secret"));
    }

    void TearDown() override
    {
        if (frmBrowser::existing())
            modKidBrowser::FullscreenEnd();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        KidwinTest::TearDown();
    }

    void enter()
    {
        modKidBrowser::FullscreenStart();
        kid = frmBrowser::existing();
        ASSERT_TRUE(kid);
        ASSERT_TRUE(kidwinWaitFor([&] { return !kid->Timer1->isActive(); }));
    }

    void advance(qint64 ms)
    {
        now = now.addMSecs(ms);
        ExitPassword::refreshGuards();
    }

    bool takesTries() const { return kid->txtPass->isEnabled() && kid->cmdOK->isEnabled(); }
};

TEST_F(KidwinExitWait, PanelWaitsAfterWrongTriesMadeBeforeARestart)
{
    // Four wrong tries in the program's last run, the last one a second ago: one second is left.
    setPref(QStringLiteral("exitPasswordWrongTries"),
            QStringLiteral("4,") + QString::number(now.addSecs(-1).toMSecsSinceEpoch()));
    enter();
    kid->handleClick(QStringLiteral("tiExit"));
    ASSERT_TRUE(kid->rPass->isVisible());
    EXPECT_FALSE(takesTries());
    EXPECT_TRUE(kid->cmdCancel->isEnabled());
    if (qEnvironmentVariableIsSet("KIDPASS_SHOT"))
        kid->rPass->grab().save(qEnvironmentVariable("KIDPASS_SHOT"));

    // Return in the disabled field, even with the right password, checks nothing.
    kid->txtPass->setText(QStringLiteral("SECRET"));
    QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(kid->txtPass, &ret);
    kid->CheckPass();
    EXPECT_TRUE(frmBrowser::existing());
    EXPECT_EQ(ExitPassword::verifications, 0);
    EXPECT_TRUE(seams->messages.isEmpty());

    advance(1000);
    EXPECT_TRUE(takesTries());
    // The fifth wrong try in a row waits four seconds.
    kid->txtPass->setText(QStringLiteral("wrong"));
    kid->cmdOK->click();
    EXPECT_EQ(seams->messages, QStringList{QStringLiteral("That password was not correct.")});
    EXPECT_FALSE(takesTries());
    advance(3999);
    EXPECT_FALSE(takesTries());
    advance(1);
    ASSERT_TRUE(takesTries());
    kid->txtPass->setText(QStringLiteral("secret"));
    kid->cmdOK->click();
    EXPECT_FALSE(frmBrowser::existing());
    EXPECT_EQ(ExitPassword::verifications, 2);
    EXPECT_EQ(pref(QStringLiteral("exitPasswordWrongTries")), QString());
}

TEST_F(KidwinExitWait, FieldTakesTheKeysAgainAndANoteCountsTheWaitDown)
{
    KidwinOpenBoxes boxes(*seams);
    enter();
    kid->handleClick(QStringLiteral("tiExit"));
    kid->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(kid));
    ASSERT_EQ(QApplication::focusWidget(), kid->txtPass);
    EXPECT_FALSE(kid->lblWait->isVisible());

    // Four wrong tries typed as the parent types them, each box read and dismissed but the last.
    const auto wrongTry = [&] {
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    };
    for (int i = 0; i < 3; ++i) {
        wrongTry();
        ASSERT_TRUE(boxes.open);
        ASSERT_TRUE(boxes.dismiss(kid));
    }
    EXPECT_FALSE(takesTries());
    EXPECT_EQ(kid->lblWait->text(), QStringLiteral("Too many wrong tries. Seconds to wait: 1"));
    advance(1000);
    ASSERT_EQ(QApplication::focusWidget(), kid->txtPass);
    EXPECT_FALSE(kid->lblWait->isVisible());
    wrongTry();
    ASSERT_TRUE(boxes.open);
    EXPECT_EQ(ExitPassword::verifications, 4);

    // A two-second wait, counted down under the field by the panel itself as the clock goes on.
    ASSERT_TRUE(kid->lblWait->isVisible());
    EXPECT_EQ(kid->lblWait->text(), QStringLiteral("Too many wrong tries. Seconds to wait: 2"));
    EXPECT_GT(kid->lblWait->geometry().top(), kid->txtPass->geometry().bottom());
    EXPECT_LT(kid->lblWait->geometry().bottom(), kid->cmdOK->geometry().top());
    if (qEnvironmentVariableIsSet("KIDPASS_SHOT"))
        kid->rPass->grab().save(qEnvironmentVariable("KIDPASS_SHOT"));
    now = now.addMSecs(1000);
    EXPECT_TRUE(kidwinWaitFor([&] { return kid->lblWait->text().endsWith(QStringLiteral(": 1")); }))
        << qPrintable(kid->lblWait->text());
    EXPECT_FALSE(takesTries());

    // The wait ends while the box is still open: the field is the window's focus again.
    now = now.addMSecs(1000);
    ASSERT_TRUE(kidwinWaitFor([&] { return takesTries(); }));
    EXPECT_FALSE(kid->lblWait->isVisible());
    EXPECT_EQ(kid->focusWidget(), kid->txtPass);
    ASSERT_TRUE(boxes.dismiss(kid));
    ASSERT_EQ(QApplication::focusWidget(), kid->txtPass);
    kid->txtPass->clear();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("secret"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(frmBrowser::existing());
    EXPECT_EQ(ExitPassword::verifications, 5);
}
