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
#include "foundation/PrefKeys.h"
#include "foundation/modTessaro.h"
#include "foundation/modUsefulFunctions.h"
#include "foundation/modVaultmere.h"

#include <QFile>
#include <QMap>

#include <algorithm>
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
// wait), or that is open and holds none, leaves it unread, never empty, and says which; the
// keyring keeps what it had, and gives it once it answers.
TEST_F(ProxyPasswordTest, AKeyringThatDoesNotGiveThePasswordLeavesItUnreadUntilItDoes)
{
    enum class Trouble { Locked, Silent, NoEntry };
    const struct {
        const char* name;
        Trouble trouble;
    } cases[] = {
        {"locked, the prompt cancelled", Trouble::Locked},
        {"no answer within the wait", Trouble::Silent},
        {"open, without the entry", Trouble::NoEntry},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeKeyring keyring;
        loadProxyPassword();
        for (const auto& [key, value] : {std::pair{"iProxy", "3"}, {"bProxyAuth", "True"}, {"sProxyUser", "dad"}})
            ASSERT_TRUE(modVaultmere::savePrefsData(QLatin1String(key), QLatin1String(value)));
        storeProxyPassword(kSecret);
        ASSERT_EQ(keyring.held(), kSecret);

        keyring.answering = c.trouble != Trouble::Silent;
        keyring.locked = c.trouble == Trouble::Locked;
        if (c.trouble == Trouble::NoEntry)
            keyring.entries.clear();
        EXPECT_FALSE(loadProxyPassword());
        EXPECT_FALSE(proxyPasswordTaken());
        EXPECT_EQ(getProxyPassword(), "");
        const ProxySettings p = readProxySettings();
        EXPECT_FALSE(p.passwordRead);
        EXPECT_EQ(p.keyringUnread, c.trouble != Trouble::NoEntry);
        EXPECT_EQ(p.keyringMissing, c.trouble == Trouble::NoEntry);
        EXPECT_TRUE(p.password.isEmpty());
        EXPECT_FALSE(readProxySettings(PasswordNeed::WhenSent).read) << "a fetch would send it";
        EXPECT_EQ(keyring.held(), c.trouble == Trouble::NoEntry ? "<none>" : kSecret);
        EXPECT_EQ(storedPref(), "");
        EXPECT_EQ(modVaultmere::getPrefsData("bProxyPassKeyring", "<none>"), "True");

        keyring.answering = true;
        keyring.locked = false;
        keyring.entries.insert(modTessaro::rbProgName + "/sProxyPass", kSecret);
        EXPECT_TRUE(readProxySettings(PasswordNeed::WhenSent).read);
        EXPECT_EQ(getProxyPassword(), kSecret);
        storeProxyPassword("");
    }
}

// A mark that says neither "True" nor "False" (written over by another program) tells neither
// where the password is nor that there is none: it is unread, and the keyring is not asked for
// it, until a password the parent stores marks it again.
TEST_F(ProxyPasswordTest, ADamagedMarkLeavesThePasswordUnread)
{
    FakeKeyring keyring;
    loadProxyPassword();
    ASSERT_TRUE(modVaultmere::savePrefsData("bProxyAuth", "True"));
    storeProxyPassword(kSecret);
    ASSERT_TRUE(modVaultmere::savePrefsData("bProxyPassKeyring", "#ff8800"));
    const int calls = keyring.calls;
    EXPECT_FALSE(loadProxyPassword());
    EXPECT_FALSE(readProxySettings().passwordRead);
    EXPECT_FALSE(readProxySettings().keyringUnread);
    EXPECT_EQ(keyring.calls, calls);

    ASSERT_TRUE(storeProxyPassword("typed again"));
    EXPECT_EQ(modVaultmere::getPrefsData("bProxyPassKeyring", "<none>"), "True");
    EXPECT_TRUE(loadProxyPassword());
    EXPECT_EQ(getProxyPassword(), "typed again");
    storeProxyPassword("");
}

// A password written into the keyring is taken back when the store then takes no write: the
// parent is told it was not saved, and the next load gives what was kept, not the new one.
TEST_F(ProxyPasswordTest, APasswordTheStoreDidNotTakeIsTakenBackFromTheKeyring)
{
    for (bool formerInKeyring : {true, false}) {
        SCOPED_TRACE(formerInKeyring ? "the keyring kept the former one" : "there was none");
        FakeKeyring keyring;
        loadProxyPassword();
        storeProxyPassword(formerInKeyring ? "former" : "");
        {
            HeldStore held(modVaultmere::prefsPath);
            ASSERT_TRUE(held.held());
            EXPECT_FALSE(storeProxyPassword(kSecret));
        }
        EXPECT_EQ(keyring.held(), formerInKeyring ? "former" : "<none>");
        EXPECT_TRUE(loadProxyPassword());
        EXPECT_EQ(getProxyPassword(), formerInKeyring ? "former" : "");
        storeProxyPassword("");
    }
}

