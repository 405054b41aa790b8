// The generated home and time-out pages and the background helpers.
#include "engine_Fixture.h"

#include "platform/Seams.h"
#include "platform/WriteAtomic.h"
#include "support/StoreTrouble.h"

#include <QDirIterator>
#include <QImageReader>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QUrl>

#include <optional>

#include <sys/stat.h>

using namespace modKidBrowser;

namespace {
// Reads an expected page from the source tree's tests/kidmode/data folder. A file that cannot be
// opened gives a placeholder text instead, so the comparison fails and prints that text rather
// than stopping the test.
QString expected(const char* name)
{
    QFile f(QStringLiteral(WIMBLO_SOURCE_DIR "/tests/kidmode/data/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("<no expected file>");
    return QString::fromUtf8(f.readAll());
}

// Gives the file's bytes, or the marker text "<missing>" when the file cannot be opened. Callers
// compare the result directly, so a missing file shows up in the failure output.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Builds a site entry with only its name, URL and saved screenshot file name set; every other
// field keeps its default. The file name is relative to the data folder and need not exist.
std::shared_ptr<clsWebsite> pictured(const QString& name, const QString& url, const QString& file)
{
    auto s = std::make_shared<clsWebsite>();
    s->Name = name;
    s->URL = url;
    s->ScreenshotLocalFileName = file;
    return s;
}
} // namespace

// Adds page helpers to EngineTest. picture puts solid blue images into the data folder. homePage
// and timeoutPage build a page, check that it landed under its fixed file name, and return its
// text. bodyLine cuts out the line that carries the body colour and background.
class PagesTest : public EngineTest {
protected:
    // Only the data folder itself is created. A name with a subfolder, such as a thumbnail's,
    // needs that folder to exist already. The format defaults to JPEG, whatever the file's
    // extension says.
    void picture(const QString& name, int w, int h, const char* format = "JPG")
    {
        QDir().mkpath(dataFolder());
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::blue);
        ASSERT_TRUE(img.save(dataFolder() + QLatin1Char('/') + name, format));
    }
    QString homePage(int width = 1280)
    {
        // EXPECT rather than ASSERT, so a wrong path is reported and the text is still read and
        // compared by the caller.
        const QString path = writeHomePage(width);
        EXPECT_EQ(path, dataFolder() + QStringLiteral("/kbhomepage.html"));
        return readAll(path);
    }
    QString timeoutPage()
    {
        const QString path = writeTimeoutPage();
        EXPECT_EQ(path, dataFolder() + QStringLiteral("/kbtimeout.html"));
        return readAll(path);
    }
    // Returns the text from "<body" up to, but not including, the next newline. With no background
    // picture the content div opens on that same line. For example, type 7 gives "<body
    // bgcolor=... ><div id=\"content\">".
    static QString bodyLine(const QString& page)
    {
        const qsizetype at = page.indexOf(QStringLiteral("<body"));
        return page.mid(at, page.indexOf(QLatin1Char('\n'), at) - at);
    }
};

TEST_F(PagesTest, HomePageWithSitesMatchesExpectedFile)
{
    // Settings are stored under the user name as a prefix, "Default" here. Type 1 uses two colour
    // triples. The first triple becomes cColor, checked at the end; the second and the text size
    // reach the page and are compared through the expected file.
    setPref(QStringLiteral("DefaultchkStretch"), QStringLiteral("False"));
    setPref(QStringLiteral("Defaultbgtype"), QStringLiteral("1"));
    setPref(QStringLiteral("Defaultr"), QStringLiteral("10"));
    setPref(QStringLiteral("Defaultg"), QStringLiteral("20"));
    setPref(QStringLiteral("Defaultb"), QStringLiteral("30"));
    setPref(QStringLiteral("Defaultr2"), QStringLiteral("255"));
    setPref(QStringLiteral("Defaultg2"), QStringLiteral("0"));
    setPref(QStringLiteral("Defaultb2"), QStringLiteral("128"));
    setPref(QStringLiteral("DefaulttxtTextSize"), QStringLiteral("18"));
    // The thumbnail size is applied to the larger side. a.jpg (200 x 150) and c.png (150 x 200)
    // already reach 200 and are used as they are. b.jpg (100 x 75) is scaled up to 200 x 150.
    picture(QStringLiteral("a.jpg"), 200, 150);
    picture(QStringLiteral("b.jpg"), 100, 75);
    picture(QStringLiteral("c.png"), 150, 200, "PNG");
    // A stale file under the resized copy's name, so the size check below shows that the build
    // replaced it rather than reusing it.
    writeDataFile(QStringLiteral("Default_thumbs/Resizeb.jpg"), "stale copy of an earlier build");
    // Null entries at both ends must be skipped. The names and URLs carry HTML and quote
    // characters, a non-web scheme, and a screenshot name that does not exist; the expected file
    // fixes how each one is written out.
    aClsWebsites = {nullptr,
                    pictured(QStringLiteral("<b>Tom & Jerry's</b>"), QStringLiteral("http://www.example.com/it's.html?a=1&b=2"), QStringLiteral("a.jpg")),
                    pictured(QStringLiteral("Files"), QStringLiteral("ftp://files.example.com/"), QStringLiteral("b.jpg")),
                    pictured(QStringLiteral("Plain"), QStringLiteral("https://plain.example.com/"), QStringLiteral("c.png")),
                    pictured(QStringLiteral("Script"), QStringLiteral("javascript:alert('x')"), QStringLiteral("it's <x>.jpg")),
                    nullptr};
    // At 880 pixels the page has three columns. Comparing std::string values lets a failure print
    // both pages in full.
    EXPECT_EQ(homePage(880).toStdString(), expected("engine_home_sites.html").toStdString());

    // Only the 100 x 75 thumbnail got a copy: 200 x 150 JPEG, replacing the stale one.
    QImageReader copy(dataFolder() + QStringLiteral("/Default_thumbs/Resizeb.jpg"));
    EXPECT_EQ(copy.size(), QSize(200, 150));
    EXPECT_EQ(copy.format(), QByteArray("jpeg"));
    EXPECT_FALSE(QFileInfo::exists(dataFolder() + QStringLiteral("/Default_thumbs/Resizea.jpg")));
    EXPECT_FALSE(QFileInfo::exists(dataFolder() + QStringLiteral("/Default_thumbs/Resizec.png")));
    // Index 2 is b.jpg, the only site whose picture was too small, so it alone points at its copy.
    EXPECT_EQ(aClsWebsites[2]->ScreenshotToUse, QStringLiteral("Default_thumbs/Resizeb.jpg"));
    // a.jpg already fits the thumbnail size, so the page uses the saved file name unchanged.
    EXPECT_EQ(aClsWebsites[1]->ScreenshotToUse, QStringLiteral("a.jpg"));
    // Type 1 takes the page colour from the first triple: 10, 20, 30.
    EXPECT_EQ(cColor, QColor(10, 20, 30));
}

TEST_F(PagesTest, EmptyHomePageMatchesExpectedFile)
{
    // The colour is reset here so that the page colour in the expected file does not depend on
    // earlier builds.
    cColor = QColor(0, 0, 0);
    EXPECT_EQ(homePage().toStdString(), expected("engine_home_empty.html").toStdString());
    // The missing background file was made from built-in picture 1 and its name stored.
    const QImage bg(dataFolder() + QStringLiteral("/Defaultbackground.jpg"));
    ASSERT_FALSE(bg.isNull());
    // Compared with a tolerance, because JPEG encoding shifts pixel values a little.
    EXPECT_TRUE(nearColour(bg.pixelColor(10, 10), backgroundColour(1)));
    EXPECT_EQ(pref(QStringLiteral("DefaultbkgImageName")), QStringLiteral("Defaultbackground.jpg"));
    // A list of nothing but null entries must give the same page as no sites at all.
    aClsWebsites = {nullptr, nullptr};
    EXPECT_EQ(homePage().toStdString(), expected("engine_home_empty.html").toStdString());
}

TEST_F(PagesTest, ColumnCount)
{
    // Each case is {page width, thumbnail size, expected columns}. At least one column is always
    // expected, even for width 0. Halving the thumbnail from 200 to 100 at width 1280 raises the
    // count from 4 to 9, not 8.
    const int cases[][3] = {{1280, 200, 4}, {660, 200, 2}, {440, 200, 1}, {400, 200, 1}, {220, 200, 1},
                            {0, 200, 1}, {1280, 100, 9}};
    for (const auto& c : cases)
        EXPECT_EQ(homePageColumns(c[0], c[1]), c[2]) << c[0] << " " << c[1];
}

TEST_F(PagesTest, RowsCloseCleanly)
{
    // With three columns, n sites fill (n + 2) / 3 rows; for example, 4 sites give 2 rows. 3 and 6
    // fill their last row exactly, while 4 leaves one site there and two empty cells.
    for (int n : {3, 4, 6}) {
        aClsWebsites.clear();
        for (int i = 0; i < n; ++i)
            aClsWebsites.push_back(pictured(QStringLiteral("S%1").arg(i), QStringLiteral("http://s%1.example.com/").arg(i),
                                            QStringLiteral("none.jpg")));
        const QString page = homePage(880);   // 3 columns
        EXPECT_EQ(page.count(QStringLiteral("<tr>\n")), (n + 2) / 3) << n;
        if (n % 3 == 0)
            EXPECT_TRUE(page.contains(QStringLiteral("</table></td>\n</tr>\n</table>\n</div>"))) << n;
        else
            EXPECT_TRUE(page.contains(QStringLiteral("</table></td>\n<td></td><td></td></tr></table>\n</div>"))) << n;
    }
}

TEST_F(PagesTest, BackgroundTypes)
{
    // chosen.png is the stored picture name, while Defaultbackground.jpg is the user's own
    // background file. Types 3 and 2 show which of the two each type uses.
    setPref(QStringLiteral("DefaultbkgImageName"), QStringLiteral("chosen.png"));
    picture(QStringLiteral("chosen.png"), 40, 30, "PNG");
    cColor = QColor(1, 2, 3);

    setPref(QStringLiteral("Defaultbgtype"), QStringLiteral("3"));
    QString page = homePage();
    // Type 3 shows the user's own background file, not the stored name, and uses cColor as the
    // page colour.
    EXPECT_TRUE(page.contains(QStringLiteral("<body bgcolor=\"rgb(1, 2, 3)\" style=\"background-color: rgb(1, 2, 3);\">\n<img src=\"Defaultbackground.jpg\" id=\"bg\" />\n<div id=\"content\">")));
    EXPECT_FALSE(QFileInfo::exists(dataFolder() + QStringLiteral("/Defaultbackground.jpg")));   // the repair checks chosen.png
    page = timeoutPage();
    // The time-out page gets black in place of cColor under type 3.
    EXPECT_TRUE(page.contains(QStringLiteral("<body bgcolor=\"rgb(0, 0, 0)\" style=\"background-color: rgb(0, 0, 0);\">\n<img src=\"Defaultbackground.jpg\" id=\"bg\" />\n<div id=\"content\">")));

    setPref(QStringLiteral("Defaultbgtype"), QStringLiteral("2"));
    // Type 2 shows the stored picture itself.
    EXPECT_TRUE(homePage().contains(QStringLiteral("<body bgcolor=\"rgb(1, 2, 3)\" style=\"background-color: rgb(1, 2, 3);\">\n<img src=\"chosen.png\" id=\"bg\" />\n<div")));
    EXPECT_TRUE(timeoutPage().contains(QStringLiteral("<body bgcolor=\"rgb(0, 0, 0)\" style=\"background-color: rgb(0, 0, 0);\">\n<img src=\"chosen.png\" id=\"bg\" />\n<div")));

    // Numbers outside the known types give no picture line at all; the content div follows the
    // body tag directly.
    for (const char* t : {"7", "-1"}) {
        setPref(QStringLiteral("Defaultbgtype"), QLatin1String(t));
        EXPECT_EQ(bodyLine(homePage()), QStringLiteral("<body bgcolor=\"rgb(1, 2, 3)\" style=\"background-color: rgb(1, 2, 3);\"><div id=\"content\">")) << t;
        EXPECT_EQ(bodyLine(timeoutPage()), QStringLiteral("<body bgcolor=\"rgb(0, 0, 0)\" style=\"background-color: rgb(0, 0, 0);\"><div id=\"content\">")) << t;
    }

    // Type 0 (also a text that is no number): a new colour at every build, channels from 2 up.
    setPref(QStringLiteral("Defaultbgtype"), QStringLiteral("abc"));
    QSet<QString> bodies;
    // Five builds must produce more than one distinct body line, and each body line must match the
    // cColor left by its own build.
    for (int i = 0; i < 5; ++i) {
        const QString body = bodyLine(homePage());
        bodies << body;
        const QString colour = QStringLiteral("rgb(%1, %2, %3)").arg(cColor.red()).arg(cColor.green()).arg(cColor.blue());
        EXPECT_EQ(body, QStringLiteral("<body bgcolor=\"%1\" style=\"background-color: %1;\"><div id=\"content\">").arg(colour));
        EXPECT_GE(std::min({cColor.red(), cColor.green(), cColor.blue()}), 2);
        // Under type 0 the time-out page does not fall back to black.
        EXPECT_FALSE(bodyLine(timeoutPage()).contains(QStringLiteral("rgb(0, 0, 0)")));
    }
    EXPECT_GT(bodies.size(), 1);
}

TEST_F(PagesTest, OutOfRangeValuesAreClamped)
{
    setPref(QStringLiteral("Defaultbgtype"), QStringLiteral("1"));
    // Out-of-range channels are clamped: 999 becomes 255, -20 becomes 0, and "x" becomes 0, giving
    // rgb(255, 0, 0). A text size that carries extra CSS is cut to its leading number, 14.
    setPref(QStringLiteral("Defaultr"), QStringLiteral("999"));
    setPref(QStringLiteral("Defaultg"), QStringLiteral("-20"));
    setPref(QStringLiteral("Defaultb"), QStringLiteral("x"));
    setPref(QStringLiteral("Defaultr2"), QStringLiteral("300"));
    setPref(QStringLiteral("DefaulttxtTextSize"), QStringLiteral("14px;} body{display:none"));
    setPref(QStringLiteral("DefaulttxtThumbSize"), QStringLiteral("0"));
    picture(QStringLiteral("t.jpg"), 100, 50);
    aClsWebsites = {pictured(QStringLiteral("T"), QStringLiteral("http://t.example.com/"), QStringLiteral("t.jpg"))};
    const QString page = homePage(300);
    // A single site at width 300 still gives one column, and the body keeps the clamped colour.
    EXPECT_EQ(bodyLine(page), QStringLiteral("<body bgcolor=\"rgb(255, 0, 0)\" style=\"background-color: rgb(255, 0, 0);\"><div id=\"content\">"));
    // The second triple clamps too: r2 300 becomes 255, and the unset g2 and b2 read as 0.
    EXPECT_TRUE(page.contains(QStringLiteral("color: rgb(255, 0, 0);")));
    EXPECT_TRUE(page.contains(QStringLiteral("font-size: 14px;\n")));
    EXPECT_FALSE(page.contains(QStringLiteral("display:none")));
    // Thumbnail size 0 means the default 200: the copy is 200 x 100.
    EXPECT_EQ(QImageReader(dataFolder() + QStringLiteral("/Default_thumbs/Resizet.jpg")).size(), QSize(200, 100));
    EXPECT_EQ(bodyLine(timeoutPage()), QStringLiteral("<body bgcolor=\"rgb(255, 0, 0)\" style=\"background-color: rgb(255, 0, 0);\"><div id=\"content\">"));

    setPref(QStringLiteral("DefaulttxtTextSize"), QStringLiteral("100000"));
    // Large text sizes are capped at 200px.
    EXPECT_TRUE(homePage().contains(QStringLiteral("font-size: 200px;\n")));
}

TEST_F(PagesTest, UnusableBackgroundNameFallsBackToTheUsersFile)
{
    // A stored name that leads out of the data folder is not used. Nothing is written beside the
    // data folder, the user's own file is made instead, and its name replaces the stored one.
    setPref(QStringLiteral("DefaultbkgImageName"), QStringLiteral("../escape.jpg"));
    homePage();
    EXPECT_FALSE(QFileInfo::exists(dataHome() + QStringLiteral("/escape.jpg")));
    EXPECT_TRUE(QFileInfo::exists(dataFolder() + QStringLiteral("/Defaultbackground.jpg")));
    EXPECT_EQ(pref(QStringLiteral("DefaultbkgImageName")), QStringLiteral("Defaultbackground.jpg"));
}

// Another copy writing the store when a page finds its background missing: the page still gets
// built-in picture 1, under the name the store holds.
TEST_F(PagesTest, AMissingBackgroundIsWrittenAlsoWhileTheStoreTakesNoWrites)
{
    setPref(QStringLiteral("DefaultbkgImageName"), QStringLiteral("Defaultbackground.jpg"));
    const QString file = dataFolder() + QStringLiteral("/Defaultbackground.jpg");
    ASSERT_FALSE(QFileInfo::exists(file));
    // Holds the prefs store so that the page cannot write its settings. The background file must
    // still be written.
    HeldStore writer(modVaultmere::prefsPath, HeldStore::Mode::Immediate);
    ASSERT_TRUE(writer.held());
    EXPECT_TRUE(homePage().contains(QStringLiteral("<img src=\"Defaultbackground.jpg\" id=\"bg\" />")));
    const QImage written(file);
    EXPECT_FALSE(written.isNull());
    // Compared by size with bkgPic01.jpg, the cached copy of built-in picture 1 that
    // makeDefaultPicture leaves in the data folder.
    EXPECT_EQ(written.size(), QImage(dataFolder() + QStringLiteral("/bkgPic01.jpg")).size());
}

// A page that fills in a missing background file puts its file in place only while the name is
// still free: a picture another copy puts there at that very moment stays, on each of the page's
// ways to fill it in.
TEST_F(PagesTest, APictureAnotherCopyPutsInPlaceWhileAPageFillsInTheMissingFileStays)
{
    // Each case names a user and says whether the store is held by another writer and whether the
    // stored name points at a different file than the user's own.
    struct Case {
        const char* name;
        const char* user;
        bool storeTakesWrites;
        bool sharedNameOfAnOlderVersion;
    };
    const Case cases[] = {
        {"written while the page holds the store", "Default", true, false},
        {"written after the page gave up on a store taking no writes", "Default", false, false},
        {"an older version's shared picture copied to the user's own file", "Ann.", true, true},
    };
    const QByteArray theirs("the picture another copy put in place");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString user = QLatin1String(c.user);
        // The user's own background file name. For "Ann." it differs from Annbackground.jpg,
        // because a name that loses characters gets a digest.
        const QString own = userBackgroundFileName(user);
        const QString file = dataFolder() + u'/' + own;
        // Each case starts with the user's own file missing, so the page has to fill it in.
        QFile::remove(file);
        setPref(QStringLiteral("currUser"), user);
        if (c.sharedNameOfAnOlderVersion) {
            // The stored name points at Annbackground.jpg, which exists, so the page copies that
            // picture to the user's own file rather than making a built-in one.
            setPref(user + QStringLiteral("bkgImageName"), QStringLiteral("Annbackground.jpg"));
            QDir().mkpath(dataFolder());
            ASSERT_TRUE(platform::writeAtomic(dataFolder() + QStringLiteral("/Annbackground.jpg"), "the shared picture"));
        } else {
            setPref(user + QStringLiteral("bkgImageName"), own);
        }
        // The other copy's file lands just before the page's own would.
        const platform::Hooks saved = platform::hooks();
        const auto restore = qScopeGuard([&] { platform::hooks() = saved; });
        // Runs just before a file is put in place. NewOnly creates the target only if it is
        // absent, so the other copy's file lands first and the page's own placing must not
        // overwrite it.
        platform::hooks().beforePlacing = [&](const QString& path) {
            QFile other(path);
            if (path == file && other.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                other.write(theirs);
        };
        // Only the second case holds the store, so the page cannot write while it fills in the
        // file.
        std::optional<HeldStore> writer;
        if (!c.storeTakesWrites) {
            writer.emplace(modVaultmere::prefsPath, HeldStore::Mode::Immediate);
            ASSERT_TRUE(writer->held());
        }

        EXPECT_TRUE(homePage().contains(QStringLiteral("<img src=\"") + own + QStringLiteral("\" id=\"bg\" />")));
        // Releases the store before the stored name is read back.
        writer.reset();
        const QByteArray now = readBytes(file);
        // Compared with == so that a failure prints the byte count instead of dumping binary
        // picture data.
        EXPECT_TRUE(now == theirs) << "the page's own file of " << now.size() << " bytes took its place";
        EXPECT_EQ(pref(user + QStringLiteral("bkgImageName")), own);
        // No temporary file from the atomic writer, hidden ones included, may be left behind by
        // the lost race.
        EXPECT_EQ(QDir(dataFolder()).entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden), QStringList());
    }
}

