// The connection window's password field against a real keyring, on a real display: typed as fast
// as a password manager types, or while the keyring waits for the parent to unlock it, the
// password the field shows is the one the keyring, memory and the store keep. A prompt the parent
// cancelled is asked once for the whole typing.
#include "settings/proxy_Fixture.h"
#include "support/LocalHttpServer.h"
#include "support/QueuedInput.h"
#include "support/RealKeyring.h"

#include "platform/Keyring.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

using namespace modUsefulFunctions;

namespace {

const QString kTyped = QStringLiteral("Kx7LanternMeadow9041Zq");

struct Typing {
    const char* name;
    bool lockedWhileOpen;
    int msPerKey;
};

void PrintTo(const Typing& t, std::ostream* os)
{
    *os << t.name;
}

class RealKeyringProxyFixture : public ProxyFixture {
protected:
    void SetUp() override
    {
        if (!RealKeyring::present())
            GTEST_SKIP() << "needs the keyring of tests/support/run_with_keyring.sh";
        ProxyFixture::SetUp();
        keyring.emplace();
    }
    void TearDown() override
    {
        if (!keyring)
            return;
        closeWindow();
        keyring.reset();
        loadProxyPassword();
        ProxyFixture::TearDown();
    }
    // Runs the event loop until done() or a minute has passed.
    static void runUntil(const std::function<bool()>& done)
    {
        QEventLoop loop;
        const QDeadlineTimer deadline(60000);
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (done() || deadline.hasExpired())
                loop.quit();
        });
        look.start(10);
        loop.exec();
    }
    // A login keyring, the manual proxy at port with the password "Former-1" in it, and the
    // connection window open with its password field emptied and focused; the login keyring's path.
    QString openWithAFormerPassword(const QString& port)
    {
        const QString login = keyring->createCollection("Login", "login-pass", true);
        EXPECT_FALSE(login.isEmpty());
        setPref("iProxy", "3");
        setPref("sProxyServer", "127.0.0.1");
        setPref("iProxyPort", port);
        setPref("bProxyAuth", "True");
        setPref("sProxyUser", "dad");
        EXPECT_TRUE(storeProxyPassword("Former-1"));
        window = frmProxy::instance();
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        EXPECT_EQ(window->txtPass->text(), "Former-1");
        window->txtPass->clear();
        window->txtPass->setFocus();
        return login;
    }

    std::optional<RealKeyring> keyring;
    frmProxy* window = nullptr;
};

class ProxyTypingRealKeyringTest : public RealKeyringProxyFixture, public ::testing::WithParamInterface<Typing> {};

} // namespace

TEST_P(ProxyTypingRealKeyringTest, ThePasswordTheFieldShowsIsTheOneKept)
{
    const Typing& c = GetParam();
    const QString login = openWithAFormerPassword("3128");
    ASSERT_FALSE(HasFailure());
    frmProxy* w = window;
    if (c.lockedWhileOpen) {
        // The keyring locks while the window is open; the first key's store meets its prompt,
        // which the parent answers while going on typing.
        ASSERT_TRUE(keyring->lock(login));
        ASSERT_TRUE(keyring->letPromptsShow());
        keyring->answerPrompt("login-pass");
    }

    // An open keyring that is slow for a moment (a busy machine): the keys typed meanwhile wait.
    const auto slowKeyring = [&](int key) {
        if (c.lockedWhileOpen)
            return;
        if (key == 3)
            ASSERT_TRUE(keyring->holdDaemon(true));
        if (key == 10)
            ASSERT_TRUE(keyring->holdDaemon(false));
    };
    queuedInput::Typist typist(w, kTyped, c.msPerKey, slowKeyring);
    runUntil([&] { return typist.done() && queuedInput::queueEmpty() && w->txtPass->text() == kTyped; });

    ASSERT_EQ(w->txtPass->text(), kTyped);
    EXPECT_EQ(getProxyPassword(), kTyped);
    QString held;
    EXPECT_EQ(platform::keyringRead(QStringLiteral("sProxyPass"), held), platform::KeyringStatus::Ok);
    EXPECT_EQ(held, kTyped);
    EXPECT_EQ(modVaultmere::getPrefsData("sProxyPass", "<none>"), "");
    EXPECT_EQ(modVaultmere::getPrefsData("bProxyPassKeyring", "<none>"), "True");
}

INSTANTIATE_TEST_SUITE_P(Typed, ProxyTypingRealKeyringTest,
                         ::testing::Values(Typing{"AnOpenKeyringAt25msAKey", false, 25},
                                           Typing{"ALockedKeyringAnsweredWhileTypingAt120msAKey", true, 120}),
                         [](const ::testing::TestParamInfo<Typing>& info) { return std::string(info.param.name); });

namespace {

// Milliseconds a key.
class ProxyCancelledPromptTest : public RealKeyringProxyFixture, public ::testing::WithParamInterface<int> {};

} // namespace

// The keyring locks while the connection window is open; the parent types a new password and
// cancels the unlock prompt. That answer holds for the typing: one prompt, the typed password kept
// where no keyring is needed, the entry left. Once the keyring is unlocked, one fetch serves the new
// password and moves it into the keyring, without a prompt: it ends in one place, and the mark
// follows.
TEST_P(ProxyCancelledPromptTest, OnePromptForTheTypingAndThePasswordMovesOnceUnlocked)
{
    LocalHttpServer proxy;
    proxy.route("/page.html", proxyWanting("dad:" + kTyped.toUtf8(), "served"));
    const QString login = openWithAFormerPassword(QString::number(proxy.port()));
    ASSERT_FALSE(HasFailure());
    frmProxy* w = window;
    ASSERT_TRUE(keyring->lock(login));
    ASSERT_TRUE(keyring->letPromptsShow());
    PromptCanceller parent(*keyring);

    queuedInput::Typist typist(w, kTyped, GetParam());
    runUntil([&] { return typist.done() && queuedInput::queueEmpty() && w->txtPass->text() == kTyped; });
    ASSERT_EQ(w->txtPass->text(), kTyped);
    EXPECT_EQ(parent.prompts, 1);
    EXPECT_EQ(getProxyPassword(), kTyped);
    EXPECT_EQ(modVaultmere::getPrefsData("sProxyPass", "<none>"), kTyped);
    EXPECT_EQ(modVaultmere::getPrefsData("bProxyPassKeyring", "<none>"), "False");

    ASSERT_TRUE(keyring->unlock(login, "login-pass"));
    EXPECT_EQ(getURLSource(QStringLiteral("http://fetch.test/page.html")), "served");
    EXPECT_TRUE(seams.messages.isEmpty()) << seams.messages.join('\n').toStdString();
    EXPECT_EQ(parent.prompts, 1);
    QString held;
    EXPECT_EQ(platform::keyringRead(QStringLiteral("sProxyPass"), held), platform::KeyringStatus::Ok);
    EXPECT_EQ(held, kTyped);
    EXPECT_EQ(modVaultmere::getPrefsData("sProxyPass", "<none>"), "");
    EXPECT_EQ(modVaultmere::getPrefsData("bProxyPassKeyring", "<none>"), "True");
}

INSTANTIATE_TEST_SUITE_P(Typed, ProxyCancelledPromptTest, ::testing::Values(25, 120),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "At" + std::to_string(info.param) + "msAKey";
                         });
