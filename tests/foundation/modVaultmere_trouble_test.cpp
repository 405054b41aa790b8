// A store file found at start left empty, without its table, damaged or held by another copy.
#include "support/SeamRecorder.h"
#include "support/StoreTrouble.h"
#include "support/TempDataHome.h"

#include "localization/modLanguages.h"
#include "foundation/modTessaro.h"
#include "foundation/modVaultmere.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

using namespace modVaultmere;

namespace {

class StoreTrouble : public TempDataHome {
protected:
    void SetUp() override
    {
        TempDataHome::SetUp();
        modDoTessaro::doTessaro();
        modLanguages::aLangData.clear();
        modLanguages::setMessages();
        setPrefsPath();
    }
    void TearDown() override
    {
        prefsPath.clear();
        TempDataHome::TearDown();
    }

    void writeStore(const QByteArray& bytes)
    {
        QFile f(prefsPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    // Files beside the store whose name says it was set aside.
    QStringList setAside() const
    {
        return QDir(dataFolder()).entryList({QStringLiteral("prefs.rsd.damaged-*")}, QDir::Files);
    }
};

TEST_F(StoreTrouble, StartMakesAnEmptyOrDamagedStoreGoodAgainAndSaysSoOnce)
{
    QByteArray random(8192, '\0');
    QRandomGenerator gen(33);
    for (char& c : random)
        c = char(gen.bounded(256));
    struct Case {
        const char* name;
        QByteArray bytes;
        bool keptAside;
    };
    const Case cases[] = {
        {"empty file, as left by a first start that died", QByteArray(), false},
        {"8 KB of other bytes", random, true},
        {"text", QByteArray("not a database\n").repeated(500), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(dataFolder()).removeRecursively();
        setPrefsPath();
        writeStore(c.bytes);
        SeamRecorder seams;
        createDatabase();
        // The store works: a password stored now is read back.
        savePrefsData(QStringLiteral("DefaultchkPassword"), QStringLiteral("True"));
        EXPECT_EQ(getPrefsData(QStringLiteral("DefaultchkPassword"), QStringLiteral("False")), QStringLiteral("True"));
        const QStringList aside = setAside();
        if (!c.keptAside) {
            EXPECT_TRUE(aside.isEmpty());
            EXPECT_TRUE(seams.messages.isEmpty());
            continue;
        }
        ASSERT_EQ(aside.size(), 1);
        QFile kept(dataFolder() + u'/' + aside.first());
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), c.bytes);
        EXPECT_EQ(seams.messages, QStringList{modLanguages::getCaption(QStringLiteral("MSG_VAULTMERE05"))});
        EXPECT_FALSE(seams.messages.first().startsWith(QStringLiteral("MSG_")));
        // A later start finds a good store: nothing more to say.
        createDatabase();
        EXPECT_EQ(seams.messages.size(), 1);
        EXPECT_EQ(setAside().size(), 1);
    }
}

TEST_F(StoreTrouble, StartAddsTheTableToADatabaseWithoutItAndLeavesAHeldStoreAlone)
{
    ASSERT_TRUE(makeStoreWithoutItsTable(prefsPath));
    SeamRecorder seams;
    createDatabase();
    savePrefsData(QStringLiteral("Language"), QStringLiteral("x"));
    EXPECT_EQ(getPrefsData(QStringLiteral("Language"), QString()), QStringLiteral("x"));

    // Held by another copy at start: neither damaged nor without its table.
    HeldStore other(prefsPath);
    ASSERT_TRUE(other.held());
    createDatabase();
    other.release();
    EXPECT_TRUE(setAside().isEmpty());
    EXPECT_TRUE(seams.messages.isEmpty());
    EXPECT_EQ(getPrefsData(QStringLiteral("Language"), QString()), QStringLiteral("x"));
}

// Another copy holds the write lock of a store without its table past the wait (it may be adding
// the table itself): the store is left as it is, without a message, and says it is to be made
// again; made again once free, it gets its table.
TEST_F(StoreTrouble, AStoreWithoutItsTableHeldForWritingIsLeftWithoutAMessage)
{
    ASSERT_TRUE(makeStoreWithoutItsTable(prefsPath));
    SeamRecorder seams;
    {
        HeldStore writing(prefsPath, HeldStore::Mode::Immediate);
        ASSERT_TRUE(writing.held());
        createDatabase();
        EXPECT_TRUE(createDatabasePending);
    }
    EXPECT_TRUE(seams.messages.isEmpty()) << seams.messages.join(u'|').toStdString();
    EXPECT_TRUE(setAside().isEmpty());
    createDatabase();
    EXPECT_FALSE(createDatabasePending);
    EXPECT_TRUE(savePrefsData(QStringLiteral("Language"), QStringLiteral("x")));
    EXPECT_TRUE(seams.messages.isEmpty());
}

} // namespace