TEST_F(PagesTest, MakeHomePageCallsTheCaptionHookAndNeedsAViewer)
{
    int calls = 0;
    // MakeHomePage must call the caption hook once even when it has no viewer, and must not leave
    // the loading flag set.
    setCaptionHook = [&] { ++calls; };
    MakeHomePage(nullptr);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(QFileInfo::exists(dataFolder() + QStringLiteral("/kbhomepage.html")));
    EXPECT_FALSE(modGlobals::bLoadingHomePage);
}

TEST_F(PagesTest, UnwritablePageFileIsReportedAsNothingWritten)
{
    // A folder at the page's path makes the write fail; the caller then gets an empty path rather
    // than the file name.
    QDir().mkpath(dataFolder() + QStringLiteral("/kbhomepage.html"));   // a folder in the way
    EXPECT_TRUE(writeHomePage(800).isEmpty());
}

TEST_F(PagesTest, TimeoutPageMatchesExpectedFiles)
{
    // The first build also makes the missing background file and stores its name, as the home page
    // does.
    EXPECT_EQ(timeoutPage().toStdString(), expected("engine_timeout_default.html").toStdString());
    EXPECT_TRUE(QFileInfo::exists(dataFolder() + QStringLiteral("/Defaultbackground.jpg")));
    EXPECT_EQ(pref(QStringLiteral("DefaultbkgImageName")), QStringLiteral("Defaultbackground.jpg"));

    // A second user, Kim, with type 1 and a partly set second triple. The time-up message carries
    // markup and an ampersand, and the expected file fixes how they are written out.
    setPref(QStringLiteral("currUser"), QStringLiteral("Kim"));
    setPref(QStringLiteral("KimchkStretch"), QStringLiteral("False"));
    setPref(QStringLiteral("Kimbgtype"), QStringLiteral("1"));
    setPref(QStringLiteral("Kimr2"), QStringLiteral("255"));
    setPref(QStringLiteral("Kimg2"), QStringLiteral("255"));
    modLanguages::aLangData = QStringList{QStringLiteral("<MSG_TIMEUP><b>Stop</b> & go</MSG_TIMEUP>")};
    EXPECT_EQ(timeoutPage().toStdString(), expected("engine_timeout_colour.html").toStdString());
    EXPECT_TRUE(QFileInfo::exists(dataFolder() + QStringLiteral("/Kimbackground.jpg")));
}

