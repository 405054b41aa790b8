// The proxy password against a real keyring daemon: a keyring that holds no entry is told as
// such, with the connection window to type it in, whatever other collection is locked, and the
// password typed then goes into the keyring, not into the preferences.
#include "support/RealKeyring.h"
#include "support/TempDataHome.h"

#include "foundation/modUsefulFunctions.h"
#include "foundation/modVaultmere.h"

#include <QFile>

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
    std::optional<RealKeyring> keyring;
};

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
