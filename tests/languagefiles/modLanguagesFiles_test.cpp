// Writing the packaged language files into the data folder when the application version changes.
#include "localization/lang_Fixture.h"

#include "foundation/modVaultmere.h"
#include "support/StoreTrouble.h"

#include <QFileInfo>

using namespace modLanguages;

namespace {

// The program text begins with a UTF-8 byte-order mark and uses CR LF line ends. The shared text
// has neither and no final line end. The tests compare copies byte for byte, so any re-encoding or
// line-end change fails them.
const QByteArray kProgram = "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<LANGUAGE_GROUP xml:lang=\"de\">packaged program\r\n";
const QByteArray kShared = "<?xml version=\"1.0\"?>\n<LANGUAGE_GROUP>packaged shared, no final line end";

class Provisioning : public LangFixture {
protected:
    // The preference store is placed and created before each test so the stamp can be read and
    // stored. TearDown clears its path before the base teardown.
    void SetUp() override
    {
        LangFixture::SetUp();
        modVaultmere::setPrefsPath();
        modVaultmere::createDatabase();
    }
    void TearDown() override
    {
        modVaultmere::prefsPath.clear();
        LangFixture::TearDown();
    }
    QString path(const char* name) const { return dataFolder() + u'/' + QString::fromLatin1(name); }
    static QString stamp() { return versionStamp(WIMBLO_VERSION_MAJOR, WIMBLO_VERSION_MINOR); }
    // The "unset" default lets a test tell a missing stamp apart from any stored one.
    static QString storedStamp() { return modVaultmere::getPrefsData(QStringLiteral("LangVersion"), QStringLiteral("unset")); }
    // The files and the stamp an older version left, with help downloaded since.
    void filesOfAnOlderVersion()
    {
        // "09" never equals the current stamp, so these files count as an older version's.
        modVaultmere::savePrefsData(QStringLiteral("LangVersion"), QStringLiteral("09"));
        writeDataFile(QStringLiteral("Localization.xml"), "old program");
        writeDataFile(QStringLiteral("LocalizationGlobal.xml"), "old shared");
        writeDataFile(QStringLiteral("Help.xml"), "downloaded help");
    }
    void packageBoth()
    {
        writeResource(QStringLiteral("Localization.txt"), kProgram);
        writeResource(QStringLiteral("LocalizationGlobal.txt"), kShared);
    }
};

// Major and minor are joined as decimals with nothing between them. So (1, 11) and (11, 1) both
// give "111".
TEST(VersionStamp, MajorThenMinorWithoutSeparator)
{
    EXPECT_EQ(versionStamp(3, 5), QStringLiteral("35"));
    EXPECT_EQ(versionStamp(1, 0), QStringLiteral("10"));
    EXPECT_EQ(versionStamp(1, 11), versionStamp(11, 1));
    EXPECT_EQ(versionStamp(1, 11), QStringLiteral("111"));
}

// On first start no stamp is stored. Both files are written, no help file is created, and the
// stamp is stored.
TEST_F(Provisioning, FirstStartWritesExactCopiesAndTheStamp)
{
    packageBoth();
    createLanguageFiles();
    EXPECT_EQ(readBytes(path("Localization.xml")), kProgram);
    EXPECT_EQ(readBytes(path("LocalizationGlobal.xml")), kShared);
    EXPECT_FALSE(QFileInfo::exists(path("Help.xml")));
    EXPECT_EQ(storedStamp(), stamp());
}

// A matching stamp with all three files present rewrites nothing, so downloaded files survive a
// restart.
TEST_F(Provisioning, SameVersionWithAllThreeFilesTouchesNothing)
{
    packageBoth();
    modVaultmere::savePrefsData(QStringLiteral("LangVersion"), stamp());
    writeDataFile(QStringLiteral("Localization.xml"), "downloaded program");
    writeDataFile(QStringLiteral("LocalizationGlobal.xml"), "downloaded shared");
    writeDataFile(QStringLiteral("Help.xml"), "downloaded help");
    createLanguageFiles();
    EXPECT_EQ(readBytes(path("Localization.xml")), QByteArray("downloaded program"));
    EXPECT_EQ(readBytes(path("LocalizationGlobal.xml")), QByteArray("downloaded shared"));
    EXPECT_EQ(readBytes(path("Help.xml")), QByteArray("downloaded help"));
}

// A matching stamp does not keep the downloaded files when the help file is missing: both packaged
// texts are written again.
TEST_F(Provisioning, SameVersionWithoutHelpFileRewritesBoth)
{
    packageBoth();
    modVaultmere::savePrefsData(QStringLiteral("LangVersion"), stamp());
    writeDataFile(QStringLiteral("Localization.xml"), "downloaded program");
    writeDataFile(QStringLiteral("LocalizationGlobal.xml"), "downloaded shared");
    createLanguageFiles();
    EXPECT_EQ(readBytes(path("Localization.xml")), kProgram);
    EXPECT_EQ(readBytes(path("LocalizationGlobal.xml")), kShared);
}

TEST_F(Provisioning, VersionChangeRemovesHelpAndRewritesTwo)
{
    packageBoth();
    filesOfAnOlderVersion();
    createLanguageFiles();
    EXPECT_FALSE(QFileInfo::exists(path("Help.xml")));
    EXPECT_EQ(readBytes(path("Localization.xml")), kProgram);
    EXPECT_EQ(readBytes(path("LocalizationGlobal.xml")), kShared);
    EXPECT_EQ(storedStamp(), stamp());
}

// When either packaged text is empty, help is still removed. Neither file is written: the old
// program file stays and no shared file appears. The stamp remains "0.0". The cache is cleared so
// each row reads its own resources.
TEST_F(Provisioning, MissingPackagedTextRemovesHelpButWritesNothing)
{
    struct Row { const char* what; QByteArray program, shared; };
    const Row rows[] = {
        {"no shared text", kProgram, QByteArray()},
        {"no program text", QByteArray(), kShared},
    };
    for (const Row& r : rows) {
        Resources::clearCache();
        writeResource(QStringLiteral("Localization.txt"), r.program);
        writeResource(QStringLiteral("LocalizationGlobal.txt"), r.shared);
        modVaultmere::savePrefsData(QStringLiteral("LangVersion"), QStringLiteral("0.0"));
        writeDataFile(QStringLiteral("Localization.xml"), "old program");
        writeDataFile(QStringLiteral("Help.xml"), "downloaded help");
        createLanguageFiles();
        // Nothing to replace it with: the old program file stays in use.
        EXPECT_EQ(readBytes(path("Localization.xml")), QByteArray("old program")) << r.what;
        EXPECT_FALSE(QFileInfo::exists(path("LocalizationGlobal.xml"))) << r.what;
        EXPECT_FALSE(QFileInfo::exists(path("Help.xml"))) << r.what;
        EXPECT_EQ(storedStamp(), QStringLiteral("0.0")) << r.what;
    }
}

// The shared file is written before the program file. A folder at the program path makes the
// second write fail, the shared copy stays, and no stamp is stored.
TEST_F(Provisioning, FailedWriteStoresNoStamp)
{
    packageBoth();
    // A folder where the program file should be: its write fails after the shared file's.
    ASSERT_TRUE(QDir().mkpath(path("Localization.xml")));
    createLanguageFiles();
    EXPECT_EQ(readBytes(path("LocalizationGlobal.xml")), kShared);
    EXPECT_TRUE(QFileInfo(path("Localization.xml")).isDir());
    EXPECT_EQ(storedStamp(), QStringLiteral("unset"));
}

// A held store cannot even be read. The call returns false and removes or writes nothing, and a
// later call that can read makes the whole change.
TEST_F(Provisioning, AVersionThatCannotBeReadRemovesNothingUntilItIsRead)
{
    packageBoth();
    filesOfAnOlderVersion();
    {
        HeldStore other(modVaultmere::prefsPath);
        ASSERT_TRUE(other.held());
        EXPECT_FALSE(createLanguageFiles());
    }
    EXPECT_EQ(readBytes(path("Help.xml")), QByteArray("downloaded help"));
    EXPECT_EQ(readBytes(path("Localization.xml")), QByteArray("old program"));
    EXPECT_EQ(storedStamp(), QStringLiteral("09"));

    // Called again once the store reads: the version change is made then.
    EXPECT_TRUE(createLanguageFiles());
    EXPECT_FALSE(QFileInfo::exists(path("Help.xml")));
    EXPECT_EQ(readBytes(path("Localization.xml")), kProgram);
    EXPECT_EQ(storedStamp(), stamp());
}

// Another program in the middle of a write: the stamp is read but cannot be stored. The change
// counts as undone until its stamp is stored; the call that stores it removes no help file
// downloaded meanwhile.
TEST_F(Provisioning, AStampThatCannotBeStoredIsStoredLaterWithoutRemovingHelpAgain)
{
    packageBoth();
    filesOfAnOlderVersion();
    {
        HoldUntilReleased writing(modVaultmere::prefsPath, HeldStore::Mode::Immediate);
        ASSERT_TRUE(writing.held());
        // The files are changed here, but the result is false because the stamp could not be
        // stored.
        EXPECT_FALSE(createLanguageFiles());
        EXPECT_FALSE(QFileInfo::exists(path("Help.xml")));
        EXPECT_EQ(readBytes(path("Localization.xml")), kProgram);
        // Tried again while the store still takes no writes: still undone.
        EXPECT_FALSE(createLanguageFiles());
    }
    EXPECT_EQ(storedStamp(), QStringLiteral("09"));

    writeDataFile(QStringLiteral("Help.xml"), "help downloaded meanwhile");
    // This call only stores the stamp. The help file written in the meantime survives.
    EXPECT_TRUE(createLanguageFiles());
    EXPECT_EQ(readBytes(path("Help.xml")), QByteArray("help downloaded meanwhile"));
    EXPECT_EQ(readBytes(path("Localization.xml")), kProgram);
    EXPECT_EQ(storedStamp(), stamp());
}

// With no store path and no store file, no stamp is ever read or kept. Each call is treated as a
// version change: help is removed and the shared file is rewritten.
TEST_F(Provisioning, WithoutADatabaseEveryRunStartsOver)
{
    modVaultmere::prefsPath.clear();
    QFile::remove(dataFolder() + QStringLiteral("/prefs.rsd"));
    packageBoth();
    createLanguageFiles();
    EXPECT_EQ(readBytes(path("Localization.xml")), kProgram);
    writeDataFile(QStringLiteral("Help.xml"), "downloaded help");
    writeDataFile(QStringLiteral("LocalizationGlobal.xml"), "downloaded shared");
    createLanguageFiles();
    EXPECT_FALSE(QFileInfo::exists(path("Help.xml")));
    EXPECT_EQ(readBytes(path("LocalizationGlobal.xml")), kShared);
}

} // namespace