// ------------------------------------------------------------------ backgrounds

TEST_F(PagesTest, BuiltInBackgroundPictures)
{
    const QString target = dataFolder() + QStringLiteral("/Defaultbackground.jpg");
    QDir().mkpath(dataFolder());
    // Index 5 writes the target, caches the built-in picture as bkgPic05.jpg, and stores the
    // target's file name for the current user.
    makeDefaultPicture(target, 5);
    const QImage img(target);
    ASSERT_FALSE(img.isNull());
    EXPECT_TRUE(nearColour(img.pixelColor(5, 5), backgroundColour(5)));
    EXPECT_TRUE(QFileInfo::exists(dataFolder() + QStringLiteral("/bkgPic05.jpg")));
    EXPECT_EQ(pref(QStringLiteral("DefaultbkgImageName")), QStringLiteral("Defaultbackground.jpg"));

    setPref(QStringLiteral("DefaultbkgImageName"), QStringLiteral("unchanged"));
    // Indexes 0, 13 and -1 are all refused: nothing is written and the stored name stays.
    for (int index : {0, 13, -1}) {
        makeDefaultPicture(dataFolder() + QStringLiteral("/other.jpg"), index);
        EXPECT_FALSE(QFileInfo::exists(dataFolder() + QStringLiteral("/other.jpg"))) << index;
        EXPECT_EQ(pref(QStringLiteral("DefaultbkgImageName")), QStringLiteral("unchanged"));
    }
    // A picture that could not be written leaves the stored name alone.
    makeDefaultPicture(dataFolder() + QStringLiteral("/no/such/folder/x.jpg"), 2);
    EXPECT_EQ(pref(QStringLiteral("DefaultbkgImageName")), QStringLiteral("unchanged"));
    EXPECT_TRUE(QFileInfo::exists(dataFolder() + QStringLiteral("/bkgPic02.jpg")));   // the cache is made all the same
    // An empty target writes nothing and stores nothing.
    makeDefaultPicture(QString(), 3);
    EXPECT_EQ(pref(QStringLiteral("DefaultbkgImageName")), QStringLiteral("unchanged"));
}

