// The preference store against a real SQLite file in a temporary data folder.
#include "support/SeamRecorder.h"
#include "support/TempDataHome.h"

#include "localization/modLanguages.h"
#include "foundation/modTessaro.h"
#include "foundation/modVaultmere.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <vector>
#include <unistd.h>

using namespace modVaultmere;

namespace {

// Each PrefsStore test gets a temporary data home and runs doTessaro, then sets prefsPath without
// making the file. Tests that need the table call createDatabase themselves.
class PrefsStore : public TempDataHome {
protected:
    void SetUp() override
    {
        TempDataHome::SetUp();
        modDoTessaro::doTessaro();
        setPrefsPath();
    }
    void TearDown() override
    {
        // Clearing prefsPath leaves later store calls with no path, which give defaults and drop
        // saves.
        prefsPath.clear();
        TempDataHome::TearDown();
    }

    // Rows of the table, read behind the store's back.
    QList<QPair<QString, QString>> rows(const QString& name)
    {
        // rows reads through its own "peek" connection, independent of the store's code. rowid
        // order makes the first entry the first inserted row.
        QList<QPair<QString, QString>> out;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
            db.setDatabaseName(prefsPath);
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            q.prepare(QStringLiteral("select Name, Value from prefs where Name=? order by rowid"));
            q.addBindValue(name);
            EXPECT_TRUE(q.exec());
            while (q.next())
                out.append({q.value(0).toString(), q.value(1).toString()});
        }
        // removeDatabase runs after the scope has destroyed the connection's handles.
        QSqlDatabase::removeDatabase(QStringLiteral("peek"));
        return out;
    }
};

TEST_F(PrefsStore, PathIsPrefsRsdInTheDataFolderWhichIsCreated)
{
    // setPrefsPath creates the data folder, but not the file.
    EXPECT_EQ(prefsPath, dataFolder() + "/prefs.rsd");
    EXPECT_TRUE(QFileInfo(dataFolder()).isDir());
    EXPECT_FALSE(QFile::exists(prefsPath)); // only createDatabase makes the file
}

TEST_F(PrefsStore, CreatedFileIsOwnerOnlyWithTheTable)
{
    // SeamRecorder collects the messages shown; an empty list means creation showed none.
    SeamRecorder rec;
    createDatabase();
    EXPECT_TRUE(rec.messages.isEmpty());
    ASSERT_TRUE(QFile::exists(prefsPath));
    const auto perms = QFile::permissions(prefsPath);
    EXPECT_TRUE(perms & QFileDevice::ReadOwner);
    EXPECT_TRUE(perms & QFileDevice::WriteOwner);
    // Any group or other bit, execute included, fails the test; owner read and write are required.
    EXPECT_FALSE(perms & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
                          | QFileDevice::WriteOther | QFileDevice::ExeGroup | QFileDevice::ExeOther));

    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("schema"));
        db.setDatabaseName(prefsPath);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // sqlite_master must hold exactly one entry, the prefs table with this exact CREATE text.
        ASSERT_TRUE(q.exec(QStringLiteral("select name, sql from sqlite_master")));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), "prefs");
        EXPECT_EQ(q.value(1).toString(), "CREATE TABLE prefs ( Name TEXT, Value TEXT)");
        EXPECT_FALSE(q.next());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("schema"));
}

TEST_F(PrefsStore, CreateLeavesAnExistingFileAlone)
{
    createDatabase();
    savePrefsData("Language", "French - Français");
    // A second createDatabase on an existing file must keep the row saved in between.
    createDatabase();
    EXPECT_EQ(getPrefsData("Language", "x"), "French - Français");
}

