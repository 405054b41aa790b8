// The store beside other copies of the program: a per-user change goes to the user its caller
// names or nowhere, one action waits a bounded time in all, and the wait is set only on the
// SQLite library the store links.
#include "store_Fixture.h"
#include "support/StoreTrouble.h"
#include "support/TempDataHome.h"

#include "foundation/PrefKeys.h"
#include "foundation/modTessaro.h"
#include "foundation/modVaultmere.h"

#include <QElapsedTimer>

#include <iostream>

using namespace modVaultmere;

namespace {

// Generous against a loaded machine, far below what a store kept busy cost before: 5 s a call.
constexpr qint64 kActionBoundMs = 4000;

class StoreCopies : public NewStore {
protected:
    void TearDown() override
    {
        useDriverBusyTimeout = false;
        NewStore::TearDown();
    }
    static QString pref(const QString& key) { return getPrefsData(key, QStringLiteral("<none>")); }

    // Reads as an action of the window's thread makes them, against a store kept busy: how long
    // they took in all, and whether every one failed.
    static qint64 readsOfOneAction(int reads, bool& allFailed)
    {
        allFailed = true;
        return asOneEvent([&] {
            for (int i = 0; i < reads; ++i)
                allFailed = !readPrefsData(QStringLiteral("currUser"), QStringLiteral("Default")) && allFailed;
        });
    }
};

TEST_F(StoreCopies, APerUserChangeIsStoredOnlyWhileItsUserIsCurrent)
{
    // No user stored and no list of users: the built-in user is current.
    EXPECT_EQ(saveUserPrefsData(QStringLiteral("Default"), prefKeys::chkKiosk, QStringLiteral("False")), UserWrite::Stored);
    EXPECT_EQ(pref(QStringLiteral("DefaultchkKiosk")), QStringLiteral("False"));
    EXPECT_EQ(saveUserPrefsData(QStringLiteral("Anna"), prefKeys::chkKiosk, QStringLiteral("False")), UserWrite::OtherUser);

    ASSERT_TRUE(savePrefsData(QStringLiteral("Users"), QStringLiteral("Anna|Ben|")));
    ASSERT_TRUE(savePrefsData(QStringLiteral("currUser"), QStringLiteral("Anna")));
    ASSERT_TRUE(anotherCopyRuns(prefsPath, QStringLiteral("UPDATE prefs SET Value='Ben' WHERE Name='currUser'")));

    EXPECT_EQ(saveUserPrefsData(QStringLiteral("Anna"), prefKeys::chkPassword, QStringLiteral("True")), UserWrite::OtherUser);
    EXPECT_EQ(saveUserPrefsData(QStringLiteral("Anna"), {{prefKeys::r, QStringLiteral("1")}, {prefKeys::g, QStringLiteral("2")}}),
              UserWrite::OtherUser);
    const UserUpdate update = updateUserPrefsData(QStringLiteral("Anna"), prefKeys::SiteList, QStringLiteral("x"),
                                                  [](const QString& s) { return s + u'y'; });
    EXPECT_EQ(update.result, UserWrite::OtherUser);
    EXPECT_TRUE(update.stored.isNull());
    // Letter case makes another user: its keys are others.
    EXPECT_EQ(saveUserPrefsData(QStringLiteral("ben"), prefKeys::chkPassword, QStringLiteral("True")), UserWrite::OtherUser);
    for (const char* key : {"AnnachkPassword", "BenchkPassword", "benchkPassword", "Annar", "Annag", "AnnaSiteList", "BenSiteList"})
        EXPECT_EQ(pref(QLatin1String(key)), QStringLiteral("<none>")) << key;

    EXPECT_EQ(saveUserPrefsData(QStringLiteral("Ben"), prefKeys::chkPassword, QStringLiteral("True")), UserWrite::Stored);
    EXPECT_EQ(updateUserPrefsData(QStringLiteral("Ben"), prefKeys::SiteList, QStringLiteral("x"),
                                  [](const QString& s) { return s + u'y'; })
                  .stored,
              QStringLiteral("xy"));
    EXPECT_EQ(pref(QStringLiteral("BenchkPassword")), QStringLiteral("True"));
    EXPECT_EQ(pref(QStringLiteral("BenSiteList")), QStringLiteral("xy"));

    // A current user the list does not hold (deleted while current) is still the current one.
    ASSERT_TRUE(savePrefsData(QStringLiteral("Users"), QStringLiteral("Anna|")));
    EXPECT_EQ(saveUserPrefsData(QStringLiteral("Ben"), prefKeys::chkKiosk, QStringLiteral("True")), UserWrite::Stored);

    HeldStore other(prefsPath);
    ASSERT_TRUE(other.held());
    EXPECT_EQ(saveUserPrefsData(QStringLiteral("Ben"), prefKeys::chkKiosk, QStringLiteral("False")), UserWrite::NotStored);
    other.release();
    EXPECT_EQ(pref(QStringLiteral("BenchkKiosk")), QStringLiteral("True"));
}

// Another program holds the store and keeps touching its file: however many reads one action
// makes, it waits about the action's budget in all; the next action waits again.
TEST_F(StoreCopies, OneActionWaitsABoundedTimeInAllOnAStoreKeptBusy)
{
    ASSERT_TRUE(savePrefsData(QStringLiteral("currUser"), QStringLiteral("Anna")));
    {
        ChangingHold busy(prefsPath);
        ASSERT_TRUE(busy.held());
        for (int action = 0; action < 2; ++action) {
            bool allFailed = false;
            const qint64 ms = readsOfOneAction(4, allFailed);
            std::cout << "four reads of one action against a store kept busy: " << ms << " ms\n";
            EXPECT_TRUE(allFailed);
            EXPECT_LT(ms, kActionBoundMs);
            // Each action waits anew (just after a wait ran out, reads wait shorter, not never).
            EXPECT_GE(ms, 80) << "the action gave up without waiting";
        }
        // A thread without an event loop groups its calls as one action the same way.
        QElapsedTimer t;
        t.start();
        {
            ActionWait one;
            for (int i = 0; i < 4; ++i)
                EXPECT_FALSE(savePrefsData(QStringLiteral("x"), QString::number(i)));
        }
        EXPECT_LT(t.elapsed(), kActionBoundMs);
    }
    bool allFailed = true;
    readsOfOneAction(1, allFailed);
    EXPECT_FALSE(allFailed);
    EXPECT_EQ(pref(QStringLiteral("x")), QStringLiteral("<none>"));
}

// On this system the Qt driver runs on the SQLite library the store links: the store sets its
// own wait. Made to use the driver's timeout instead, a held store still fails, and soon.
TEST_F(StoreCopies, TheWaitIsSetOnTheLinkedLibraryAndTheDriversTimeoutFailsClosedAndBounded)
{
    EXPECT_TRUE(driverSharesLinkedSqlite());

    useDriverBusyTimeout = true;
    ASSERT_TRUE(savePrefsData(QStringLiteral("DefaultchkPassword"), QStringLiteral("True")));
    EXPECT_EQ(readUserPrefsData(prefKeys::chkPassword, QStringLiteral("False")), QStringLiteral("True"));
    {
        HeldStore other(prefsPath);
        ASSERT_TRUE(other.held());
        QElapsedTimer t;
        t.start();
        EXPECT_EQ(readUserPrefsData(prefKeys::chkPassword, QStringLiteral("False")), std::nullopt);
        EXPECT_EQ(saveUserPrefsData(QStringLiteral("Default"), prefKeys::chkPassword, QStringLiteral("False")),
                  UserWrite::NotStored);
        EXPECT_LT(t.elapsed(), kActionBoundMs);
    }
    {
        ChangingHold busy(prefsPath);
        ASSERT_TRUE(busy.held());
        bool allFailed = false;
        const qint64 ms = readsOfOneAction(4, allFailed);
        std::cout << "four reads of one action, driver's timeout, store kept busy: " << ms << " ms\n";
        EXPECT_TRUE(allFailed);
        EXPECT_LT(ms, kActionBoundMs);
    }
    EXPECT_EQ(pref(QStringLiteral("DefaultchkPassword")), QStringLiteral("True"));
    EXPECT_EQ(saveUserPrefsData(QStringLiteral("Default"), prefKeys::chkPassword, QStringLiteral("False")), UserWrite::Stored);
    EXPECT_EQ(pref(QStringLiteral("DefaultchkPassword")), QStringLiteral("False"));
}

} // namespace