TEST_F(PagesTest, ChosenBackgroundPictures)
{
    // The picture is decoded from the source and written once as JPEG into the target; the
    // source itself is never touched.
    QTemporaryDir elsewhere;
    // A real PNG under a name with an unknown extension, outside the data folder. It must be
    // decoded by its content, not by its name.
    const QString far = elsewhere.path() + QStringLiteral("/prefs.rsd");
    QImage pic(30, 20, QImage::Format_RGB32);
    pic.fill(Qt::green);
    ASSERT_TRUE(pic.save(far, "PNG"));
    const QByteArray farBytes = readBytes(far);
    QDir().mkpath(dataFolder());
    const QString target = dataFolder() + QStringLiteral("/own.jpg");
    // Index 0 with a source means "use this picture". The target's file name, not the source's, is
    // stored.
    makeDefaultPicture(target, 0, far);
    EXPECT_EQ(QImageReader(target).format(), QByteArray("jpeg"));
    EXPECT_EQ(QImageReader(target).size(), QSize(30, 20));
    EXPECT_TRUE(nearColour(QImage(target).pixelColor(15, 10), QColor(Qt::green)));
    EXPECT_EQ(readBytes(far), farBytes);
    EXPECT_EQ(pref(QStringLiteral("DefaultbkgImageName")), QStringLiteral("own.jpg"));
    // The output takes the target's name exactly; no extension is appended to the source's name.
    EXPECT_FALSE(QFileInfo::exists(dataFolder() + QStringLiteral("/prefs.rsd.jpg")));

    // The source may be the target itself.
    picture(QStringLiteral("mine.png"), 30, 20, "PNG");
    const QString mine = dataFolder() + QStringLiteral("/mine.png");
    // Source and target being the same file rewrites it as JPEG in place, keeping its .png name.
    makeDefaultPicture(mine, 0, mine);
    EXPECT_EQ(QImageReader(mine).format(), QByteArray("jpeg"));
    EXPECT_EQ(pref(QStringLiteral("DefaultbkgImageName")), QStringLiteral("mine.png"));

    // No picture, or nowhere to write it: nothing written, nothing stored.
    writeDataFile(QStringLiteral("notes.txt"), "not a picture");
    const QString notes = dataFolder() + QStringLiteral("/notes.txt");
    makeDefaultPicture(dataFolder() + QStringLiteral("/fromnotes.jpg"), 0, notes);
    EXPECT_FALSE(QFileInfo::exists(dataFolder() + QStringLiteral("/fromnotes.jpg")));
    EXPECT_EQ(readAll(notes), QStringLiteral("not a picture"));
    makeDefaultPicture(dataFolder() + QStringLiteral("/no/such/folder/x.jpg"), 0, far);
    makeDefaultPicture(QString(), 0, far);
    const QString pipe = dataFolder() + QStringLiteral("/pipe.png");
    // A named pipe with a picture name and no writer. Opening it for reading would wait for a
    // writer, so this test only finishes if the call refuses the pipe.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    makeDefaultPicture(dataFolder() + QStringLiteral("/frompipe.jpg"), 0, pipe);
    EXPECT_FALSE(QFileInfo::exists(dataFolder() + QStringLiteral("/frompipe.jpg")));
    // None of the failed calls changed the stored name.
    EXPECT_EQ(pref(QStringLiteral("DefaultbkgImageName")), QStringLiteral("mine.png"));
}