TEST_F(PrefsStore, CreateFailureShowsTheMessageTwiceAndStartupGoesOn)
{
    SeamRecorder rec;
    // The expected text is the resolved caption, so the message table is built before
    // createDatabase runs.
    modLanguages::setMessages(); // start-up builds the message table before this step
    // This folder does not exist, so the file cannot be made. The message is shown twice, reads
    // give the default, and the save creates nothing.
    prefsPath = dataHome() + "/no/such/folder/prefs.rsd";
    createDatabase();
    ASSERT_EQ(rec.messages.size(), 2);
    EXPECT_EQ(rec.messages[0], rec.messages[1]);
    EXPECT_EQ(rec.messages[0], "Unable to create a preferences database.  Your preferences will not be saved.");
    EXPECT_EQ(getPrefsData("UserAgreement2", ""), "");
    savePrefsData("UserAgreement2", "True");
    EXPECT_FALSE(QFile::exists(prefsPath));
}

TEST_F(PrefsStore, ValuesRoundTripAndSavingTwiceKeepsOneRow)
{
    createDatabase();
    EXPECT_EQ(getPrefsData("never", "dflt"), "dflt");

    savePrefsData("DefaultSiteList", "first");
    // The second save replaces the value in the existing row instead of adding a row.
    savePrefsData("DefaultSiteList", "second");
    EXPECT_EQ(getPrefsData("DefaultSiteList", "dflt"), "second");
    EXPECT_EQ(rows("DefaultSiteList").size(), 1);

    // The empty text is a value, not a missing one.
    savePrefsData("txtPassword", "");
    EXPECT_EQ(getPrefsData("txtPassword", "dflt"), "");
    // A null QString is saved and read back as "", not as the default.
    savePrefsData("nullValue", QString());
    EXPECT_EQ(getPrefsData("nullValue", "dflt"), "");
}

TEST_F(PrefsStore, HostileNamesAndValuesAreStoredIntact)
{
    createDatabase();
    // The adjacent literals "O'Brien" "SiteList" join into one name. The names carry quotes, SQL
    // comment and statement text, non-ASCII letters and an embedded NUL, and each must round-trip
    // unchanged.
    const QStringList names = {
        "O'Brien" "SiteList",
        "x' OR '1'='1",
        "a'; DROP TABLE prefs; --",
        "-- comment",
        "\"quoted\"",
        "Zoë ✓ 名前",
        QString("nul") + QChar(0) + "inside",
    };
    for (const QString& n : names)
        savePrefsData(n, n + "|value'--");
    for (const QString& n : names)
        EXPECT_EQ(getPrefsData(n, "dflt"), n + "|value'--") << n.toStdString();
    // No statement was changed: the table is still there and holds exactly those rows.
    EXPECT_EQ(getPrefsData("x", "still works"), "still works");
    // Exactly one row whose name is the DROP text shows that the table still exists and the text
    // was stored as data.
    EXPECT_EQ(rows("a'; DROP TABLE prefs; --").size(), 1);
}

TEST_F(PrefsStore, DuplicateRowsReadAndChangeOnlyTheFirst)
{
    createDatabase();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dup"));
        db.setDatabaseName(prefsPath);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // Two rows with the same name are written directly, which a savePrefsData call would not
        // produce.
        ASSERT_TRUE(q.exec("insert into prefs values ('k', 'one')"));
        ASSERT_TRUE(q.exec("insert into prefs values ('k', 'two')"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("dup"));
    // The read returns the first row by rowid, and the save changes only that row, leaving "two"
    // in the second.
    EXPECT_EQ(getPrefsData("k", ""), "one");
    savePrefsData("k", "changed");
    const auto r = rows("k");
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0].second, "changed");
    EXPECT_EQ(r[1].second, "two");
}

TEST_F(PrefsStore, FileRemovedWhileRunningGivesDefaultsAndIsNotMadeAgain)
{
    createDatabase();
    savePrefsData("chkSound", "False");
    // With the file removed after creation, reads give the default and a save does not make the
    // file again.
    ASSERT_TRUE(QFile::remove(prefsPath));
    EXPECT_EQ(getPrefsData("chkSound", "True"), "True");
    savePrefsData("chkSound", "False");
    EXPECT_FALSE(QFile::exists(prefsPath));
}

