// The installed tree: `cmake --install` into a temporary prefix gives a program that finds its
// packaged items and a desktop application (entry, icons, AppStream metadata) that the desktop's
// own validators accept and that opens the same window as the build tree.
#include "foundation/Resources.h"
#include "support/EngineWait.h"
#include "support/QtPrinters.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

#include <unistd.h>

namespace {

const char* const kProbe = "WIMBLO_INSTALL_PROBE";
// Set by the X11 test for its second half, run under a virtual X display: the installed prefix.
const char* const kX11Prefix = "WIMBLO_INSTALL_X11_PREFIX";
const QString kAppId = QStringLiteral(WIMBLO_APP_ID);

struct Ran {
    int code = -1;
    QString output;
};

Ran run(const QString& program, const QStringList& args, int timeoutMs = 120000)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    Ran r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        r.output = QStringLiteral("timed out: ") + program;
        return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.output = QString::fromUtf8(p.readAll());
    return r;
}

QString tool(const char* name)
{
    const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
    EXPECT_FALSE(path.isEmpty()) << name << " is missing (scripts/setup installs it)";
    return path;
}

// A fresh `cmake --install` of the build tree.
class Installed : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_prefix.isValid());
        const Ran r = run(QStringLiteral(WIMBLO_CMAKE_COMMAND),
                          {"--install", QStringLiteral(WIMBLO_BINARY_DIR), "--prefix", m_prefix.path()});
        ASSERT_EQ(r.code, 0) << r.output.toStdString();
    }

    QString path(const QString& relative) const { return QDir(m_prefix.path()).filePath(relative); }
    QString desktopFile() const { return path("share/applications/" + kAppId + ".desktop"); }
    QString metainfoFile() const { return path("share/metainfo/" + kAppId + ".metainfo.xml"); }

    // The keys of the entry's [Desktop Entry] group.
    QMap<QString, QString> desktopKeys() const
    {
        QMap<QString, QString> keys;
        QFile f(desktopFile());
        if (!f.open(QIODevice::ReadOnly))
            return keys;
        for (const QString& line : QString::fromUtf8(f.readAll()).split('\n')) {
            const qsizetype eq = line.indexOf('=');
            if (eq > 0 && !line.startsWith('#'))
                keys.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
        }
        return keys;
    }

private:
    QTemporaryDir m_prefix;
};

TEST_F(Installed, ProgramFindsItsPackagedItems)
{
    if (qEnvironmentVariableIsSet(kProbe)) {
        // Second half, run from the installed bin folder: nothing overrides the folder here.
        const QString expected = QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share/wimblo");
        EXPECT_EQ(Resources::folder(), expected);
        EXPECT_FALSE(Resources::textItem(QStringLiteral("Localization.txt")).isEmpty());
        EXPECT_FALSE(programbanner().isNull());
        return;
    }

    EXPECT_TRUE(QFileInfo(path("bin/wimblo")).isExecutable());
    EXPECT_TRUE(QFileInfo(path("share/wimblo/Localization.txt")).isFile());
    EXPECT_FALSE(QFileInfo::exists(path("Resources")));

    // This test binary, placed in the installed bin folder, looks for the items from there.
    const QString probe = path("bin/wimblo_probe");
    const QString self = QCoreApplication::applicationFilePath();
    if (::link(QFile::encodeName(self).constData(), QFile::encodeName(probe).constData()) != 0)
        ASSERT_TRUE(QFile::copy(self, probe));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kProbe), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.start(probe, {"--gtest_filter=Installed.ProgramFindsItsPackagedItems"});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString();
}

TEST_F(Installed, ProgramIsInstalledWithoutItsDebuggingSymbols)
{
    const QString readelf = tool("readelf");
    ASSERT_FALSE(readelf.isEmpty());
    const Ran installedSections = run(readelf, {"--section-headers", "--wide", path("bin/wimblo")});
    ASSERT_EQ(installedSections.code, 0) << installedSections.output.toStdString();
    ASSERT_TRUE(installedSections.output.contains(QStringLiteral(" .text "))) << installedSections.output.toStdString();
    // Whatever the build type: a Release build has no debugging sections to lose but still a
    // symbol table, a RelWithDebInfo build has both.
    for (const char* section : {" .debug_info ", " .debug_line ", " .debug_str ", " .symtab "})
        EXPECT_FALSE(installedSections.output.contains(QLatin1String(section))) << section;
}