TEST_F(PagesTest, RandomColourChannelsStayInRange)
{
    int lo = 255, hi = 0;
    // 500 draws should cover the range: every channel stays between 2 and 255, while the lowest
    // value seen falls below 20 and the highest rises above 235.
    for (int i = 0; i < 500; ++i) {
        const QColor c = randomColor();
        for (int v : {c.red(), c.green(), c.blue()}) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    EXPECT_GE(lo, 2);
    EXPECT_LE(hi, 255);
    EXPECT_LT(lo, 20);
    EXPECT_GT(hi, 235);
}

TEST_F(PagesTest, UserBackgroundFileNames)
{
    EXPECT_EQ(userBackgroundFileName(QStringLiteral("Default")), QStringLiteral("Defaultbackground.jpg"));
    // A name made only of letters, digits and underscores is kept whole.
    EXPECT_EQ(userBackgroundFileName(QStringLiteral("Kim_Lee2")), QStringLiteral("Kim_Lee2background.jpg"));
    // A name that lost characters also carries a digest of the whole name.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^KimLee_2-[0-9a-f]{32}background\\.jpg$"))
                    .match(userBackgroundFileName(QStringLiteral("../Kim Lee_2")))
                    .hasMatch());
    // A long name is cut to 64 characters, then followed by a dash, the 32-digit digest and the 14
    // characters of "background.jpg".
    EXPECT_EQ(userBackgroundFileName(QString(200, QLatin1Char('a'))).size(), 64 + 1 + 32 + 14);
    // Dropping the dot must not make "Ann." share "Ann"'s file, and the digest keeps "Ann." and
    // "Ann!" apart.
    EXPECT_NE(userBackgroundFileName(QStringLiteral("Ann.")), userBackgroundFileName(QStringLiteral("Ann")));
    EXPECT_NE(userBackgroundFileName(QStringLiteral("Ann.")), userBackgroundFileName(QStringLiteral("Ann!")));
    // Names in any script fit a file name in bytes, with the writer's temporary suffix
    // (".<13 characters>.tmp"), and stay apart; a name that fits keeps its file.
    const QString cjk(64, QChar(0x8A9E));
    EXPECT_EQ(userBackgroundFileName(cjk), cjk + QStringLiteral("background.jpg"));
    for (const QString& user : {cjk + u'.', cjk + u'!'}) {
        // Adding the writer's 18-byte temporary suffix must stay within a 255-byte file name, and
        // the atomic write must actually succeed.
        EXPECT_LE(userBackgroundFileName(user).toUtf8().size() + 18, 255) << user.size();
        ASSERT_TRUE(platform::writeAtomic(dataFolder() + u'/' + userBackgroundFileName(user), "x"));
    }
    EXPECT_NE(userBackgroundFileName(cjk + u'.'), userBackgroundFileName(cjk + u'!'));
}