TEST_F(PrefsStore, FolderNameWithUriCharactersWorks)
{
    // The folder name holds space, #, ?, %20, & and =, characters with meaning in a URI. The store
    // must still create and use the file there.
    const QString folder = dataHome() + "/a b#c?d%20e&f=g";
    ASSERT_TRUE(QDir().mkpath(folder));
    prefsPath = folder + "/prefs.rsd";
    createDatabase();
    ASSERT_TRUE(QFile::exists(prefsPath));
    savePrefsData("currUser", "Anna");
    EXPECT_EQ(getPrefsData("currUser", "Default"), "Anna");
    EXPECT_EQ(rows("currUser").size(), 1);
}

TEST_F(PrefsStore, NoPathSetGivesDefaults)
{
    prefsPath.clear();
    EXPECT_EQ(getPrefsData("a", "dflt"), "dflt");
    savePrefsData("a", "b"); // dropped, no crash
}

TEST_F(PrefsStore, DamagedFileGivesDefaultsAndIsLeftAsItWas)
{
    const QByteArray junk("this is not a database at all, just some text\n");
    // There are three contents: text, an empty file, and 5000 bytes of 0xff. In each case reads
    // give the default, and the save must leave the bytes as they were.
    for (const QByteArray& content : {junk, QByteArray(), QByteArray(5000, '\xff')}) {
        {
            QFile f(prefsPath);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(content);
        }
        EXPECT_EQ(getPrefsData("Language", "dflt"), "dflt");
        savePrefsData("Language", "German - Deutsch");
        // For the empty file the bytes are not compared; only the read after the save is checked.
        if (!content.isEmpty()) {
            QFile f(prefsPath);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), content);
        }
        EXPECT_EQ(getPrefsData("Language", "dflt"), "dflt");
    }
}

TEST_F(PrefsStore, DatabaseWithoutThePrefsTableGivesDefaults)
{
    {
        // The file is created, then given only a table named other, so it is a database without
        // prefs.
        QFile f(prefsPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        db.setDatabaseName(prefsPath);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("create table other (x)"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    EXPECT_EQ(getPrefsData("Language", "dflt"), "dflt");
    savePrefsData("Language", "x");
    // The save failed quietly: the value is still absent afterwards.
    EXPECT_EQ(getPrefsData("Language", "dflt"), "dflt");
}

// Four copies of the program saving at once on a machine whose every core is busy: another
// copy's ordinary write never makes a save fail, however many follow each other.
TEST_F(PrefsStore, SavesOfFourProcessesAtOnceOnABusyMachineAreAllKept)
{
    createDatabase();
    constexpr int kWriters = 4;
    // Four writers times 300 saves gives 1200 distinct names, w0k0 to w3k299, and every one must
    // read back afterwards.
    constexpr int kSaves = 300;
    const auto forkOrDie = [] {
        // Flushing before fork keeps buffered output from being written twice, once by the parent
        // and once by the child.
        fflush(nullptr);
        return fork();
    };
    // Processes that keep every core busy until the test ends, however it ends.
    struct Spinners : std::vector<pid_t> {
        // The destructor kills and reaps every spinner, even when an ASSERT returns early.
        ~Spinners()
        {
            for (const pid_t pid : *this) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }
    } spinners;
    // One spinner per online core, and at least two, so the writers compete for the CPU.
    for (long i = 0; i < std::max(2L, sysconf(_SC_NPROCESSORS_ONLN)); ++i) {
        const pid_t pid = forkOrDie();
        // The empty asm with a memory clobber keeps the compiler from removing the endless loop.
        if (pid == 0)
            for (;;)
                asm volatile("" ::: "memory");
        ASSERT_GT(pid, 0);
        spinners.push_back(pid);
    }
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t pid = forkOrDie();
        if (pid == 0) {
            // The child's copy of the write end must be closed, or end of file would never reach
            // any writer.
            close(gate[1]);
            char c;
            (void)!read(gate[0], &c, 1);   // all start together when the gate closes
            int failed = 0;
            // Each failed save adds one, and any failure makes the exit code 1.
            for (int i = 0; i < kSaves; ++i)
                failed += !savePrefsData(QStringLiteral("w%1k%2").arg(w).arg(i), QString::number(i));
            // _exit leaves without running the exit handlers and static destructors copied from
            // the test process.
            _exit(failed == 0 ? 0 : 1);
        }
        ASSERT_GT(pid, 0);
        children.push_back(pid);
    }
    // Closing the parent's write end, the last one open, releases all writers together.
    close(gate[0]);
    close(gate[1]);
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // A writer ended by a signal fails here too, since WIFEXITED is false for it.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save answered false";
    }
    int lost = 0;
    for (int w = 0; w < kWriters; ++w) {
        for (int i = 0; i < kSaves; ++i)
            lost += getPrefsData(QStringLiteral("w%1k%2").arg(w).arg(i), "lost") == "lost";
    }
    EXPECT_EQ(lost, 0) << "of " << kWriters * kSaves << " saves";
}

} // namespace

