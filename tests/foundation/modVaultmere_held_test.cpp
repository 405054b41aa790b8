// The preference store held by another program: a failed read is told apart from an absent
// value, and one read transaction sees one state of the store.
#include "support/StoreTrouble.h"
#include "support/TempDataHome.h"

#include "foundation/modTessaro.h"
#include "foundation/modVaultmere.h"

#include <QSqlDatabase>
#include <QSqlQuery>

using namespace modVaultmere;

namespace {

class StoreHeld : public TempDataHome {
protected:
    void SetUp() override
    {
        TempDataHome::SetUp();
        modDoTessaro::doTessaro();
        setPrefsPath();
        createDatabase();
    }
    void TearDown() override
    {
        prefsPath.clear();
        TempDataHome::TearDown();
    }

    // Can another connection write and commit now, without waiting?
    static bool anotherWriterCommits(const QString& path)
    {
        bool done = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
            db.setDatabaseName(path);
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            done = q.exec(QStringLiteral("BEGIN IMMEDIATE"))
                && q.exec(QStringLiteral("update prefs set Value='changed' where Name='currUser'"))
                && q.exec(QStringLiteral("COMMIT"));
            if (!done)
                q.exec(QStringLiteral("ROLLBACK"));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("writer"));
        return done;
    }
};

TEST_F(StoreHeld, AHeldStoreIsAFailedReadAndAFailedSaveNeverTheDefault)
{
    ASSERT_TRUE(savePrefsData(QStringLiteral("DefaultchkPassword"), QStringLiteral("True")));
    // Absent is told apart from stored.
    EXPECT_EQ(readPrefsData(QStringLiteral("DefaultchkTimeout"), QStringLiteral("False")), QStringLiteral("False"));

    HeldStore other(prefsPath);
    ASSERT_TRUE(other.held());
    EXPECT_EQ(readPrefsData(QStringLiteral("DefaultchkPassword"), QStringLiteral("False")), std::nullopt);
    EXPECT_EQ(readPrefsData(QStringLiteral("DefaultchkTimeout"), QStringLiteral("False")), std::nullopt);
    EXPECT_FALSE(savePrefsData(QStringLiteral("DefaultchkPassword"), QStringLiteral("False")));
    {
        PrefsSnapshot read;
        EXPECT_EQ(read.value(QStringLiteral("currUser"), QStringLiteral("Default")), std::nullopt);
        EXPECT_TRUE(read.failed());
    }

    other.release();
    EXPECT_EQ(readPrefsData(QStringLiteral("DefaultchkPassword"), QStringLiteral("False")), QStringLiteral("True"));
    EXPECT_TRUE(savePrefsData(QStringLiteral("DefaultchkTimeout"), QStringLiteral("True")));
}

TEST_F(StoreHeld, ASnapshotReadsOneStateNoWriterChangesItMeanwhile)
{
    ASSERT_TRUE(savePrefsData(QStringLiteral("currUser"), QStringLiteral("Anna")));
    ASSERT_TRUE(savePrefsData(QStringLiteral("AnnaSiteList"), QStringLiteral("A")));
    {
        PrefsSnapshot read;
        const auto user = read.value(QStringLiteral("currUser"), QStringLiteral("Default"));
        ASSERT_EQ(user, QStringLiteral("Anna"));
        EXPECT_FALSE(anotherWriterCommits(prefsPath));
        EXPECT_EQ(read.value(*user + QStringLiteral("SiteList"), QString()), QStringLiteral("A"));
        EXPECT_EQ(read.value(QStringLiteral("none"), QStringLiteral("d")), QStringLiteral("d"));
        EXPECT_FALSE(read.failed());
    }
    EXPECT_TRUE(anotherWriterCommits(prefsPath));
    EXPECT_EQ(getPrefsData(QStringLiteral("currUser"), QString()), QStringLiteral("changed"));
}

} // namespace
