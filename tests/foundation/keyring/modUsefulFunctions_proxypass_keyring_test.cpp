// The proxy password against a real keyring daemon: a keyring that holds no entry is told as
// such, with the connection window to type it in, whatever other collection is locked, and the
// password typed then goes into the keyring, not into the preferences. What the keyring did not
// do while locked or slow (a remove, a move) is done at a later need, in this run or the next,
// without a prompt.
#include "support/LocalHttpServer.h"
#include "support/RealKeyring.h"
#include "support/SeamRecorder.h"
#include "support/StoreTrouble.h"
#include "support/TempDataHome.h"

#include "foundation/modTessaro.h"
#include "foundation/modUsefulFunctions.h"
#include "foundation/modVaultmere.h"
#include "localization/modLanguages.h"
#include "platform/Keyring.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

using namespace modUsefulFunctions;

namespace {

class ProxyPasswordRealKeyringTest : public TempDataHome {
protected:
    void SetUp() override
    {
        if (!RealKeyring::present())
            GTEST_SKIP() << "needs the keyring of tests/support/run_with_keyring.sh";
        TempDataHome::SetUp();
        openFreshStore();
        keyring.emplace();
    }
    void TearDown() override
    {
        if (!keyring)
            return;
        keyring.reset();
        loadProxyPassword();
        TempDataHome::TearDown();
    }
    static QByteArray prefsBytes()
    {
        QFile f(modVaultmere::prefsPath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A login keyring holding "Former-1", locked, its prompts showing; its path, empty on failure.
    QString lockedWithAFormerPassword()
    {
        const QString login = keyring->createCollection("Login", "login-pass", true);
        loadProxyPassword();
        const bool ready = !login.isEmpty() && storeProxyPassword("Former-1") && entry() == platform::KeyringStatus::Ok
            && keyring->lock(login) && keyring->letPromptsShow();
        endKeyringAction();
        return ready ? login : QString();
    }
    // What the keyring holds of the entry, asked without a prompt.
    static platform::KeyringStatus entry() { return platform::keyringEntryWithoutPrompt(QStringLiteral("sProxyPass")); }

    std::optional<RealKeyring> keyring;
};

// A new start of the program: this test program again, in a process of its own beside the same
// keyring and data folder, running only the test that such a run registers, which needs the
// password once. The event loop runs meanwhile, so that a prompt would be seen. A start that has
// not ended after well over the keyring's longest wait fails.
const char* const kNewStart = "WIMBLO_TEST_NEW_START";

bool newStartNeedsThePassword()
{
    QProcess start;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kNewStart), QStringLiteral("1"));
    start.setProcessEnvironment(env);
    start.setProcessChannelMode(QProcess::ForwardedChannels);
    QEventLoop loop;
    QObject::connect(&start, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&start, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(2 * platform::kKeyringPromptTimeoutMs, &loop, &QEventLoop::quit);
    start.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ProxyPasswordNewStart.*")});
    if (start.state() != QProcess::NotRunning)
        loop.exec();
    if (start.state() != QProcess::NotRunning) {
        ADD_FAILURE() << "the new start did not end";
        start.kill();
        start.waitForFinished();
        return false;
    }
    return start.exitStatus() == QProcess::NormalExit && start.exitCode() == 0;
}

class NewStartNeedsThePassword : public ::testing::Test {
    void TestBody() override
    {
        modDoTessaro::doTessaro();
        modLanguages::initMessages();
        modVaultmere::setPrefsPath();
        RealKeyring keyring;
        EXPECT_TRUE(takeProxyPassword());
        EXPECT_EQ(getProxyPassword(), "");
    }
};

const bool g_newStartRegistered = qEnvironmentVariableIsSet(kNewStart)
    && (::testing::RegisterTest("ProxyPasswordNewStart", "NeedsThePasswordOnce", nullptr, nullptr, __FILE__, __LINE__,
                                []() -> ::testing::Test* { return new NewStartNeedsThePassword; }),
        true);

} // namespace

TEST_F(ProxyPasswordRealKeyringTest, AKeyringWithoutTheEntryHoldsNoneWhateverIsLockedElsewhere)
{
    struct Case {
        const char* name;
        bool loginLocked;
        bool otherLocked;
    };
    const Case cases[] = {
        {"an open login keyring, another one locked", false, true},
        {"a locked login keyring made anew", true, false},
    };
    ASSERT_TRUE(modVaultmere::savePrefsData("bProxyAuth", "True"));
    ASSERT_TRUE(modVaultmere::savePrefsData("bProxyPassKeyring", "True"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString login = keyring->createCollection(QString::fromLatin1(c.name).left(5), "login-pass", true);
        const QString other = keyring->createCollection(QString::fromLatin1(c.name).left(5) + "Other", "other-pass", false);
        ASSERT_FALSE(login.isEmpty());
        ASSERT_FALSE(other.isEmpty());
        if (c.loginLocked)
            ASSERT_TRUE(keyring->lock(login));
        if (c.otherLocked)
            ASSERT_TRUE(keyring->lock(other));
        endKeyringAction();

        EXPECT_FALSE(loadProxyPassword());
        EXPECT_TRUE(proxyPasswordNotInKeyring());
        EXPECT_FALSE(proxyPasswordKeyringUnread());
        EXPECT_FALSE(keyring->prompterRunning());
        if (c.loginLocked)
            continue;
        endKeyringAction();
        ASSERT_TRUE(storeProxyPassword("Lantern-77"));
        EXPECT_EQ(modVaultmere::getPrefsData("bProxyPassKeyring", "<none>"), "True");
        EXPECT_FALSE(prefsBytes().contains("Lantern-77"));
        ASSERT_TRUE(loadProxyPassword());
        EXPECT_EQ(getProxyPassword(), "Lantern-77");
        ASSERT_TRUE(storeProxyPassword(""));
        ASSERT_TRUE(modVaultmere::savePrefsData("bProxyPassKeyring", "True"));
    }
}

// The parent clears the password while the keyring is locked: no prompt shows, and the keyring
// keeps the entry, as it does for an item of a locked collection. Nothing reads it, and it goes
// at the first need once the keyring gives it without a prompt: in this run, or in a later one
// (a start while it is still locked leaves it for the next).
TEST_F(ProxyPasswordRealKeyringTest, AClearedPasswordLeavesTheKeyringOnceItGivesTheEntryWithoutAPrompt)
{
    for (bool newStart : {false, true}) {
        SCOPED_TRACE(newStart ? "after a new start" : "in the same run");
        const QString login = lockedWithAFormerPassword();
        ASSERT_FALSE(login.isEmpty());
        PromptCanceller parent(*keyring);
        const auto need = [&] { return newStart ? newStartNeedsThePassword() : takeProxyPassword(); };

        EXPECT_TRUE(storeProxyPassword(""));
        EXPECT_EQ(modVaultmere::getPrefsData("bProxyPassKeyring", "<none>"), "False");
        EXPECT_EQ(entry(), platform::KeyringStatus::Locked) << "the locked keyring let it go";
        EXPECT_TRUE(need());
        EXPECT_EQ(getProxyPassword(), "");
        EXPECT_EQ(entry(), platform::KeyringStatus::Locked);

        ASSERT_TRUE(keyring->unlock(login, "login-pass"));
        EXPECT_TRUE(need());
        QString held;
        EXPECT_EQ(platform::keyringRead(QStringLiteral("sProxyPass"), held), platform::KeyringStatus::NotFound) << held.toStdString();
        EXPECT_EQ(parent.prompts, 0);
        EXPECT_EQ(getProxyPassword(), "");
        EXPECT_EQ(modVaultmere::getPrefsData("sProxyPass", "<none>"), "");
        EXPECT_EQ(modVaultmere::getPrefsData("bProxyPassKeyring", "<none>"), "False");
        if (newStart) {
            // Nothing is left to do: a later start asks the keyring nothing.
            ASSERT_TRUE(keyring->lock(login));
            EXPECT_TRUE(newStartNeedsThePassword());
            EXPECT_EQ(parent.prompts, 0);
        }
    }
}

// The parent cancelled the locked keyring's prompt while typing; the keyring then answers one
// question later than its wait (a busy bus, a daemon paging in). That is "not now", not "no
// keyring": once it is unlocked, the next need moves the password typed since into it, with no
// prompt.
TEST_F(ProxyPasswordRealKeyringTest, AnAnswerLateForItsWaitIsNotNowAndTheNextNeedMovesThePassword)
{
    const QString login = lockedWithAFormerPassword();
    ASSERT_FALSE(login.isEmpty());
    PromptCanceller parent(*keyring);
    EXPECT_TRUE(storeProxyPassword("K"));
    EXPECT_EQ(parent.prompts, 1);

    ASSERT_TRUE(keyring->holdDaemon(true));
    EXPECT_TRUE(storeProxyPassword("Kx"));
    ASSERT_TRUE(keyring->holdDaemon(false));
    EXPECT_EQ(modVaultmere::getPrefsData("sProxyPass", "<none>"), "Kx");

    ASSERT_TRUE(keyring->unlock(login, "login-pass"));
    EXPECT_TRUE(storeProxyPassword("Kx7"));
    EXPECT_TRUE(takeProxyPassword());
    EXPECT_EQ(getProxyPassword(), "Kx7");
    QString held;
    EXPECT_EQ(platform::keyringRead(QStringLiteral("sProxyPass"), held), platform::KeyringStatus::Ok);
    EXPECT_EQ(held, "Kx7");
    EXPECT_EQ(modVaultmere::getPrefsData("sProxyPass", "<none>"), "");
    EXPECT_EQ(modVaultmere::getPrefsData("bProxyPassKeyring", "<none>"), "True");
    EXPECT_EQ(parent.prompts, 1);
    EXPECT_FALSE(prefsBytes().contains("Kx7"));
}

// While this copy keeps a password in the preferences (its prompt cancelled), another copy, with
// the keyring unlocked, stores a newer one there. The next fetch that sends the password sends the
// newer one: no refused request first, no box, no connection window.
TEST_F(ProxyPasswordRealKeyringTest, ACopyThatLearnsAnotherStoredAPasswordSendsTheNewerOne)
{
    LocalHttpServer proxy;
    proxy.route("/page.html", proxyWanting("dad:Newer-2", "served"));
    ASSERT_TRUE(modVaultmere::savePrefsValues({{QLatin1StringView("iProxy"), "3"},
                                               {QLatin1StringView("sProxyServer"), "127.0.0.1"},
                                               {QLatin1StringView("iProxyPort"), QString::number(proxy.port())},
                                               {QLatin1StringView("bProxyAuth"), "True"},
                                               {QLatin1StringView("sProxyUser"), "dad"}}));
    SeamRecorder seams;
    int connectionWindows = 0;
    const auto savedHook = showConnectionWindowHook;
    showConnectionWindowHook = [&] { ++connectionWindows; };
    const QString login = lockedWithAFormerPassword();
    ASSERT_FALSE(login.isEmpty());
    {
        PromptCanceller parent(*keyring);
        EXPECT_TRUE(storeProxyPassword("Kx"));
        EXPECT_EQ(parent.prompts, 1);
    }
    ASSERT_EQ(modVaultmere::getPrefsData("bProxyPassKeyring", "<none>"), "False");

    // The other copy.
    ASSERT_TRUE(keyring->unlock(login, "login-pass"));
    ASSERT_EQ(platform::keyringWrite(QStringLiteral("sProxyPass"), QStringLiteral("Newer-2")), platform::KeyringStatus::Ok);
    ASSERT_TRUE(anotherCopyRuns(modVaultmere::prefsPath, "UPDATE prefs SET Value='' WHERE Name='sProxyPass';"
                                                         "UPDATE prefs SET Value='True' WHERE Name='bProxyPassKeyring'"));

    endKeyringAction();
    EXPECT_EQ(getURLSource(QStringLiteral("http://fetch.test/page.html")), "served");
    EXPECT_EQ(proxy.requests().size(), 1);
    EXPECT_TRUE(seams.messages.isEmpty()) << seams.messages.join('\n').toStdString();
    EXPECT_EQ(connectionWindows, 0);
    EXPECT_EQ(getProxyPassword(), "Newer-2");
    showConnectionWindowHook = savedHook;
}
