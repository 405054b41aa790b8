// The proxy password: in the keyring where one answers, in the owner-only preference file where
// none does, moved out of the preferences once a keyring answers, and sent to the proxy either way.
#include "support/FakeKeyring.h"
#include "support/LocalHttpServer.h"
#include "support/SeamRecorder.h"
#include "support/StoreTrouble.h"
#include "support/TempDataHome.h"

#include "kidmode/modKidBrowser.h"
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

    // What the keyring holds is what the next start-up takes: here another copy's newer value.
    storeProxyPassword("first");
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

// A keyring that does not give the password (locked, its prompt cancelled; or silent past the
// wait) leaves it unread, never empty; the keyring keeps it, and gives it once it answers.
TEST_F(ProxyPasswordTest, AKeyringThatDoesNotGiveThePasswordLeavesItUnreadUntilItDoes)
{
    for (bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "no answer within the wait" : "locked, the prompt cancelled");
        FakeKeyring keyring;
        loadProxyPassword();
        for (const auto& [key, value] : {std::pair{"iProxy", "3"}, {"bProxyAuth", "True"}, {"sProxyUser", "dad"}})
            ASSERT_TRUE(modVaultmere::savePrefsData(QLatin1String(key), QLatin1String(value)));
        storeProxyPassword(kSecret);
        ASSERT_EQ(keyring.held(), kSecret);

        if (silent)
            keyring.answering = false;
        else
            keyring.locked = true;
        EXPECT_FALSE(loadProxyPassword());
        EXPECT_FALSE(proxyPasswordTaken());
        EXPECT_EQ(getProxyPassword(), "");
        const ProxySettings p = readProxySettings();
        EXPECT_FALSE(p.passwordRead);
        EXPECT_TRUE(p.keyringUnread);
        EXPECT_TRUE(p.password.isEmpty());
        EXPECT_FALSE(readProxySettings(PasswordNeed::WhenSent).read) << "a fetch would send it";
        EXPECT_EQ(keyring.held(), kSecret);
        EXPECT_EQ(storedPref(), "");

        keyring.answering = true;
        keyring.locked = false;
        EXPECT_TRUE(readProxySettings(PasswordNeed::WhenSent).read);
        EXPECT_EQ(getProxyPassword(), kSecret);
        storeProxyPassword("");
    }
}

// A remove or a replace that a locked keyring answers "done" without doing it is not taken for
// done: a cleared password does not come back, and a new one is not lost to the old.
TEST_F(ProxyPasswordTest, ARemoveOrReplaceTheLockedKeyringDidNotMakeIsNotTakenForDone)
{
    FakeKeyring keyring;
    loadProxyPassword();
    storeProxyPassword(kSecret);
    ASSERT_EQ(keyring.held(), kSecret);

    keyring.locked = true;
    storeProxyPassword("");
    EXPECT_EQ(getProxyPassword(), "");
    keyring.locked = false;
    loadProxyPassword();
    EXPECT_EQ(getProxyPassword(), "") << "the cleared password came back";

    storeProxyPassword("first");
    ASSERT_EQ(keyring.held(), "first");
    keyring.locked = true;
    storeProxyPassword("second");
    EXPECT_EQ(getProxyPassword(), "second");
    keyring.locked = false;
    loadProxyPassword();
    EXPECT_EQ(getProxyPassword(), "second");
    EXPECT_EQ(keyring.held(), "second") << "moved into the keyring once it answers";
    EXPECT_EQ(storedPref(), "");
    EXPECT_FALSE(prefsBytes().contains("second"));
    storeProxyPassword("");
}

// A store of an older version says nothing of where the password is: the keyring is asked, and
// what it does not give is unread where the proxy sends a password, and none where it sends none.
// A password the keyring gives is marked as kept there.
TEST_F(ProxyPasswordTest, AStoreOfAnOlderVersionTakesWhatTheKeyringGives)
{
    struct Case {
        const char* name;
        bool auth;
        bool locked;
        bool taken;
        const char* password;
    };
    const Case cases[] = {
        {"sent, locked", true, true, false, ""},
        {"not sent, locked", false, true, true, ""},
        {"sent, unlocked", true, false, true, kSecret},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeKeyring keyring;
        keyring.entries.insert(modTessaro::rbProgName + "/sProxyPass", kSecret);
        keyring.locked = c.locked;
        ASSERT_TRUE(anotherCopyRuns(modVaultmere::prefsPath, "DELETE FROM prefs WHERE Name IN ('bProxyPassKeyring', 'sProxyPass')"));
        ASSERT_TRUE(modVaultmere::savePrefsData("bProxyAuth", c.auth ? "True" : "False"));
        EXPECT_EQ(loadProxyPassword(), c.taken);
        EXPECT_EQ(proxyPasswordTaken(), c.taken);
        EXPECT_EQ(getProxyPassword(), c.password);
        EXPECT_EQ(modVaultmere::getPrefsData("bProxyPassKeyring", "<none>"), c.locked ? "<none>" : "True");
        EXPECT_EQ(keyring.held(), kSecret);
    }
}

// During a Kid Mode stay nothing asks the keyring: its prompt would open under Kid Mode's window.
TEST_F(ProxyPasswordTest, NothingAsksTheKeyringDuringAKidModeStay)
{
    FakeKeyring keyring;
    loadProxyPassword();
    ASSERT_TRUE(modVaultmere::savePrefsData("bProxyAuth", "True"));
    storeProxyPassword(kSecret);
    const int calls = keyring.calls;
    modKidBrowser::bKidsMode = true;
    EXPECT_FALSE(loadProxyPassword());
    EXPECT_FALSE(readProxySettings().passwordRead);
    modKidBrowser::bKidsMode = false;
    EXPECT_EQ(keyring.calls, calls);
    EXPECT_TRUE(loadProxyPassword());
    EXPECT_EQ(getProxyPassword(), kSecret);
    storeProxyPassword("");
}
