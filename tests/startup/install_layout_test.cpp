// The installed tree: `cmake --install` into a temporary prefix, then a program started from
// <prefix>/bin finds its packaged items in <prefix>/share/wimblo.
#include "foundation/Resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

const char* const kProbe = "WIMBLO_INSTALL_PROBE";

TEST(InstallLayout, InstalledProgramFindsItsPackagedItems)
{
    if (qEnvironmentVariableIsSet(kProbe)) {
        // Second half, run from the installed bin folder: nothing overrides the folder here.
        const QString expected = QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share/wimblo");
        EXPECT_EQ(Resources::folder(), expected);
        EXPECT_FALSE(Resources::textItem(QStringLiteral("Localization.txt")).isEmpty());
        EXPECT_FALSE(programbanner().isNull());
        return;
    }

    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    QProcess install;
    install.start(QStringLiteral(WIMBLO_CMAKE_COMMAND),
                  {"--install", QStringLiteral(WIMBLO_BINARY_DIR), "--prefix", prefix.path()});
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();

    const QDir root(prefix.path());
    EXPECT_TRUE(QFileInfo(root.filePath("bin/wimblo")).isExecutable());
    EXPECT_TRUE(QFileInfo(root.filePath("share/wimblo/Localization.txt")).isFile());
    EXPECT_FALSE(QFileInfo::exists(root.filePath("Resources")));

    // This test binary, placed in the installed bin folder, looks for the items from there.
    const QString probe = root.filePath("bin/wimblo_probe");
    const QString self = QCoreApplication::applicationFilePath();
    if (::link(QFile::encodeName(self).constData(), QFile::encodeName(probe).constData()) != 0)
        ASSERT_TRUE(QFile::copy(self, probe));
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kProbe), QStringLiteral("1"));
    run.setProcessEnvironment(env);
    run.start(probe, {"--gtest_filter=InstallLayout.InstalledProgramFindsItsPackagedItems"});
    ASSERT_TRUE(run.waitForFinished(60000));
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardOutput().toStdString();
}

} // namespace
