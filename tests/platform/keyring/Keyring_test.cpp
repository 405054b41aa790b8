// The keyring calls against a real keyring daemon: what its answers mean is judged where the
// entry is, not from any collection, and a window the keyring shows for a call is known to be up.
#include "support/RealKeyring.h"

#include "platform/Keyring.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QTimer>
#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

using platform::KeyringStatus;

namespace {

const QString kKey = QStringLiteral("sProxyPass");

class RealKeyringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!RealKeyring::present())
            GTEST_SKIP() << "needs the keyring of tests/support/run_with_keyring.sh";
        QCoreApplication::setApplicationName(QStringLiteral("Wimblo"));
        keyring.emplace();
    }
    std::optional<RealKeyring> keyring;
};

} // namespace

// A collection locked elsewhere (an older keyring, another program's) says nothing of the entry:
// an open default collection without it holds none, and takes a new one.
TEST_F(RealKeyringTest, AnOpenCollectionWithoutTheEntryHoldsNoneBesideALockedOne)
{
    ASSERT_FALSE(keyring->createCollection("Login", "login-pass", true).isEmpty());
    const QString other = keyring->createCollection("Other", "other-pass", false);
    ASSERT_FALSE(other.isEmpty());
    ASSERT_TRUE(keyring->lock(other));

    QString value;
    EXPECT_EQ(platform::keyringRead(kKey, value), KeyringStatus::NotFound);
    ASSERT_EQ(platform::keyringWrite(kKey, "Lantern-77"), KeyringStatus::Ok);
    EXPECT_EQ(platform::keyringRead(kKey, value), KeyringStatus::Ok);
    EXPECT_EQ(value, "Lantern-77");
}

// A locked collection is locked for the entry only where it holds it; without the entry it holds
// none, and asking shows no prompt (nothing matches, so the keyring asks nothing).
TEST_F(RealKeyringTest, ALockedCollectionIsLockedOnlyWhereItHoldsTheEntry)
{
    for (bool entry : {true, false}) {
        SCOPED_TRACE(entry ? "the entry in it" : "no entry");
        const QString login = keyring->createCollection(entry ? "With" : "Without", "login-pass", true);
        ASSERT_FALSE(login.isEmpty());
        if (entry)
            ASSERT_EQ(platform::keyringWrite(kKey, "Lantern-77"), KeyringStatus::Ok);
        else
            ASSERT_EQ(platform::keyringRemove(kKey), KeyringStatus::Ok);
        ASSERT_TRUE(keyring->lock(login));

        QString value;
        EXPECT_EQ(platform::keyringRead(kKey, value), entry ? KeyringStatus::Locked : KeyringStatus::NotFound);
        EXPECT_TRUE(value.isEmpty());
        EXPECT_FALSE(keyring->prompterRunning());

        ASSERT_TRUE(keyring->unlock(login, "login-pass"));
        EXPECT_EQ(platform::keyringRead(kKey, value), entry ? KeyringStatus::Ok : KeyringStatus::NotFound);
    }
}

// An account without a keyring: storing the password makes the keyring ask for a new keyring's
// password in a window of its own. While that window is up for a call of ours the guard says so,
// though no collection is locked; once the call ends, it does not.
TEST_F(RealKeyringTest, AWindowForANewKeyringIsKnownToBeUp)
{
    ASSERT_TRUE(keyring->letPromptsShow());
    bool sawPrompter = false;
    bool guardWhileUp = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!keyring->prompterRunning())
            return;
        poll.stop();
        sawPrompter = true;
        guardWhileUp = platform::keyringPromptOpen();
        keyring->endPrompter();
    });
    poll.start(50);
    EXPECT_NE(platform::keyringWrite(kKey, "Lantern-77"), KeyringStatus::Ok);
    poll.stop();
    ASSERT_TRUE(sawPrompter) << "the keyring showed no window for a new keyring";
    EXPECT_TRUE(guardWhileUp);
    EXPECT_FALSE(platform::keyringPromptOpen());
}