namespace {
// Each picture file of the data folder and of its folders by name relative to it, with the file
// number it has now: an atomic write gives a new one, so an unchanged number means the file was
// not written.
QMap<QString, quint64> pictureFiles(const QString& folder)
{
    QMap<QString, quint64> out;
    const QDir top(folder);
    // Counts only .jpg and .png files, searching subfolders too, so thumbnails and resized copies
    // are both included.
    for (QDirIterator it(folder, {QStringLiteral("*.jpg"), QStringLiteral("*.png")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = it.next();
        struct stat st {};
        // Keyed by path relative to the data folder, so the maps from two scans compare directly.
        if (::stat(QFile::encodeName(path).constData(), &st) == 0)
            out.insert(top.relativeFilePath(path), quint64(st.st_ino));
    }
    return out;
}
} // namespace

TEST_F(PagesTest, ThumbnailsAreWrittenOnlyWhenMissingOrTheirSourceChanged)
{
    // The 13 built-in sites and two saved pictures, one of which needs a resized copy.
    picture(QStringLiteral("big.png"), 300, 150, "PNG");
    picture(QStringLiteral("fits.png"), 200, 100, "PNG");
    // The built-in list gives sites 0 to 12. The two saved sites are appended as 13 (big.png) and
    // 14 (fits.png), each with its full path after "saved,".
    QString list = modDefaults::defaultWebsites();
    for (const char* name : {"big.png", "fits.png"})
        list += QStringLiteral("S|http://s.example.com/|True|True|True|True|True|saved,%1/%2|True*^*")
                    .arg(dataFolder(), QLatin1String(name));
    setPref(QStringLiteral("DefaultSiteList"), list);
    // Each call reloads the site list and builds the home page, as a start or Apply would.
    auto load = [] {
        LoadPages();
        return writeHomePage(1280);
    };
    ASSERT_FALSE(load().isEmpty());
    const QMap<QString, quint64> first = pictureFiles(dataFolder());
    ASSERT_TRUE(first.contains(QStringLiteral("Default_thumbs/0.jpg")) && first.contains(QStringLiteral("Default_thumbs/12.jpg")));
    // big.png (300 x 150) needs a copy at size 200, while fits.png (200 x 100) is used as it is.
    ASSERT_TRUE(first.contains(QStringLiteral("Default_thumbs/Resizebig.png")));
    EXPECT_FALSE(first.contains(QStringLiteral("Default_thumbs/Resizefits.png")));

    // A second load and build (a start, Apply, entering Kid Mode) writes no picture at all.
    ASSERT_FALSE(load().isEmpty());
    EXPECT_EQ(pictureFiles(dataFolder()), first);
    EXPECT_EQ(aClsWebsites[13]->ScreenshotToUse, QStringLiteral("Default_thumbs/Resizebig.png"));
    // 300 x 150 scaled to a larger side of 200 gives 200 x 100.
    EXPECT_EQ(aClsWebsites[13]->ScreenshotResize().size(), QSize(200, 100));
    EXPECT_EQ(aClsWebsites[0]->Screenshot().size(), QSize(200, 133));   // decoded when asked for
    const QString page = readAll(dataFolder() + QStringLiteral("/kbhomepage.html"));
    EXPECT_TRUE(page.contains(QStringLiteral("src='Default_thumbs/Resizebig.png'")));
    EXPECT_TRUE(page.contains(QStringLiteral("src='fits.png'")));

    // What makes a picture again: a missing file, a changed source, a file changed by others,
    // another thumbnail size, a damaged index. Only the pictures concerned are written.
    QFile::remove(dataFolder() + QStringLiteral("/Default_thumbs/3.jpg"));
    picture(QStringLiteral("big.png"), 400, 100, "PNG");   // same name, new picture
    picture(QStringLiteral("Default_thumbs/5.jpg"), 10, 10);   // someone else's picture under a thumbnail's name
    ASSERT_FALSE(load().isEmpty());
    QMap<QString, quint64> now = pictureFiles(dataFolder());
    EXPECT_TRUE(now.contains(QStringLiteral("Default_thumbs/3.jpg")));
    QStringList written;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        // (a removed file's number may come back with its new file)
        if (it.key() != QLatin1String("Default_thumbs/3.jpg") && first.value(it.key()) != it.value())
            written << it.key();
    }
    // QMap keeps keys sorted, so the list is in name order. 3.jpg is checked above, and nothing
    // else may have been written.
    EXPECT_EQ(written, QStringList({QStringLiteral("Default_thumbs/5.jpg"), QStringLiteral("Default_thumbs/Resizebig.png")}));
    // Built-in 5 is portrait, so its height, the larger side, takes the thumbnail size of 200.
    EXPECT_EQ(QImageReader(dataFolder() + QStringLiteral("/Default_thumbs/5.jpg")).size().height(), 200);   // a portrait built-in
    // 400 x 100 becomes 200 x 50.
    EXPECT_EQ(QImageReader(dataFolder() + QStringLiteral("/Default_thumbs/Resizebig.png")).size(), QSize(200, 50));

    const QMap<QString, quint64> before = pictureFiles(dataFolder());
    // A new thumbnail size must rewrite all 13 built-in thumbnails. fits.png (200 x 100) now needs
    // a copy of 120 x 60.
    setPref(QStringLiteral("DefaulttxtThumbSize"), QStringLiteral("120"));
    ASSERT_FALSE(load().isEmpty());
    now = pictureFiles(dataFolder());
    for (int i = 0; i < 13; ++i)
        EXPECT_NE(now.value(QStringLiteral("Default_thumbs/%1.jpg").arg(i)), before.value(QStringLiteral("Default_thumbs/%1.jpg").arg(i))) << i;
    EXPECT_EQ(QImageReader(dataFolder() + QStringLiteral("/Default_thumbs/0.jpg")).size().width(), 120);
    EXPECT_EQ(QImageReader(dataFolder() + QStringLiteral("/Default_thumbs/Resizefits.png")).size(), QSize(120, 60));

    const QMap<QString, quint64> settled = pictureFiles(dataFolder());
    // An index that cannot be read is treated as empty: the pictures are made again, and the index
    // written then lets the next load write nothing.
    writeDataFile(QStringLiteral("Default_thumbs/kbthumbs.idx"), QByteArray(5000, '\t') + "\n\n\x01garbage");
    ASSERT_FALSE(load().isEmpty());
    now = pictureFiles(dataFolder());
    EXPECT_NE(now.value(QStringLiteral("Default_thumbs/0.jpg")), settled.value(QStringLiteral("Default_thumbs/0.jpg")));
    EXPECT_NE(now.value(QStringLiteral("Default_thumbs/Resizebig.png")), settled.value(QStringLiteral("Default_thumbs/Resizebig.png")));
    ASSERT_FALSE(load().isEmpty());
    EXPECT_EQ(pictureFiles(dataFolder()), now);
}

namespace {
quint64 fileNumber(const QString& path)
{
    struct stat st {};
    // The file's inode number, or 0 when it does not exist.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? quint64(st.st_ino) : 0;
}

// The file the home page shows for its first site.
QString firstSitePicture(const QString& page)
{
    // The first site's thumbnail has a 5-pixel border. The address is percent-decoded back to a
    // path relative to the data folder.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("<img border='5' src='([^']*)'")).match(page);
    return m.hasMatch() ? QUrl::fromPercentEncoding(m.captured(1).toUtf8()) : QString();
}

// %1 is used twice: once as the host, and once as the built-in picture name after "Local,".
const QString kBuiltInEntry = QStringLiteral("Site|http://%1.example.com/|True|True|True|True|True|Local,%1|True*^*");
} // namespace

// Two copies of the program running for two users on one data folder.
TEST_F(PagesTest, EachUserKeepsThumbnailsAndTheirIndexApart)
{
    // Each user has a different built-in site, so their pictures differ in content.
    setPref(QStringLiteral("AnnSiteList"), kBuiltInEntry.arg(QStringLiteral("Disney")));
    setPref(QStringLiteral("BobSiteList"), kBuiltInEntry.arg(QStringLiteral("StarFall")));
    auto build = [this](const QString& user) {
        setPref(QStringLiteral("currUser"), user);
        LoadPages();
        return writeHomePage(1280);
    };
    ASSERT_FALSE(build(QStringLiteral("Ann")).isEmpty());
    // A copy of Ann's entries, taken before Bob's load replaces the list.
    const auto ann = aClsWebsites;
    ASSERT_EQ(ann.size(), 1u);
    ASSERT_TRUE(ann[0]);
    // The picture path resolved for Ann's only site; its bytes and file number are compared later.
    const QString annPicture = ann[0]->ScreenShotLocalPath;
    const QByteArray annBytes = readBytes(annPicture);
    const quint64 annFile = fileNumber(annPicture);

    ASSERT_FALSE(build(QStringLiteral("Bob")).isEmpty());
    ASSERT_TRUE(aClsWebsites[0]);
    // Bob gets his own file, not Ann's file rewritten.
    EXPECT_NE(aClsWebsites[0]->ScreenShotLocalPath, annPicture);
    EXPECT_NE(readBytes(aClsWebsites[0]->ScreenShotLocalPath), annBytes);

    // Ann's copy shows its home page again: still her own picture, which nobody wrote meanwhile.
    setPref(QStringLiteral("currUser"), QStringLiteral("Ann"));
    // Ann's entries come back while the current user is again Ann.
    aClsWebsites = ann;
    const QString shown = firstSitePicture(readAll(writeHomePage(1280)));
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(readBytes(dataFolder() + QLatin1Char('/') + shown), annBytes) << qPrintable(shown);
    // Showing the page again must not rewrite her picture, so its file number is unchanged.
    EXPECT_EQ(fileNumber(annPicture), annFile);
    // Her next load finds her index as she left it: nothing is made again.
    LoadPages();
    EXPECT_EQ(fileNumber(annPicture), annFile);

    // Only her own folder stays a folder in the page's picture addresses.
    aClsWebsites = {pictured(QStringLiteral("Out"), QStringLiteral("http://o.example.com/"), QStringLiteral("../Ann_thumbs/0.jpg"))};
    EXPECT_TRUE(readAll(writeHomePage(1280)).contains(QStringLiteral("src='..%2FAnn_thumbs%2F0.jpg'")));
}

// A damaged index is read no further than its first unusable line, nor further than the sites
// can use; what is not read only means pictures made again.
TEST_F(PagesTest, ADamagedIndexIsNotReadWhole)
{
    // Two built-in sites give an index with a header line and two entries.
    setPref(QStringLiteral("DefaultSiteList"),
            kBuiltInEntry.arg(QStringLiteral("Disney")) + kBuiltInEntry.arg(QStringLiteral("StarFall")));
    auto build = [] {
        LoadPages();
        return writeHomePage(1280);
    };
    ASSERT_FALSE(build().isEmpty());
    QString indexPath;
    // The index's folder depends on the user, so the search covers every subfolder.
    for (QDirIterator it(dataFolder(), {QStringLiteral("kbthumbs.idx")}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();)
        indexPath = it.next();
    ASSERT_FALSE(indexPath.isEmpty());
    const QList<QByteArray> lines = readBytes(indexPath).split('\n');
    // The header line plus the two entries; split adds one more part after the final newline.
    ASSERT_GE(lines.size(), 3);

    QByteArray manyLines;
    for (int i = 0; i < 5000; ++i)
        manyLines += "0\tghost" + QByteArray::number(i) + ".jpg\t200\t200\t1:1:1:1\tbuiltin\n";
    const struct {
        const char* what;
        QByteArray inserted;
    } cases[] = {
        {"a line that does not parse", "not an entry\n"},
        {"a line far too long", "0\t" + QByteArray(100000, 'a') + "\t200\t200\t1:1:1:1\tx\n"},
        {"more lines than the sites can use", manyLines},
    };
    // Each case starts from a fresh build, so the index is whole before damage is inserted.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(build().isEmpty());
        const quint64 before[2] = {fileNumber(aClsWebsites[0]->ScreenShotLocalPath),
                                   fileNumber(aClsWebsites[1]->ScreenShotLocalPath)};
        // The damage comes first; the usable lines of the last build only after it.
        const QByteArray indexNow = readBytes(indexPath);
        const qsizetype headerEnd = indexNow.indexOf('\n') + 1;
        QFile f(indexPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(indexNow.left(headerEnd) + c.inserted + indexNow.mid(headerEnd));
        f.close();
        ASSERT_FALSE(build().isEmpty());
        // Both pictures are made again, because their entries lie past the point where reading
        // stops.
        EXPECT_NE(fileNumber(aClsWebsites[0]->ScreenShotLocalPath), before[0]);
        EXPECT_NE(fileNumber(aClsWebsites[1]->ScreenShotLocalPath), before[1]);
        // The index written then is whole again.
        EXPECT_FALSE(readBytes(indexPath).contains("ghost"));
        EXPECT_LT(readBytes(indexPath).size(), 4096);
    }
}
