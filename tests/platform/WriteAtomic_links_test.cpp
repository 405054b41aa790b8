// The checked whole-file writer against links planted where it writes: it replaces the name
// itself and never writes through a link to another file or folder of the user.
#include "support/TempDataHome.h"

#include "platform/WriteAtomic.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

#include <unistd.h>

namespace {

// Tests the whole-file writers against links and folders planted at the name they write. The
// fixture makes the data folder and a folder beside it holding one file of the user's; each test
// plants something, calls a writer, then checks its answer, the bytes at the name, that file's
// bytes, and both folder listings, so a temporary file left behind also shows up. bytesOf gives
// "<missing>" for a file it cannot open, so a missing file never equals the expected text.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class WriteAtomic : public TempDataHome {
protected:
    void SetUp() override
    {
        // The base SetUp comes first, since dir() and elsewhere() are built from its folders.
        TempDataHome::SetUp();
        ASSERT_TRUE(QDir().mkpath(dir()));
        ASSERT_TRUE(QDir().mkpath(elsewhere()));
        QFile f(precious());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the user's own file");
    }
    QString dir() const { return dataFolder(); }
    QString elsewhere() const { return dataHome() + QStringLiteral("/elsewhere"); }
    QString precious() const { return elsewhere() + QStringLiteral("/precious.txt"); }
    // Hidden is included so that a dot-named temporary file left by the writer counts.
    QStringList elsewhereFiles() const { return QDir(elsewhere()).entryList(QDir::Files | QDir::Hidden); }
};

} // namespace

TEST_F(WriteAtomic, ALinkAtTheNameIsReplacedNeverWrittenThrough)
{
    const QString path = dir() + QStringLiteral("/out.txt");
    struct Row {
        const char* planted;
        std::function<bool()> plant;
    } rows[] = {
        {"symbolic link to a file", [&] { return QFile::link(precious(), path); }},
        {"symbolic link to a file not there yet",
         [&] { return QFile::link(elsewhere() + QStringLiteral("/new.txt"), path); }},
        {"symbolic link to a folder", [&] { return QFile::link(elsewhere(), path); }},
        {"hard link to a file", [&] { return ::link(QFile::encodeName(precious()), QFile::encodeName(path)) == 0; }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.planted);
        // Each row starts with no entry at the name: QFile::remove deletes the link itself, not
        // its target, and both link calls fail on a name that already exists.
        QFile::remove(path);
        ASSERT_TRUE(r.plant());
        EXPECT_TRUE(platform::writeAtomic(path, "written"));
        // A hard link shares the user's file's inode, so writing into it in place would change
        // precious.txt; only replacing the name keeps both checks below true.
        EXPECT_FALSE(QFileInfo(path).isSymLink());
        EXPECT_EQ(bytesOf(path), QByteArray("written"));
        EXPECT_EQ(bytesOf(precious()), QByteArray("the user's own file"));
        // For the dangling link, writing through it would create new.txt here.
        EXPECT_EQ(elsewhereFiles(), QStringList({"precious.txt"}));
        EXPECT_EQ(QDir(dir()).entryList(QDir::Files | QDir::Hidden), QStringList({"out.txt"}));
    }
}

TEST_F(WriteAtomic, AFolderAtTheNameIsRefusedAndAFileKeepsItsPermissions)
{
    const QString folder = dir() + QStringLiteral("/taken");
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_FALSE(platform::writeAtomic(folder, "x"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // A refused write leaves no temporary file in the folder.
    EXPECT_EQ(QDir(dir()).entryList(QDir::Files | QDir::Hidden), QStringList());

    const QString file = writeDataFile(QStringLiteral("private.txt"), "old");
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_TRUE(platform::writeAtomic(file, "new"));
    EXPECT_EQ(bytesOf(file), QByteArray("new"));
    const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Only the nine rwx bits are compared: a file made rw for the owner alone must keep exactly
    // that mode after being replaced.
    EXPECT_EQ(QFile::permissions(file) & (owner | others), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(WriteAtomic, OnlyTheStrictWriterRefusesAFolderThatIsALink)
{
    const QString linked = dir() + QStringLiteral("/Files");
    ASSERT_TRUE(QFile::link(elsewhere(), linked));
    // A path that passes through a linked folder is refused whether the file already exists or
    // not.
    EXPECT_FALSE(platform::writeAtomicInRealFolder(linked + QStringLiteral("/precious.txt"), "written"));
    EXPECT_FALSE(platform::writeAtomicInRealFolder(linked + QStringLiteral("/new.txt"), "written"));
    EXPECT_EQ(bytesOf(precious()), QByteArray("the user's own file"));
    EXPECT_EQ(elsewhereFiles(), QStringList({"precious.txt"}));

    // In a real folder it writes; the plain writer leaves a linked folder to the user's choice.
    EXPECT_TRUE(platform::writeAtomicInRealFolder(dir() + QStringLiteral("/real.txt"), "written"));
    EXPECT_EQ(bytesOf(dir() + QStringLiteral("/real.txt")), QByteArray("written"));
    // The plain writer follows the folder link, so the file lands in elsewhere().
    EXPECT_TRUE(platform::writeAtomic(linked + QStringLiteral("/new.txt"), "written"));
    EXPECT_EQ(bytesOf(elsewhere() + QStringLiteral("/new.txt")), QByteArray("written"));
}
