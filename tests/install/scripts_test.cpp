// The README's commands: scripts/run builds the program and what it needs and nothing else
// before the first window; scripts/test builds everything and runs the tests. The scripts run
// for real, with cmake, ctest, dpkg-query and the program replaced by stubs that note how they
// were called.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class Scripts : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QDir().mkpath(m_dir.filePath("bin"));
        QDir().mkpath(build() + "/bin");
        const QByteArray note = "echo \"$(basename \"$0\") $*\" >> \"$STUB_LOG\"\n";
        stub(m_dir.filePath("bin/cmake"), note);
        stub(m_dir.filePath("bin/ctest"), note);
        // Every package counts as installed.
        stub(m_dir.filePath("bin/dpkg-query"), "printf 'install ok installed'\n");
        stub(build() + "/bin/wimblo", note);
    }

    QString build() const { return m_dir.filePath("build"); }

    // Runs scripts/<name> and returns the calls the stubs noted, one a line.
    QStringList calls(const char* name, const QStringList& args = {})
    {
        QFile::remove(m_dir.filePath("calls.log"));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PATH", m_dir.filePath("bin") + u':' + env.value("PATH"));
        env.insert("STUB_LOG", m_dir.filePath("calls.log"));
        env.insert("WIMBLO_BUILD_DIR", build());
        env.insert("DISPLAY", ":99");
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(WIMBLO_SOURCE_DIR "/scripts/") + QLatin1String(name), args);
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
        QFile log(m_dir.filePath("calls.log"));
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    // The targets each "cmake --build" call names ("<all>" for none).
    static QStringList builds(const QStringList& calls)
    {
        QStringList out;
        for (const QString& call : calls) {
            if (!call.startsWith(QStringLiteral("cmake --build ")))
                continue;
            const qsizetype at = call.indexOf(QStringLiteral(" --target "));
            out << (at < 0 ? QStringLiteral("<all>") : call.mid(at + 10));
        }
        return out;
    }

private:
    static void stub(const QString& path, const QByteArray& body)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + body);
        f.close();
        ASSERT_TRUE(f.setPermissions(f.permissions() | QFileDevice::ExeOwner));
    }

    QTemporaryDir m_dir;
};

TEST_F(Scripts, RunBuildsOnlyTheProgramTestBuildsEverything)
{
    const QStringList run = calls("run", {"--an-argument"});
    EXPECT_EQ(builds(run), QStringList{QStringLiteral("wimblo wimblo_desktop")});
    ASSERT_FALSE(run.isEmpty());
    EXPECT_EQ(run.last(), QStringLiteral("wimblo --an-argument"));

    const QStringList test = calls("test");
    EXPECT_EQ(builds(test), QStringList{QStringLiteral("<all>")});
    ASSERT_FALSE(test.isEmpty());
    EXPECT_TRUE(test.last().startsWith(QStringLiteral("ctest "))) << test.last().toStdString();

    // The targets scripts/run names are the build's: the program and its desktop items.
    QProcess help;
    help.start(QStringLiteral(WIMBLO_CMAKE_COMMAND), {"--build", QStringLiteral(WIMBLO_BINARY_DIR), "--target", "help"});
    ASSERT_TRUE(help.waitForFinished(60000));
    const QString targets = QString::fromUtf8(help.readAll());
    for (const char* target : {"wimblo", "wimblo_desktop"})
        EXPECT_TRUE(targets.contains(QRegularExpression(QStringLiteral("^%1:").arg(QLatin1String(target)),
                                                        QRegularExpression::MultilineOption)))
            << target;
}

} // namespace
