// The keyring calls against a real keyring daemon: what its answers mean is judged where the
// entry is, not from any collection, and a window the keyring shows for a call is known to be up.
#include "support/RealKeyring.h"

#include "support/QueuedInput.h"

#include "localization/modLanguages.h"
#include "platform/Keyring.h"
#include "platform/Seams.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QWindow>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QTimer>

#include <optional>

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
// none, and asking shows no prompt (nothing matches, so the keyring asks nothing). A remove there
// leaves the entry, and says so; once unlocked, it goes.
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
        const KeyringStatus removed = platform::keyringRemove(kKey);
        if (entry)
            EXPECT_EQ(removed, KeyringStatus::Locked) << "told gone, but it stays";
        else
            EXPECT_TRUE(removed == KeyringStatus::Ok || removed == KeyringStatus::NotFound);
        EXPECT_FALSE(keyring->prompterRunning());

        ASSERT_TRUE(keyring->unlock(login, "login-pass"));
        EXPECT_EQ(platform::keyringRead(kKey, value), entry ? KeyringStatus::Ok : KeyringStatus::NotFound);
        EXPECT_EQ(value, entry ? "Lantern-77" : "");
        const KeyringStatus removedOpen = platform::keyringRemove(kKey);
        EXPECT_TRUE(removedOpen == KeyringStatus::Ok || removedOpen == KeyringStatus::NotFound);
        EXPECT_EQ(platform::keyringRead(kKey, value), KeyringStatus::NotFound);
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

// What the parent did while a call waited on the keyring's window (a click, a shortcut, a window
// closed by the window manager) reaches the windows once the action that made the call is over,
// never inside it. Where the action shows a box first, whose loop would drop what is meant for the
// windows it blocks, none of it is done and the parent is told once.
TEST_F(RealKeyringTest, WhatTheParentDidDuringAWaitIsAnsweredAfterTheActionOrToldOnce)
{
    for (bool boxFollows : {false, true}) {
        SCOPED_TRACE(boxFollows ? "a box follows" : "no box follows");
        ASSERT_TRUE(keyring->letPromptsShow());
        QStringList boxes;
        platform::hooks().messageBox = [&](const QString& text, platform::MsgButtons) {
            boxes << text;
            return platform::MsgResult::Ok;
        };
        QWidget main;
        main.resize(300, 200);
        auto* enter = new QPushButton(QStringLiteral("Enter Kid Mode"), &main);
        enter->setGeometry(20, 20, 200, 40);
        bool actionDone = false;
        int clicks = 0;
        bool clickInsideTheAction = false;
        QObject::connect(enter, &QPushButton::clicked, [&] {
            ++clicks;
            clickInsideTheAction = clickInsideTheAction || !actionDone;
        });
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

        bool queued = false;
        QTimer::singleShot(0, [&] {
            const auto poll = keyring->whenPromptShows([&] {
                queuedInput::click(enter);
                queuedInput::key(&main, Qt::Key_K, Qt::ControlModifier, QStringLiteral("k"));
                queuedInput::close(&other);
                queued = true;
                keyring->endPrompter();
            });
            platform::keyringWrite(kKey, "Lantern-77");
            if (boxFollows)
                platform::messageBox(QStringLiteral("refused"));
            actionDone = true;
        });
        const bool answered = QTest::qWaitFor([&] {
            return actionDone && queuedInput::queueEmpty() && (boxFollows || (clicks && shortcuts && !other.isVisible()));
        }, 60000);
        ASSERT_TRUE(queued) << "the keyring showed no window";
        ASSERT_TRUE(answered);
        QTest::qWait(0);
        if (boxFollows) {
            EXPECT_EQ(boxes, (QStringList{modLanguages::getCaption("MSG_INPUTNOTDONE"), QStringLiteral("refused")}));
            EXPECT_EQ(clicks, 0);
            EXPECT_EQ(shortcuts, 0);
            EXPECT_TRUE(other.isVisible());
        } else {
            EXPECT_TRUE(boxes.isEmpty());
            EXPECT_EQ(clicks, 1);
            EXPECT_EQ(shortcuts, 1);
            EXPECT_FALSE(other.isVisible());
        }
        EXPECT_FALSE(clickInsideTheAction);
        EXPECT_FALSE(shortcutInsideTheAction);
        platform::hooks().messageBox = nullptr;
    }
}

