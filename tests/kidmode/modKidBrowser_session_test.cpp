// Minutes spent, the kiosk lock and its status codes, and the exit-password window.
#include "localization/lang_EveryLanguage.h"
#include "kidwin_Fixture.h"

#include "kidmode/ExitPassword.h"
#include "kidmode/frmPass.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

using KidwinSession = KidwinTest;

TEST(KidwinMinutes, WholeSecondsOverSixtyFractionDropped)
{
    // The start is half a minute before midnight, so cases such as +60 s land on the next date;
    // the result must depend only on the seconds between the two times.
    const QDateTime start(QDate(2024, 1, 1), QTime(23, 59, 30));
    struct Case { int seconds; int minutes; };
    // The expected values truncate toward zero: 119 s gives 1 and 7530 s gives 125 with 30 s
    // dropped, while -30 s gives 0 rather than -1 and -61 s gives -1.
    const Case cases[] = {{0, 0}, {59, 0}, {60, 1}, {119, 1}, {120, 2}, {7530, 125}, {-30, 0}, {-61, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(modKidBrowser::elapsedMinutes(start, start.addSecs(c.seconds)), c.minutes) << c.seconds;
    // An invalid start time yields 0 minutes rather than a huge count.
    EXPECT_EQ(modKidBrowser::elapsedMinutes(QDateTime(), start), 0);
}

TEST_F(KidwinSession, KioskLockRefusesCloseUntilReleased)
{
    QWidget w;
    w.show();
    // A null window is refused with the NoWindow status.
    EXPECT_EQ(platform::KioskLock::lock(nullptr), platform::KioskLock::NoWindow);
    // The offscreen platform cannot grab the keyboard: it says so, and the rest of the lock holds.
    const int status = platform::KioskLock::lock(&w);
    // The status is 0 only where the keyboard can be grabbed; otherwise it is NotLockable, yet the
    // checks below expect the lock still in place.
    EXPECT_EQ(status, platform::KioskLock::canGrabKeyboard() ? 0 : int(platform::KioskLock::NotLockable));
    EXPECT_TRUE(platform::KioskLock::isLocked());
    EXPECT_TRUE(w.isFullScreen());
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // While locked, close() is refused and the window stays on screen.
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    // Minimizing is undone at once.
    w.showMinimized();
    // Pending events are processed so the lock can react to the minimize before the state is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.isMinimized());
    EXPECT_TRUE(w.isFullScreen());
    EXPECT_EQ(platform::KioskLock::release(), 0);
    EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // A second release also returns 0, so releasing when not locked is no error.
    EXPECT_EQ(platform::KioskLock::release(), 0);
    EXPECT_TRUE(w.close());
}

TEST_F(KidwinSession, KioskFailureShowsItsCodeAndKeepsTheLastSuccess)
{
    // No Kid Mode window is open, so there is nothing to lock to.
    modKidBrowser::KioskModeMac(false);
    // Unlocking with nothing locked shows no message and leaves the requested mode and options at
    // 0.
    EXPECT_TRUE(seams->messages.isEmpty());
    EXPECT_EQ(modKidBrowser::UIMode, 0);
    EXPECT_EQ(modKidBrowser::UIOption, 0);

    modKidBrowser::KioskModeMac(true);
    // The requested mode and options are recorded even though the call fails.
    EXPECT_EQ(modKidBrowser::UIMode, 3);
    EXPECT_EQ(modKidBrowser::UIOption, 124);
    ASSERT_EQ(seams->messages.size(), 1);
    EXPECT_EQ(seams->messages.first(), QStringLiteral("SetSystemUIMode failed. Error code: 2"));
    // The active values stay 0 because no lock has ever succeeded.
    EXPECT_EQ(MacKioskMode::ActiveMode, 0);
    EXPECT_EQ(MacKioskMode::ActiveOptions, 0);

    // Releasing when nothing is locked succeeds and leaves the old message.
    modKidBrowser::KioskModeMac(false);
    EXPECT_EQ(seams->messages.size(), 1);
    // The failure text stays in Error after a later release succeeds.
    EXPECT_EQ(MacKioskMode::Error, QStringLiteral("SetSystemUIMode failed. Error code: 2"));
}

class KidwinPassWindow : public KidwinPassTest {
protected:
    static void pressKey(QWidget* target, int key)
    {
        // Return carries the "\r" text a real key press would; other keys carry no text.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Return ? QStringLiteral("\r") : QString());
        QApplication::sendEvent(target, &press);
    }
};

TEST_F(KidwinPassWindow, RightPasswordInOtherCaseEndsKidModeAndLeavesTheWindow)
{
    ExitPassword::store(QStringLiteral("Secret"));
    frmPass* w = frmPass::instance();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Password Required"));
    EXPECT_EQ(w->txtPass->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(w->txtPass->text().isEmpty());
    w->txtPass->setText(QStringLiteral("sEcReT"));
    w->cmdOK->click();
    // The stored password and the typed one differ only in case, yet no message is shown and
    // bTimeout is set.
    EXPECT_TRUE(seams->messages.isEmpty());
    EXPECT_TRUE(modKidBrowser::bTimeout);
    EXPECT_TRUE(logLines().contains(QStringLiteral("Status\tKide Mode window closed")));
    // The same window instance remains open and keeps the typed text.
    EXPECT_EQ(frmPass::instance(), w);
    EXPECT_EQ(w->txtPass->text(), QStringLiteral("sEcReT"));
}

TEST_F(KidwinPassWindow, WrongPasswordShowsTheMessageOncePerReturn)
{
    ExitPassword::store(QStringLiteral("Secret"));
    frmPass* w = frmPass::instance();
    w->txtPass->setText(QStringLiteral("nope"));
    pressKey(w->txtPass, Qt::Key_Return);
    // A single Return with a wrong entry gives exactly one message.
    ASSERT_EQ(seams->messages, QStringList{QStringLiteral("That password was not correct.")});
    EXPECT_FALSE(modKidBrowser::bTimeout);
    EXPECT_EQ(w->txtPass->text(), QStringLiteral("nope"));
    // Other keys are typed as usual; Escape does not close the window.
    pressKey(w->txtPass, Qt::Key_Escape);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(seams->messages.size(), 1);
    // With no password stored only an empty field is accepted.
    ExitPassword::store(QString());
    // With an empty stored password, the field still holding "nope" is refused, adding the second
    // message.
    w->cmdOK->click();
    EXPECT_EQ(seams->messages.size(), 2);
    w->txtPass->clear();
    // An empty field matches the empty stored password, so no message is added and Kid Mode ends.
    w->cmdOK->click();
    EXPECT_EQ(seams->messages.size(), 2);
    EXPECT_TRUE(modKidBrowser::bTimeout);
}

TEST_F(KidwinPassWindow, CancelClosesAndTheNextOneIsFresh)
{
    frmPass* w = frmPass::instance();
    w->txtPass->setText(QStringLiteral("typed"));
    w->cmdCancel->click();
    // Cancel schedules the window for deletion; flushing deferred deletes destroys it, so
    // instance() builds a new, empty, visible window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    frmPass* again = frmPass::instance();
    EXPECT_TRUE(again->txtPass->text().isEmpty());
    EXPECT_TRUE(again->isVisible());
}

TEST_F(KidwinPassWindow, TranslatedTextsFitInEveryPackagedLanguage)
{
    // The window is rebuilt in each packaged language and checked against that language's
    // captions.
    inEveryPackagedLanguage([&](const QString&) {
        frmPass* w = frmPass::instance();
        EXPECT_EQ(w->windowTitle(), modLanguages::getCaption(QStringLiteral("FRMPASS_CAPTION")));
        for (QWidget* c : {static_cast<QWidget*>(w->StaticText1), static_cast<QWidget*>(w->cmdOK),
                           static_cast<QWidget*>(w->cmdCancel)}) {
            const QString text = c->property("text").toString();
            // Each caption key is "FRMPASS_" followed by the control's object name.
            EXPECT_EQ(text, modLanguages::getCaption(QStringLiteral("FRMPASS_") + c->objectName()));
            // Nothing is cut off (buttons have a frame).
            const int frame = c == w->StaticText1 ? 0 : 8;
            EXPECT_LE(c->fontMetrics().horizontalAdvance(text) + frame, c->width()) << text.toStdString();
        }
        w->close();
        // Deleting the window here makes the next language build a fresh one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    // Loaded language data is cleared so later tests do not run in the last language tried.
    modLanguages::aLangData.clear();
}
