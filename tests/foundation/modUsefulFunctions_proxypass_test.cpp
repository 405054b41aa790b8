// The proxy password: in the keyring where one answers, in the owner-only preference file where
// none does, moved out of the preferences once a keyring answers, and sent to the proxy either way.
#include "support/FakeKeyring.h"
#include "support/LocalHttpServer.h"
#include "support/SeamRecorder.h"
#include "support/StoreTrouble.h"
#include "support/TempDataHome.h"

#include "localization/modLanguages.h"
#include "platform/Keyring.h"
#include "platform/Seams.h"
#include "foundation/modTessaro.h"
#include "foundation/modUsefulFunctions.h"
#include "foundation/modVaultmere.h"

#include <QFile>
#include <QMap>

#include <optional>

#include <gtest/gtest.h>

using namespace modUsefulFunctions;

namespace {

class ProxyPasswordTest : public TempDataHome {
protected:
    void SetUp() override
    {
        TempDataHome::SetUp();
        openFreshStore();
        loadProxyPassword();
    }
    void TearDown() override
    {
        loadProxyPassword(); // back to the test main's keyring for the next test
        TempDataHome::TearDown();
    }
    static QByteArray prefsBytes()
    {
        QFile f(modVaultmere::prefsPath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QString storedPref() { return modVaultmere::getPrefsData("sProxyPass", "<none>"); }
    static QFileDevice::Permissions prefsPermissions() { return QFile::permissions(modVaultmere::prefsPath); }
    static constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup
        | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
};

constexpr const char* kSecret = "Zebra-Lantern-4417";

} // namespace

TEST_F(ProxyPasswordTest, WithAKeyringThePreferenceFileNeverHoldsIt)
{
    FakeKeyring keyring;
    loadProxyPassword();
    storeProxyPassword(kSecret);
    EXPECT_EQ(keyring.held(), kSecret);
    EXPECT_EQ(getProxyPassword(), kSecret);
    EXPECT_FALSE(prefsBytes().contains(kSecret));
    EXPECT_FALSE(prefsBytes().contains(QByteArray(kSecret).toBase64()));

    // Emptied: the entry goes, and memory follows.
    storeProxyPassword("");
    EXPECT_EQ(keyring.held(), "<none>");
    EXPECT_EQ(getProxyPassword(), "");

    // What the keyring holds is what the next start-up takes.
    keyring.entries.insert(modTessaro::rbProgName + "/sProxyPass", "from the keyring");
    loadProxyPassword();
    EXPECT_EQ(getProxyPassword(), "from the keyring");
}

TEST_F(ProxyPasswordTest, AnOldClearValueMovesIntoAnAnsweringKeyring)
{
    QFile::setPermissions(modVaultmere::prefsPath, prefsPermissions() | QFileDevice::ReadOther);
    modVaultmere::savePrefsData("sProxyPass", kSecret); // as an earlier version kept it
    ASSERT_TRUE(prefsBytes().contains(kSecret));

    FakeKeyring keyring;
    keyring.entries.insert(modTessaro::rbProgName + "/sProxyPass", "older");
    loadProxyPassword();
    EXPECT_EQ(keyring.held(), kSecret);
    EXPECT_EQ(storedPref(), "");
    EXPECT_EQ(getProxyPassword(), kSecret);
    EXPECT_FALSE(prefsBytes().contains(kSecret)) << "the old value's bytes are gone from the file";
}

TEST_F(ProxyPasswordTest, WithoutAKeyringTheOwnerOnlyFileKeepsIt)
{
    // A file made before it was created for its owner alone.
    QFile::setPermissions(modVaultmere::prefsPath, prefsPermissions() | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    storeProxyPassword(kSecret);
    EXPECT_EQ(storedPref(), kSecret);
    EXPECT_EQ(prefsPermissions() & kOthers, QFileDevice::Permissions());
    EXPECT_EQ(getProxyPassword(), kSecret);

    modVaultmere::savePrefsData("sProxyPass", "changed meanwhile");
    EXPECT_EQ(getProxyPassword(), kSecret) << "answered from memory";
    loadProxyPassword();
    EXPECT_EQ(getProxyPassword(), "changed meanwhile");
}

TEST_F(ProxyPasswordTest, AKeyringThatStopsAnsweringIsNotAskedAgainUntilTheNextStart)
{
    FakeKeyring keyring;
    loadProxyPassword();
    storeProxyPassword("first");
    EXPECT_EQ(keyring.held(), "first");

    keyring.answering = false;
    storeProxyPassword("second");
    EXPECT_EQ(storedPref(), "second");
    const int calls = keyring.calls;
    storeProxyPassword("third");
    EXPECT_EQ(keyring.calls, calls) << "each key stroke must not wait for a silent keyring";
    EXPECT_EQ(storedPref(), "third");
    EXPECT_EQ(getProxyPassword(), "third");

    // Answering again at the next start: the newer value in the file wins over the keyring's.
    keyring.answering = true;
    loadProxyPassword();
    EXPECT_EQ(keyring.held(), "third");
    EXPECT_EQ(storedPref(), "");
    EXPECT_EQ(getProxyPassword(), "third");
}

TEST_F(ProxyPasswordTest, TheProxyGetsTheRightHeaderWithOrWithoutAKeyring)
{
    LocalHttpServer proxy;
    HttpResponse ok;
    ok.body = "through";
    proxy.fallback([ok](const HttpRequest&) { return ok; });
    modVaultmere::savePrefsData("iProxy", "3");
    modVaultmere::savePrefsData("sProxyServer", "127.0.0.1");
    modVaultmere::savePrefsData("iProxyPort", QString::number(proxy.port()));
    modVaultmere::savePrefsData("bProxyAuth", "True");
    modVaultmere::savePrefsData("sProxyUser", "dad");
    const QByteArray expected = "Basic " + QByteArray("dad:").append(kSecret).toBase64();

    for (bool withKeyring : {false, true}) {
        SCOPED_TRACE(withKeyring ? "keyring" : "no keyring");
        std::optional<FakeKeyring> keyring;
        if (withKeyring)
            keyring.emplace();
        loadProxyPassword();
        storeProxyPassword(kSecret);
        proxy.clearRequests();
        EXPECT_EQ(getURLSource("http://kids.example/"), "through");
        ASSERT_EQ(proxy.requests().size(), 1);
        EXPECT_TRUE(proxy.requests()[0].viaProxy);
        EXPECT_EQ(proxy.requests()[0].headers.value("proxy-authorization"), expected);
        EXPECT_EQ(prefsBytes().contains(kSecret), !withKeyring);
        storeProxyPassword("");
    }
}

// Settings the store could not give are reported as unread, never as the defaults.
TEST_F(ProxyPasswordTest, ProxySettingsOfAStoreThatCannotBeReadAreUnread)
{
    for (const auto& [key, value] : {std::pair{"iProxy", "3"}, {"sProxyServer", "proxy.example"}, {"iProxyPort", "3128"}})
        ASSERT_TRUE(modVaultmere::savePrefsData(QLatin1String(key), QLatin1String(value)));
    EXPECT_TRUE(readProxySettings().read);
    EXPECT_EQ(readProxySettings().server, "proxy.example");
    HeldStore held(modVaultmere::prefsPath);
    ASSERT_TRUE(held.held());
    const ProxySettings p = readProxySettings();
    EXPECT_FALSE(p.read);
    EXPECT_FALSE(p.useProxy);
    EXPECT_TRUE(p.server.isEmpty());
}

// A load that could not read the store takes neither an empty password nor the keyring's older
// one: the settings count as unread (a window stores nothing over them) until a load reads it,
// which the next reading of the settings does once the store answers.
TEST_F(ProxyPasswordTest, APasswordTheStoreCouldNotGiveIsUnreadUntilALoadReadsIt)
{
    for (bool withKeyring : {false, true}) {
        SCOPED_TRACE(withKeyring ? "keyring" : "no keyring");
        std::optional<FakeKeyring> keyring;
        if (withKeyring) {
            keyring.emplace();
            keyring->entries.insert(modTessaro::rbProgName + "/sProxyPass", "older");
        }
        ASSERT_TRUE(modVaultmere::savePrefsData("sProxyPass", kSecret));
        {
            HeldStore held(modVaultmere::prefsPath);
            ASSERT_TRUE(held.held());
            EXPECT_FALSE(loadProxyPassword());
        }
        EXPECT_EQ(getProxyPassword(), "");
        EXPECT_FALSE(proxyPasswordTaken());
        {
            HeldStore held(modVaultmere::prefsPath);
            ASSERT_TRUE(held.held());
            EXPECT_FALSE(readProxySettings().read);
        }
        EXPECT_EQ(storedPref(), kSecret);

        const ProxySettings p = readProxySettings();
        EXPECT_TRUE(p.read);
        EXPECT_EQ(p.password, kSecret);
        EXPECT_EQ(getProxyPassword(), kSecret);
        if (withKeyring)
            EXPECT_EQ(keyring->held(), kSecret);
        storeProxyPassword("");
    }
}