namespace {

// A real modal box, answered from the keyboard (Return, queued as from the display) once it shows,
// as the parent would. One that cannot be answered is hidden from code after 20 s (a close from code
// is an input event of the window's, which may be what is dropped), so that the test fails instead
// of hanging: it gives Cancel.
platform::MsgResult boxAnsweredByKey(const QString& text)
{
    QMessageBox box;
    box.setText(text);
    box.setStandardButtons(QMessageBox::Ok);
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (!box.windowHandle() || !box.windowHandle()->isExposed())
            return;
        look.stop();
        queuedInput::key(&box, Qt::Key_Return, Qt::NoModifier);
    });
    look.start(20);
    QTimer::singleShot(20000, &box, [&box] { box.hide(); });
    return box.exec() == QMessageBox::Ok ? platform::MsgResult::Ok : platform::MsgResult::Cancel;
}

// A window with one button, shown and active, that counts its clicks.
struct ClickedWindow {
    QWidget window;
    QPushButton* button = new QPushButton(QStringLiteral("Preferences"), &window);
    int clicks = 0;
    ClickedWindow()
    {
        window.resize(300, 200);
        button->setGeometry(20, 20, 200, 40);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        window.show();
        window.activateWindow();
    }
};

} // namespace

// Every box can be answered from the keyboard: also one that a queued call (a timer's, a worker's)
// opens in the moment before the box that follows a wait, while what the parent did during the
// wait is dropped and told of, once, before the first box that would swallow it.
TEST_F(RealKeyringTest, ABoxOpenedWhileTheInputOfAWaitIsDroppedCanBeAnswered)
{
    ASSERT_TRUE(keyring->letPromptsShow());
    QStringList boxes;
    platform::hooks().messageBox = [&](const QString& text, platform::MsgButtons) {
        boxes << text;
        return text == QLatin1String("queued") ? boxAnsweredByKey(text) : platform::MsgResult::Ok;
    };
    ClickedWindow main;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main.window));

    bool queued = false;
    bool actionDone = false;
    std::optional<platform::MsgResult> queuedBox;
    QTimer::singleShot(0, [&] {
        const auto poll = keyring->whenPromptShows([&] {
            queuedInput::click(main.button);
            queued = true;
            keyring->endPrompter();
        });
        platform::keyringWrite(kKey, "Lantern-77");
        QMetaObject::invokeMethod(qApp, [&] { queuedBox = platform::messageBox(QStringLiteral("queued")); },
                                  Qt::QueuedConnection);
        platform::messageBox(QStringLiteral("refused"));
        actionDone = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return actionDone && queuedBox && queuedInput::queueEmpty(); }, 60000));
    ASSERT_TRUE(queued) << "the keyring showed no window";
    QTest::qWait(0);
    EXPECT_EQ(queuedBox, platform::MsgResult::Ok) << "the queued box could not be answered";
    EXPECT_EQ(boxes, (QStringList{modLanguages::getCaption("MSG_INPUTNOTDONE"), QStringLiteral("queued"),
                                  QStringLiteral("refused")}));
    EXPECT_EQ(main.clicks, 0);
    platform::hooks().messageBox = nullptr;
}

// A box that a timer opens while a call waits on the keyring's window runs its own loop, which
// would swallow what the parent did in the windows meanwhile: it is dropped and the parent told,
// once, before that box; the box itself is answered, and the wait goes on.
TEST_F(RealKeyringTest, ABoxOpenedDuringAWaitTellsWhatItDropped)
{
    ASSERT_TRUE(keyring->letPromptsShow());
    QStringList boxes;
    platform::hooks().messageBox = [&](const QString& text, platform::MsgButtons) {
        boxes << text;
        return boxAnsweredByKey(text);
    };
    ClickedWindow main;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main.window));

    bool queued = false;
    bool actionDone = false;
    std::optional<platform::MsgResult> timerBox;
    QTimer::singleShot(0, [&] {
        const auto poll = keyring->whenPromptShows([&] {
            queuedInput::click(main.button);
            queuedInput::key(&main.window, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
            queued = true;
            QTimer::singleShot(0, [&] {
                timerBox = platform::messageBox(QStringLiteral("a timer's box"));
                keyring->endPrompter();
            });
        });
        platform::keyringWrite(kKey, "Lantern-77");
        actionDone = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return actionDone && queuedInput::queueEmpty(); }, 60000));
    ASSERT_TRUE(queued) << "the keyring showed no window";
    QTest::qWait(0);
    EXPECT_EQ(timerBox, platform::MsgResult::Ok);
    EXPECT_EQ(boxes, (QStringList{modLanguages::getCaption("MSG_INPUTNOTDONE"), QStringLiteral("a timer's box")}));
    EXPECT_EQ(main.clicks, 0);
    platform::hooks().messageBox = nullptr;
}