// A keyring that hangs shows no window to wait for: a call it never finishes keeps nobody out of
// Kid Mode.
TEST_F(RealKeyringTest, AHungKeyringKeepsTheGuardDown)
{
    ASSERT_FALSE(keyring->createCollection("Login", "login-pass", true).isEmpty());
    ASSERT_TRUE(keyring->holdDaemon(true));
    QString value;
    EXPECT_EQ(platform::keyringRead(kKey, value), KeyringStatus::Unavailable);
    EXPECT_FALSE(platform::keyringPromptOpen());
    ASSERT_TRUE(keyring->holdDaemon(false));
}

// What the parent did while a call waited on the keyring's window (a click, a window closed by the
// window manager) is answered once the action that made the call ends, though that action shows a
// box first: a box's loop would drop what is meant for the windows it blocks.
TEST_F(RealKeyringTest, WhatTheParentDidDuringAWaitIsAnsweredAfterTheBoxThatFollows)
{
    ASSERT_TRUE(keyring->letPromptsShow());
    QWidget main;
    main.resize(300, 200);
    auto* enter = new QPushButton(QStringLiteral("Enter Kid Mode"), &main);
    enter->setGeometry(20, 20, 200, 40);
    int clicks = 0;
    QObject::connect(enter, &QPushButton::clicked, [&] { ++clicks; });
    // A shortcut typed during the wait runs once the action is over, never inside it.
    bool actionDone = false;
    int shortcuts = 0;
    bool shortcutInsideTheAction = false;
    QShortcut shortcut(QKeySequence(Qt::CTRL | Qt::Key_K), &main);
    QObject::connect(&shortcut, &QShortcut::activated, [&] {
        ++shortcuts;
        shortcutInsideTheAction = shortcutInsideTheAction || !actionDone;
    });

    QWidget other;
    other.resize(200, 100);
    main.show();
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));

    bool injected = false;
    QTimer::singleShot(0, [&] {
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!keyring->prompterRunning())
                return;
            poll.stop();
            // Queued as from the window system while the call's wait takes no input.
            QWindow* window = main.windowHandle();
            const QPointF at = enter->geometry().center();
            const QPointF global = window->mapToGlobal(at.toPoint());
            QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
                window, at, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
            QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
                window, at, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
            QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
                window, QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier, QStringLiteral("k"));
            QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
                window, QEvent::KeyRelease, Qt::Key_K, Qt::ControlModifier, QStringLiteral("k"));
            QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::AsynchronousDelivery>(other.windowHandle());
            injected = true;
            keyring->endPrompter();
        });
        poll.start(50);
        platform::keyringWrite(kKey, "Lantern-77");
        poll.stop();
        // The refusal's box, closed once its loop has taken everything the window system queued.
        QMessageBox box(QMessageBox::Information, QString(), QStringLiteral("refused"), QMessageBox::Ok, &main);
        QTimer close;
        int idle = 0;
        QObject::connect(&close, &QTimer::timeout, [&] {
            if (QWindowSystemInterface::windowSystemEventsQueued() == 0 && ++idle >= 2)
                box.accept();
        });
        close.start(0);
        box.exec();
        actionDone = true;
    });

    // The action runs in an event loop, as a click's does in the program's.
    QEventLoop loop;
    const QDeadlineTimer deadline(60000);
    QTimer look;
    bool focusBack = false;
    QObject::connect(&look, &QTimer::timeout, [&] {
        // The window manager gives the focus back to the window under the box a moment after the
        // box has gone.
        if (actionDone && !focusBack) {
            focusBack = true;
            main.activateWindow();
        }
        if ((actionDone && clicks > 0 && shortcuts > 0 && !other.isVisible()) || deadline.hasExpired())
            loop.quit();
    });
    look.start(20);
    loop.exec();
    ASSERT_TRUE(injected) << "the keyring showed no window";
    EXPECT_TRUE(actionDone);
    EXPECT_EQ(clicks, 1) << "the click on the button was lost";
    EXPECT_FALSE(other.isVisible()) << "the close of the other window was lost";
    EXPECT_EQ(shortcuts, 1) << "the shortcut typed during the wait was lost";
    EXPECT_FALSE(shortcutInsideTheAction) << "the shortcut ran inside the action that waited";
}
