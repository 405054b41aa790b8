// The preference store held by another program: a failed read is told apart from an absent
// value, and one read transaction sees one state of the store.
#include "store_Fixture.h"
#include "support/StoreTrouble.h"
#include "support/TempDataHome.h"

#include "foundation/PrefKeys.h"
#include "foundation/modTessaro.h"
#include "foundation/modVaultmere.h"

#include <QSqlDatabase>
#include <QSqlQuery>

using namespace modVaultmere;

namespace {

// StoreHeld adds to NewStore a probe that asks whether a second connection can commit a write.
// NewStore has already set the prefs path and created the database before each test.
class StoreHeld : public NewStore {
protected:

    // Can another connection write and commit now, without waiting?
    static bool anotherWriterCommits(const QString& path)
    {
        // done stays false unless all three statements succeed, so any failure answers "no".
        bool done = false;
        {
            // The inner scope destroys the database and query handles before removeDatabase runs.
            // Removing a connection that is still referenced makes Qt complain.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
            db.setDatabaseName(path);
            // A busy timeout of zero makes a held lock fail at once instead of waiting, so the
            // answer reflects the lock at this moment.
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            // BEGIN IMMEDIATE takes the write lock up front. The update sets currUser to
            // 'changed', which the snapshot test reads back to prove the commit landed. The &&
            // chain stops at the first failing statement.
            done = q.exec(QStringLiteral("BEGIN IMMEDIATE"))
                && q.exec(QStringLiteral("update prefs set Value='changed' where Name='currUser'"))
                && q.exec(QStringLiteral("COMMIT"));
            // A partly begun transaction is rolled back so the connection closes holding nothing.
            if (!done)
                q.exec(QStringLiteral("ROLLBACK"));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("writer"));
        return done;
    }
};

TEST_F(StoreHeld, AHeldStoreIsAFailedReadAndAFailedSaveNeverTheDefault)
{
    // Before any hold, one name is stored and one is absent, so both kinds can be compared with
    // their answers during the hold.
    ASSERT_TRUE(savePrefsData(QStringLiteral("DefaultchkPassword"), QStringLiteral("True")));
    // Absent is told apart from stored.
    EXPECT_EQ(readPrefsData(QStringLiteral("DefaultchkTimeout"), QStringLiteral("False")), QStringLiteral("False"));

    // While the store is held, the stored name and the absent one both read as std::nullopt rather
    // than a value or the default, and the save answers false.
    HeldStore other(prefsPath);
    ASSERT_TRUE(other.held());
    EXPECT_EQ(readPrefsData(QStringLiteral("DefaultchkPassword"), QStringLiteral("False")), std::nullopt);
    EXPECT_EQ(readPrefsData(QStringLiteral("DefaultchkTimeout"), QStringLiteral("False")), std::nullopt);
    EXPECT_FALSE(savePrefsData(QStringLiteral("DefaultchkPassword"), QStringLiteral("False")));
    {
        // A snapshot taken during the hold also yields nullopt, not "Default", and reports
        // failed().
        PrefsSnapshot read;
        EXPECT_EQ(read.value(QStringLiteral("currUser"), QStringLiteral("Default")), std::nullopt);
        EXPECT_TRUE(read.failed());
    }

    // After release the earlier "True" is still there and saving works again.
    other.release();
    EXPECT_EQ(readPrefsData(QStringLiteral("DefaultchkPassword"), QStringLiteral("False")), QStringLiteral("True"));
    EXPECT_TRUE(savePrefsData(QStringLiteral("DefaultchkTimeout"), QStringLiteral("True")));
}

TEST_F(StoreHeld, ASnapshotReadsOneStateNoWriterChangesItMeanwhile)
{
    // The per-user key is the user name followed by "SiteList", so Anna's list is stored under
    // "AnnaSiteList".
    ASSERT_TRUE(savePrefsData(QStringLiteral("currUser"), QStringLiteral("Anna")));
    ASSERT_TRUE(savePrefsData(QStringLiteral("AnnaSiteList"), QStringLiteral("A")));
    {
        PrefsSnapshot read;
        const auto user = read.value(QStringLiteral("currUser"), QStringLiteral("Default"));
        ASSERT_EQ(user, QStringLiteral("Anna"));
        // While the snapshot is open, a zero-wait writer cannot commit, so the next read sees the
        // same state as the first one.
        EXPECT_FALSE(anotherWriterCommits(prefsPath));
        // The key is built from the snapshot's own read of the user: "Anna" + "SiteList" gives
        // "AnnaSiteList", which holds "A".
        EXPECT_EQ(read.value(*user + QStringLiteral("SiteList"), QString()), QStringLiteral("A"));
        // An absent name in a healthy snapshot gives the default "d", and failed() stays false.
        EXPECT_EQ(read.value(QStringLiteral("none"), QStringLiteral("d")), QStringLiteral("d"));
        EXPECT_FALSE(read.failed());
    }
    // Once the snapshot's scope has ended the writer commits, and currUser reads 'changed'.
    EXPECT_TRUE(anotherWriterCommits(prefsPath));
    EXPECT_EQ(getPrefsData(QStringLiteral("currUser"), QString()), QStringLiteral("changed"));
}

// A per-user value is read for the user the same transaction reads, and stored for the user
// named while the same transaction finds it current: a user the store cannot give is never taken
// for "Default".
TEST_F(StoreHeld, PerUserCallsNeverTakeAnUnreadUserForTheDefaultOne)
{
    // Nothing stored: the built-in user.
    EXPECT_EQ(readCurrentUser(), QStringLiteral("Default"));
    // With no currUser row, a save for "Default" writes the row "DefaultchkPassword", as the next
    // line checks.
    ASSERT_EQ(saveUserPrefsData(QStringLiteral("Default"), prefKeys::chkPassword, QStringLiteral("False")), UserWrite::Stored);
    EXPECT_EQ(getPrefsData(QStringLiteral("DefaultchkPassword"), QString()), QStringLiteral("False"));

    ASSERT_TRUE(savePrefsData(QStringLiteral("currUser"), QStringLiteral("Anna")));
    // currUser is set to Anna first, so this two-key save finds Anna current and stores both keys.
    ASSERT_EQ(saveUserPrefsData(QStringLiteral("Anna"),
                                {{prefKeys::chkPassword, QStringLiteral("False")}, {prefKeys::txtTimeout, QStringLiteral("20")}}),
              UserWrite::Stored);
    // The current user is Anna. AnnatxtTimeout holds "20", and AnnachkKiosk is absent, so its
    // default "True" comes back.
    EXPECT_EQ(readUserPrefsData(prefKeys::txtTimeout, QStringLiteral("30")), QStringLiteral("20"));
    EXPECT_EQ(readUserPrefsData(prefKeys::chkKiosk, QStringLiteral("True")), QStringLiteral("True"));
    {
        // During this hold every per-user call reports that nothing could be read. There is no
        // user, values are nullopt, saves are NotStored, and the update's stored text is null.
        HeldStore other(prefsPath);
        ASSERT_TRUE(other.held());
        EXPECT_EQ(readCurrentUser(), std::nullopt);
        EXPECT_EQ(readUserPrefsData(prefKeys::chkPassword, QStringLiteral("False")), std::nullopt);
        EXPECT_EQ(saveUserPrefsData(QStringLiteral("Anna"), prefKeys::chkPassword, QStringLiteral("True")), UserWrite::NotStored);
        const UserUpdate update = updateUserPrefsData(QStringLiteral("Anna"), prefKeys::SiteList, QStringLiteral("x"),
                                                      [](const QString& s) { return s + "y"; });
        EXPECT_EQ(update.result, UserWrite::NotStored);
        EXPECT_TRUE(update.stored.isNull());
        PrefsSnapshot read;
        EXPECT_EQ(read.user(), std::nullopt);
        EXPECT_EQ(read.userValue(prefKeys::txtTimeout, QStringLiteral("30")), std::nullopt);
    }
    // Just after that long wait, a brief hold: the save waits for it or fails, for Anna alone.
    bool saved = false;
    {
        // The save may wait out this hold or fail. saved records which, and the expected
        // AnnachkPassword is "True" or the earlier "False" accordingly.
        BriefHold hold(prefsPath, 300);
        ASSERT_TRUE(hold.held());
        saved = saveUserPrefsData(QStringLiteral("Anna"), prefKeys::chkPassword, QStringLiteral("True")) == UserWrite::Stored;
    }
    EXPECT_EQ(getPrefsData(QStringLiteral("AnnachkPassword"), QString()), saved ? "True" : "False");
    // Either way, Default's row is unchanged. AnnaSiteList is still absent, so the update tried
    // during the long hold stored nothing.
    EXPECT_EQ(getPrefsData(QStringLiteral("DefaultchkPassword"), QString()), QStringLiteral("False"));
    EXPECT_EQ(getPrefsData(QStringLiteral("AnnaSiteList"), QStringLiteral("<none>")), QStringLiteral("<none>"));
    // With the store free, the update starts from the default "x" and the callback appends "y".
    // The result "xy" is both returned and stored.
    EXPECT_EQ(updateUserPrefsData(QStringLiteral("Anna"), prefKeys::SiteList, QStringLiteral("x"),
                                  [](const QString& s) { return s + "y"; })
                  .stored,
              QStringLiteral("xy"));
    EXPECT_EQ(getPrefsData(QStringLiteral("AnnaSiteList"), QString()), QStringLiteral("xy"));
}

} // namespace