namespace {

// Can another connection (another copy of the program) begin writing now, without waiting?
bool anotherWriterGetsIn(const QString& path)
{
    // Like StoreHeld's probe, but it only takes the write lock and rolls back, changing nothing. A
    // zero timeout gives an immediate answer.
    bool in = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        in = q.exec(QStringLiteral("BEGIN IMMEDIATE"));
        if (in)
            q.exec(QStringLiteral("ROLLBACK"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    return in;
}

} // namespace

TEST_F(PrefsStore, UpdateReadsAndWritesInOneTransactionNoOtherWriterComesBetween)
{
    createDatabase();
    savePrefsData(QStringLiteral("List"), QStringLiteral("one"));
    // The lock is free before the update, so a refusal inside the callback comes from the update's
    // own transaction.
    ASSERT_TRUE(anotherWriterGetsIn(prefsPath));

    bool otherGotIn = true;
    // The callback runs inside updatePrefsData and sees the stored "one". Its answer "one two" is
    // both stored and returned.
    const QString stored = updatePrefsData(QStringLiteral("List"), QStringLiteral("def"), [&](const QString& current) {
        EXPECT_EQ(current, QStringLiteral("one"));
        otherGotIn = anotherWriterGetsIn(prefsPath);
        return current + QStringLiteral(" two");
    });
    EXPECT_FALSE(otherGotIn);
    EXPECT_EQ(stored, QStringLiteral("one two"));
    // The row is rewritten in place: still one row, now holding "one two".
    EXPECT_EQ(rows(QStringLiteral("List")), (QList<QPair<QString, QString>>{{"List", "one two"}}));

    // A name not stored yet starts from the default; a null answer stores nothing.
    EXPECT_EQ(updatePrefsData(QStringLiteral("New"), QStringLiteral("def"), [](const QString& c) { return c + u'+'; }),
              QStringLiteral("def+"));
    // A null answer returns null and leaves "def+" as it was. The lock is free afterwards, so no
    // transaction was left open.
    EXPECT_TRUE(updatePrefsData(QStringLiteral("New"), QStringLiteral("def"), [](const QString&) { return QString(); })
                    .isNull());
    EXPECT_EQ(rows(QStringLiteral("New")), (QList<QPair<QString, QString>>{{"New", "def+"}}));
    EXPECT_TRUE(anotherWriterGetsIn(prefsPath));

    // Without the file nothing is stored and no file is made.
    QFile::remove(prefsPath);
    // With the file gone, the update returns null and does not make the file.
    EXPECT_TRUE(updatePrefsData(QStringLiteral("List"), QString(), [](const QString& c) { return c; }).isNull());
    EXPECT_FALSE(QFile::exists(prefsPath));
}