// An entry whose value the keyring did not give (locked, its prompt cancelled) is never written
// over: a take-back could not put it back. The new password goes to the preferences, the parent
// meets no second prompt, and it moves into the keyring once the keyring gives what it holds.
TEST_F(ProxyPasswordTest, AnEntryTheKeyringDidNotGiveIsNeverWrittenOver)
{
    for (bool storeTakesIt : {false, true}) {
        SCOPED_TRACE(storeTakesIt ? "the store takes it" : "the store is held");
        FakeKeyring keyring;
        loadProxyPassword();
        ASSERT_TRUE(storeProxyPassword("former"));
        keyring.locked = true;
        // A prompt for the write, answered.
        int writePrompts = 0;
        keyring.beforeWrite = [&] {
            ++writePrompts;
            keyring.locked = false;
        };
        if (storeTakesIt) {
            EXPECT_TRUE(storeProxyPassword(kSecret));
        } else {
            HeldStore held(modVaultmere::prefsPath);
            ASSERT_TRUE(held.held());
            EXPECT_FALSE(storeProxyPassword(kSecret));
        }
        EXPECT_EQ(writePrompts, 0);
        EXPECT_EQ(keyring.held(), "former");

        keyring.beforeWrite = nullptr;
        keyring.locked = false;
        EXPECT_TRUE(loadProxyPassword());
        EXPECT_EQ(getProxyPassword(), storeTakesIt ? kSecret : "former");
        EXPECT_EQ(keyring.held(), storeTakesIt ? kSecret : "former");
        EXPECT_EQ(storedPref(), "");
        storeProxyPassword("");
    }
}

