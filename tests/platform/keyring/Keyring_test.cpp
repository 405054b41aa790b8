// The keyring calls against a real keyring daemon: what its answers mean is judged where the
// entry is, not from any collection, and a window the keyring shows for a call is known to be up.
#include "support/RealKeyring.h"

#include "platform/Keyring.h"

#include <QCoreApplication>
#include <QTimer>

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
