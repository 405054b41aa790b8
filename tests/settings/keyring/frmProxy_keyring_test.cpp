// The connection window's password field against a real keyring, on a real display: typed as fast
// as a password manager types, or while the keyring waits for the parent to unlock it, the
// password the field shows is the one the keyring, memory and the store keep.
#include "settings/proxy_Fixture.h"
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

class ProxyTypingRealKeyringTest : public ProxyFixture, public ::testing::WithParamInterface<Typing> {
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
    std::optional<RealKeyring> keyring;
};

} // namespace

TEST_P(ProxyTypingRealKeyringTest, ThePasswordTheFieldShowsIsTheOneKept)
{
    const Typing& c = GetParam();
    const QString login = keyring->createCollection("Login", "login-pass", true);
    ASSERT_FALSE(login.isEmpty());
    setPref("iProxy", "3");
    setPref("sProxyServer", "127.0.0.1");
    setPref("iProxyPort", "3128");
    setPref("bProxyAuth", "True");
    setPref("sProxyUser", "dad");
    ASSERT_TRUE(storeProxyPassword("Former-1"));

    frmProxy* w = frmProxy::instance();
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    ASSERT_EQ(w->txtPass->text(), "Former-1");
    w->txtPass->clear();
    w->txtPass->setFocus();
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