// The take-back puts the former password back only while the keyring still holds what this write
// put there: a newer one another copy wrote meanwhile stays.
TEST_F(ProxyPasswordTest, ATakeBackLeavesANewerPasswordAnotherCopyWrote)
{
    FakeKeyring keyring;
    loadProxyPassword();
    storeProxyPassword("former");
    int reads = 0;
    // The former value, the read-back, then the take-back's look: the other copy wrote before it.
    keyring.beforeRead = [&] {
        if (++reads == 3)
            keyring.entries.insert(modTessaro::rbProgName + "/sProxyPass", "newer");
    };
    {
        HeldStore held(modVaultmere::prefsPath);
        ASSERT_TRUE(held.held());
        EXPECT_FALSE(storeProxyPassword(kSecret));
    }
    EXPECT_EQ(keyring.held(), "newer");
    keyring.beforeRead = nullptr;
    storeProxyPassword("");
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
    EXPECT_EQ(keyring.held(), kSecret);
    keyring.locked = false;
    loadProxyPassword();
    EXPECT_EQ(getProxyPassword(), "") << "the cleared password came back";
    EXPECT_EQ(keyring.held(), "<none>") << "the cleared password stayed in the keyring";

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
// what a locked keyring does not give is unread where the proxy sends a password, and none where
// it sends none. An open keyring without the entry means none, as older versions took it. What
// the keyring said is marked.
TEST_F(ProxyPasswordTest, AStoreOfAnOlderVersionTakesWhatTheKeyringGives)
{
    struct Case {
        const char* name;
        bool auth;
        bool locked;
        bool entry;
        bool taken;
        const char* password;
        const char* mark;
    };
    const Case cases[] = {
        {"sent, locked", true, true, true, false, "", "<none>"},
        {"not sent, locked", false, true, true, true, "", "<none>"},
        {"sent, unlocked", true, false, true, true, kSecret, "True"},
        // Older versions removed the entry of an empty password.
        {"sent, unlocked, no entry", true, false, false, true, "", "False"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeKeyring keyring;
        if (c.entry)
            keyring.entries.insert(modTessaro::rbProgName + "/sProxyPass", kSecret);
        keyring.locked = c.locked;
        ASSERT_TRUE(anotherCopyRuns(modVaultmere::prefsPath, "DELETE FROM prefs WHERE Name IN ('bProxyPassKeyring', 'sProxyPass')"));
        ASSERT_TRUE(modVaultmere::savePrefsData("bProxyAuth", c.auth ? "True" : "False"));
        EXPECT_EQ(loadProxyPassword(), c.taken);
        EXPECT_EQ(proxyPasswordTaken(), c.taken);
        EXPECT_EQ(getProxyPassword(), c.password);
        EXPECT_EQ(modVaultmere::getPrefsData("bProxyPassKeyring", "<none>"), c.mark);
        EXPECT_EQ(keyring.held(), c.entry ? kSecret : "<none>");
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

// The parent cancelled the locked keyring's prompt while typing a new password: that answer holds
// for the typing, so the keys that follow ask nothing, and the entry is left as it was. Once the
// keyring gives its entry without a prompt, the next need moves the password there (or removes the
// entry of a password cleared meanwhile), so that it ends in one place.
TEST_F(ProxyPasswordTest, ACancelledPromptHoldsForTheTypingAndTheKeyringCatchesUpWithoutOne)
{
    for (bool cleared : {false, true}) {
        SCOPED_TRACE(cleared ? "the password cleared at the end" : "a new password");
        FakeKeyring keyring;
        loadProxyPassword();
        ASSERT_TRUE(storeProxyPassword("former"));
        keyring.locked = true;
        const int before = keyring.calls;
        for (const char* typed : {"K", "Kx", "Kx7"})
            EXPECT_TRUE(storeProxyPassword(QString::fromLatin1(typed)));
        if (cleared)
            EXPECT_TRUE(storeProxyPassword(""));
        const QString kept = cleared ? "" : "Kx7";
        EXPECT_EQ(keyring.calls - before, 1) << "one prompt, for the first key";
        EXPECT_EQ(storedPref(), kept);
        EXPECT_EQ(modVaultmere::getPrefsData("bProxyPassKeyring", "<none>"), "False");
        EXPECT_EQ(keyring.held(), "former");

        // Still locked: the next need asks nothing that would prompt.
        EXPECT_TRUE(takeProxyPassword());
        EXPECT_EQ(keyring.calls - before, 1);
        EXPECT_EQ(getProxyPassword(), kept);

        keyring.locked = false;
        EXPECT_TRUE(takeProxyPassword());
        EXPECT_EQ(getProxyPassword(), kept);
        EXPECT_EQ(keyring.held(), cleared ? "<none>" : "Kx7");
        EXPECT_EQ(storedPref(), "");
        EXPECT_EQ(modVaultmere::getPrefsData("bProxyPassKeyring", "<none>"), cleared ? "False" : "True");
        EXPECT_FALSE(prefsBytes().contains("Kx7"));

        // Caught up: the keyring is asked as before.
        const int after = keyring.calls;
        EXPECT_TRUE(takeProxyPassword());
        EXPECT_EQ(keyring.calls, after);
        storeProxyPassword("");
    }
}

// A keyring that stops answering after the parent cancelled its prompt costs one wait, not one a
// key: the stores that follow go straight to the preferences.
TEST_F(ProxyPasswordTest, AKeyringThatStopsAnsweringAfterACancelledPromptIsAskedOnce)
{
    for (bool load : {false, true}) {
        SCOPED_TRACE(load ? "the next need loads" : "the next need catches up");
        FakeKeyring keyring;
        loadProxyPassword();
        ASSERT_TRUE(storeProxyPassword("former"));
        keyring.locked = true;
        ASSERT_TRUE(storeProxyPassword("K"));
        keyring.answering = false;
        const int asks = keyring.entryAsks;
        const int calls = keyring.calls;
        for (const char* typed : {"Kx", "Kx7", "Kx7L"})
            EXPECT_TRUE(storeProxyPassword(QString::fromLatin1(typed)));
        EXPECT_EQ(keyring.entryAsks - asks, 1);
        EXPECT_EQ(keyring.calls, calls);
        EXPECT_EQ(storedPref(), "Kx7L");
        // No answer in the wait was "not now", not "no keyring": once it answers, open, the next
        // need moves the password there.
        keyring.answering = true;
        keyring.locked = false;
        if (load)
            proxyPasswordRefused();
        EXPECT_TRUE(takeProxyPassword());
        EXPECT_EQ(keyring.held(), "Kx7L");
        EXPECT_EQ(storedPref(), "");
        EXPECT_EQ(modVaultmere::getPrefsData("bProxyPassKeyring", "<none>"), "True");
        storeProxyPassword("");
    }
}

// A store asked for while another waits on the keyring never runs inside it, and each caller is
// told the outcome for its own text: the one asked for meanwhile is refused and changes nothing.
TEST_F(ProxyPasswordTest, AStoreAskedForDuringAStoreIsToldItsOwnOutcome)
{
    for (bool storeTakesIt : {true, false}) {
        SCOPED_TRACE(storeTakesIt ? "the store takes the running one" : "the store is held");
        FakeKeyring keyring;
        loadProxyPassword();
        ASSERT_TRUE(storeProxyPassword("former"));
        std::optional<bool> inner;
        bool asked = false;
        int depth = 0;
        int deepest = 0;
        keyring.beforeRead = [&] {
            ++depth;
            deepest = std::max(deepest, depth);
            if (!asked) {
                asked = true;
                inner = storeProxyPassword("inner");
            }
            --depth;
        };
        std::optional<HeldStore> held;
        if (!storeTakesIt) {
            held.emplace(modVaultmere::prefsPath);
            ASSERT_TRUE(held->held());
        }
        EXPECT_EQ(storeProxyPassword("outer"), storeTakesIt);
        held.reset();
        keyring.beforeRead = nullptr;
        ASSERT_TRUE(inner.has_value());
        EXPECT_FALSE(*inner) << "told stored before its text was";
        EXPECT_EQ(deepest, 1) << "a store ran inside another";
        EXPECT_EQ(keyring.held(), storeTakesIt ? "outer" : "former");
        EXPECT_TRUE(loadProxyPassword());
        EXPECT_EQ(getProxyPassword(), storeTakesIt ? "outer" : "former");
        storeProxyPassword("");
    }
}

// A password waiting in the preferences moves into the keyring at a load, or at the catch-up once
// the keyring gives its entry again; when another copy stores a newer password meanwhile, the move
// does not take, and the keyring is put back to what it held then: the newer password, which
// memory then takes too.
TEST_F(ProxyPasswordTest, AMoveAnotherCopyOvertookPutsBackTheNewerPassword)
{
    for (bool catchUp : {false, true}) {
        SCOPED_TRACE(catchUp ? "at the catch-up after a cancelled prompt" : "at a load");
        FakeKeyring keyring;
        loadProxyPassword();
        ASSERT_TRUE(storeProxyPassword("former"));
        if (catchUp) {
            keyring.locked = true;
            ASSERT_TRUE(storeProxyPassword("older"));
            keyring.locked = false;
        } else {
            ASSERT_TRUE(modVaultmere::savePrefsValues({{prefKeys::sProxyPass, "older"}, {prefKeys::bProxyPassKeyring, "False"}}));
        }
        ASSERT_EQ(storedPref(), "older");
        ASSERT_EQ(keyring.held(), "former");
        // The other copy's store lands as the move begins: into the keyring, then the preferences.
        bool overtaken = false;
        keyring.beforeRead = [&] {
            if (overtaken)
                return;
            overtaken = true;
            keyring.entries.insert(modTessaro::rbProgName + "/sProxyPass", "newer");
            ASSERT_TRUE(anotherCopyRuns(modVaultmere::prefsPath,
                                        "UPDATE prefs SET Value='' WHERE Name='sProxyPass';"
                                        "UPDATE prefs SET Value='True' WHERE Name='bProxyPassKeyring'"));
        };
        EXPECT_TRUE(catchUp ? takeProxyPassword() : loadProxyPassword());
        keyring.beforeRead = nullptr;
        ASSERT_TRUE(overtaken);
        EXPECT_EQ(keyring.held(), "newer");
        EXPECT_EQ(getProxyPassword(), "newer");
        EXPECT_EQ(storedPref(), "");
        EXPECT_EQ(modVaultmere::getPrefsData("bProxyPassKeyring", "<none>"), "True");
        storeProxyPassword("");
    }
}

// A password cleared while the locked keyring keeps its entry leaves it there, and the store says
// so. The first need once the keyring gives the entry without a prompt removes it, or finds it
// gone (removed in a keyring manager meanwhile); a password typed since replaces it. From then on
// a need asks the keyring nothing.
TEST_F(ProxyPasswordTest, AnEntryAClearedPasswordLeftGoesAtTheNextNeedAndThenNothingIsAsked)
{
    struct Case {
        const char* name;
        bool lockedAtClear;
        bool promptCancelled; // while typing, before the clear
        bool removedElsewhere;
        const char* typedLocked = nullptr; // after the clear, its prompt cancelled
        const char* typedUnlocked = nullptr;
    };
    const Case cases[] = {
        {"cleared with the keyring open", false, false, false},
        {"cleared with it locked, then unlocked", true, false, false},
        {"cleared with it locked, the entry then removed elsewhere", true, false, true},
        {"cleared after a cancelled prompt, then unlocked", true, true, false},
        {"cleared after a cancelled prompt, the entry then removed elsewhere", true, true, true},
        {"cleared with it locked, a password typed before the unlock", true, false, false, "Kx7"},
        {"cleared with it locked, a password typed after the unlock", true, false, false, nullptr, "Kx7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeKeyring keyring;
        loadProxyPassword();
        ASSERT_TRUE(storeProxyPassword(kSecret));
        keyring.locked = c.lockedAtClear;
        if (c.promptCancelled)
            ASSERT_TRUE(storeProxyPassword("Kx"));
        EXPECT_TRUE(storeProxyPassword(""));
        EXPECT_EQ(keyring.held(), c.lockedAtClear ? kSecret : "<none>");
        if (c.typedLocked)
            ASSERT_TRUE(storeProxyPassword(c.typedLocked));
        if (c.removedElsewhere)
            keyring.entries.clear();
        keyring.locked = false;
        if (c.typedUnlocked)
            ASSERT_TRUE(storeProxyPassword(c.typedUnlocked));
        const QString typed = c.typedLocked ? c.typedLocked : c.typedUnlocked ? c.typedUnlocked : "";
        const int asksBefore = keyring.entryAsks;
        EXPECT_TRUE(takeProxyPassword());
        if (c.typedUnlocked)
            EXPECT_EQ(keyring.entryAsks, asksBefore) << "the typed password replaced the entry: nothing was left";
        EXPECT_EQ(keyring.held(), typed.isEmpty() ? "<none>" : typed);
        EXPECT_EQ(getProxyPassword(), typed);
        EXPECT_EQ(storedPref(), "");
        EXPECT_EQ(modVaultmere::getPrefsData("bProxyPassLeftInKeyring", "<none>"), "");

        const int asks = keyring.entryAsks;
        const int calls = keyring.calls;
        EXPECT_TRUE(takeProxyPassword());
        EXPECT_TRUE(loadProxyPassword());
        EXPECT_EQ(keyring.entryAsks, asks);
        EXPECT_EQ(keyring.calls - calls, typed.isEmpty() ? 0 : 1) << "a load reads the keyring, and only that";
        storeProxyPassword("");
    }
}

// While this copy keeps its password in the preferences (the keyring's prompt cancelled), another
// copy stores a newer one, into the keyring or into the preferences. Once the keyring gives its
// entry, the next need takes the newer one, before anything is sent.
TEST_F(ProxyPasswordTest, ACopyThatLearnsAnotherStoredAPasswordTakesTheNewerOne)
{
    for (bool intoKeyring : {true, false}) {
        SCOPED_TRACE(intoKeyring ? "into the keyring" : "into the preferences");
        FakeKeyring keyring;
        loadProxyPassword();
        ASSERT_TRUE(storeProxyPassword("former"));
        keyring.locked = true;
        ASSERT_TRUE(storeProxyPassword("Kx"));
        if (intoKeyring) {
            keyring.entries.insert(modTessaro::rbProgName + "/sProxyPass", "newer");
            ASSERT_TRUE(anotherCopyRuns(modVaultmere::prefsPath,
                                        "UPDATE prefs SET Value='' WHERE Name='sProxyPass';"
                                        "UPDATE prefs SET Value='True' WHERE Name='bProxyPassKeyring'"));
        } else {
            ASSERT_TRUE(anotherCopyRuns(modVaultmere::prefsPath, "UPDATE prefs SET Value='newer' WHERE Name='sProxyPass'"));
        }
        keyring.locked = false;
        EXPECT_TRUE(takeProxyPassword());
        EXPECT_EQ(getProxyPassword(), "newer");
        EXPECT_EQ(keyring.held(), "newer");
        EXPECT_EQ(storedPref(), "");
        storeProxyPassword("");
    }
}

// A store that keeps the password in the keyring has nothing left there: a mark of a left entry
// beside it (an older version stored the password since) sends no need looking for one.
TEST_F(ProxyPasswordTest, ALeftEntryMarkBesideAPasswordInTheKeyringIsNoCauseToAsk)
{
    FakeKeyring keyring;
    loadProxyPassword();
    ASSERT_TRUE(storeProxyPassword(kSecret));
    ASSERT_TRUE(modVaultmere::savePrefsData("bProxyPassLeftInKeyring", "True"));
    EXPECT_TRUE(loadProxyPassword());
    const int asks = keyring.entryAsks;
    const int calls = keyring.calls;
    EXPECT_TRUE(takeProxyPassword());
    EXPECT_TRUE(takeProxyPassword());
    EXPECT_EQ(keyring.entryAsks, asks);
    EXPECT_EQ(keyring.calls, calls);
    EXPECT_EQ(getProxyPassword(), kSecret);
    storeProxyPassword("");
}