TEST_F(Installed, DesktopEntryIsValidAndExecNamesTheInstalledProgram)
{
    ASSERT_TRUE(QFileInfo::exists(desktopFile()));
    const Ran v = run(tool("desktop-file-validate"), {desktopFile()});
    EXPECT_EQ(v.code, 0) << v.output.toStdString();
    EXPECT_FALSE(v.output.contains(QStringLiteral("error"), Qt::CaseInsensitive)) << v.output.toStdString();

    const QMap<QString, QString> keys = desktopKeys();
    EXPECT_EQ(keys.value("Name"), "Wimblo");
    EXPECT_EQ(keys.value("Icon"), kAppId);
    EXPECT_EQ(keys.value("Categories"), "Network;WebBrowser;Education;");
    EXPECT_FALSE(keys.contains("MimeType"));
    EXPECT_FALSE(keys.value("StartupWMClass").isEmpty());
    for (const char* lang : {"de", "fr", "es"}) {
        for (const QString key : {QStringLiteral("GenericName"), QStringLiteral("Comment")}) {
            const QString translated = keys.value(key + '[' + QLatin1String(lang) + ']');
            EXPECT_FALSE(translated.isEmpty()) << key.toStdString() << " " << lang;
            EXPECT_NE(translated, keys.value(key)) << key.toStdString() << " " << lang;
        }
    }

    // Exec names the program alone (no field codes: it opens nothing handed to it), and that
    // program is the installed one.
    const QString exec = keys.value("Exec");
    ASSERT_FALSE(exec.contains(' ')) << exec.toStdString();
    const QFileInfo program(path("bin/" + exec));
    EXPECT_TRUE(program.isFile() && program.isExecutable()) << program.filePath().toStdString();
}

TEST_F(Installed, MetadataIsValidAndNamesTheEntryAndTheVersion)
{
    ASSERT_TRUE(QFileInfo::exists(metainfoFile()));
    const Ran v = run(tool("appstreamcli"), {"validate", "--no-net", metainfoFile()});
    EXPECT_EQ(v.code, 0) << v.output.toStdString();
    // Errors fail the validation; warnings are faults the stores show too.
    EXPECT_FALSE(v.output.contains(QRegularExpression("^\\s*[EW]:", QRegularExpression::MultilineOption)))
        << v.output.toStdString();

    QFile f(metainfoFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&f);
    QString id, launchable, release, rating, license;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = xml.name();
        if (name == u"id")
            id = xml.readElementText();
        else if (name == u"launchable")
            launchable = xml.readElementText();
        else if (name == u"project_license")
            license = xml.readElementText();
        else if (name == u"release")
            release = xml.attributes().value("version").toString();
        else if (name == u"content_rating")
            rating = xml.attributes().value("type").toString();
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(id, kAppId);
    EXPECT_EQ(launchable, kAppId + ".desktop");
    EXPECT_TRUE(QFileInfo::exists(path("share/applications/" + launchable)));
    EXPECT_EQ(release, QStringLiteral(WIMBLO_VERSION));
    EXPECT_TRUE(rating.startsWith("oars-")) << rating.toStdString();
    EXPECT_FALSE(license.isEmpty());
}

TEST_F(Installed, IconsArePngsOfTheirSizes)
{
    for (int size : {48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        const QString file =
            path(QStringLiteral("share/icons/hicolor/%1x%1/apps/").arg(size) + kAppId + ".png");
        QImageReader reader(file);
        reader.setDecideFormatFromContent(true);
        EXPECT_EQ(reader.format(), QByteArray("png")) << file.toStdString();
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
        EXPECT_EQ(image.size(), QSize(size, size));
        // Drawn, not blank: the corners are clear and the middle is not.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255);
    }
    // No scalable icon is drawn, so none may be announced.
    EXPECT_FALSE(QFileInfo::exists(path("share/icons/hicolor/scalable")));
}

// ------------------------------------------------------------------ the program on X11

struct XWindow {
    QString id, name, instance, cls, size;
    bool operator==(const XWindow& o) const
    {
        return name == o.name && instance == o.instance && cls == o.cls && size == o.size;
    }
};

void PrintTo(const XWindow& w, std::ostream* os)
{
    *os << w.id.toStdString() << " \"" << w.name.toStdString() << "\" (" << w.instance.toStdString() << ", "
        << w.cls.toStdString() << ") " << w.size.toStdString();
}

// The mapped top-level windows of the display, with WM_CLASS as xprop reads it.
QList<XWindow> viewableWindows()
{
    QList<XWindow> out;
    const Ran tree = run(QStringLiteral("xwininfo"), {"-root", "-children"}, 10000);
    static const QRegularExpression line(QStringLiteral("^\\s*(0x[0-9a-f]+) \"(.*)\": .*\\s(\\d+x\\d+)\\+"));
    for (const QString& l : tree.output.split('\n')) {
        const QRegularExpressionMatch m = line.match(l);
        if (!m.hasMatch())
            continue;
        XWindow w{m.captured(1), m.captured(2), {}, {}, m.captured(3)};
        if (!run(QStringLiteral("xwininfo"), {"-id", w.id}, 10000).output.contains("IsViewable"))
            continue;
        static const QRegularExpression cls(QStringLiteral("WM_CLASS\\(STRING\\) = \"([^\"]*)\", \"([^\"]*)\""));
        const QRegularExpressionMatch c = cls.match(run(QStringLiteral("xprop"), {"-id", w.id, "WM_CLASS"}, 10000).output);
        if (c.hasMatch()) {
            w.instance = c.captured(1);
            w.cls = c.captured(2);
        }
        out.append(w);
    }
    return out;
}

// Starts a program on a first run (fresh data folders) and returns its first shown window.
std::optional<XWindow> firstWindowOf(const QString& program)
{
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    for (const char* xdg : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        const QString dir = home.filePath(QString::fromLatin1(xdg));
        QDir().mkpath(dir);
        env.insert(QString::fromLatin1(xdg), dir);
    }
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(program, {});
    std::optional<XWindow> shown;
    engineWaitFor([&] {
        if (p.state() == QProcess::NotRunning)
            return true;
        const QList<XWindow> windows = viewableWindows();
        if (!windows.isEmpty())
            shown = windows.first();
        return shown.has_value();
    });
    // Only this program's windows are on the display: it is gone before the next one starts.
    p.terminate();
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished();
    }
    return shown;
}

TEST_F(Installed, ProgramOpensTheBuildTreesWindowWithTheEntrysWindowClass)
{
    const QString x11Prefix = qEnvironmentVariable(kX11Prefix);
    if (x11Prefix.isEmpty()) {
        // First half: the same test again, on a virtual X display, with this prefix.
        const QString xvfb = tool("xvfb-run");
        ASSERT_FALSE(xvfb.isEmpty());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kX11Prefix), path(QString()));
        QProcess x;
        x.setProcessEnvironment(env);
        x.setProcessChannelMode(QProcess::MergedChannels);
        x.start(xvfb, {"-a", "-s", "-screen 0 1280x800x24", QCoreApplication::applicationFilePath(),
                       "--gtest_filter=Installed.ProgramOpensTheBuildTreesWindowWithTheEntrysWindowClass"});
        ASSERT_TRUE(x.waitForFinished(240000));
        EXPECT_EQ(x.exitCode(), 0) << x.readAll().toStdString();
        return;
    }

    ASSERT_FALSE(tool("xwininfo").isEmpty());
    ASSERT_FALSE(tool("xprop").isEmpty());
    ASSERT_TRUE(viewableWindows().isEmpty()) << "the display is not empty";
    const std::optional<XWindow> installed = firstWindowOf(QDir(x11Prefix).filePath("bin/wimblo"));
    ASSERT_TRUE(installed.has_value()) << "the installed program showed no window";
    const std::optional<XWindow> built = firstWindowOf(QStringLiteral(WIMBLO_BINARY_DIR "/bin/wimblo"));
    ASSERT_TRUE(built.has_value()) << "the build tree's program showed no window";
    EXPECT_EQ(*installed, *built);
    std::printf("installed program's window: %s\n", ::testing::PrintToString(*installed).c_str());

    // The desktop ties the window to the entry through WM_CLASS: the class is StartupWMClass
    // and the instance the name Exec starts.
    QString startupClass, exec;
    QFile f(QDir(x11Prefix).filePath("share/applications/" + kAppId + ".desktop"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    for (const QString& line : QString::fromUtf8(f.readAll()).split('\n')) {
        if (line.startsWith("StartupWMClass="))
            startupClass = line.mid(15);
        else if (line.startsWith("Exec="))
            exec = line.mid(5);
    }
    EXPECT_EQ(installed->cls, startupClass);
    EXPECT_EQ(installed->instance, exec);
}

} // namespace
