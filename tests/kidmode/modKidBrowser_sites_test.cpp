// Site list loading and the built-in default list.
#include "engine_Fixture.h"

#include "kidmode/SiteList.h"

#include <QImageReader>

using namespace modKidBrowser;

class SitesTest : public EngineTest {
protected:
    // Returns the size the image reader reports for dataFolder()/name. A missing or unreadable
    // file gives an invalid size, so size checks on it fail instead of crashing.
    QSize imageSize(const QString& name) const { return QImageReader(dataFolder() + QLatin1Char('/') + name).size(); }
};

// Entries in the default text are joined by "*^*", and each entry ends with that marker. Splitting
// therefore gives 13 entries plus one empty trailing piece. Each entry has nine "|" fields: name,
// URL, five allow flags, a picture reference and a popups flag.
TEST_F(SitesTest, DefaultListHasThirteenEntriesOfNineFields)
{
    const QString text = modDefaults::defaultWebsites();
    const QStringList pieces = text.split(QStringLiteral("*^*"));
    ASSERT_EQ(pieces.size(), 14);
    EXPECT_TRUE(pieces.last().isEmpty());
    const char* names[] = {"Cartoon Network", "Crayola", "Disney", "FunBrain", "KidMango", "Kidz Vidz",
                           "Leading to Reading", "Nickelodeon", "PBSKids", "Poptropica", "SesameStreet",
                           "Starfall", "ZuiTube"};
    const char* pics[] = {"CartoonNetwork", "Crayola", "Disney", "FunBrain", "KidMango", "KidzVidz",
                          "LeadingtoReading", "Nickelodeon", "PBSKids", "Poptropica", "SesameStreet",
                          "Starfall", "ZuiTube"};
    for (int i = 0; i < 13; ++i) {
        const QStringList f = pieces.at(i).split(QLatin1Char('|'));
        ASSERT_EQ(f.size(), 9) << i;
        EXPECT_EQ(f[0], QLatin1String(names[i]));
        EXPECT_TRUE(f[1].startsWith(QLatin1String("http://"))) << i;
        const QString afterHost = f[1].mid(7).section(QLatin1Char('/'), 1);
        // Entry 5 is the one URL ending in a bare "/", and entry 6 is the only one with a path.
        // Every other URL is a host alone.
        if (i == 5)
            EXPECT_TRUE(f[1].endsWith(QLatin1Char('/')) && afterHost.isEmpty()) << f[1].toStdString();
        else if (i == 6)
            EXPECT_EQ(afterHost, QStringLiteral("kids/leadingtoreading/en/leadingtoreading.htm"));
        else
            EXPECT_FALSE(f[1].mid(7).contains(QLatin1Char('/'))) << f[1].toStdString();
        for (int k = 2; k <= 6; ++k)
            EXPECT_EQ(f[k], QStringLiteral("True"));
        // The picture field is "Local," plus a built-in picture name, which for some entries is
        // the site name without its spaces.
        EXPECT_EQ(f[7], QStringLiteral("Local,") + QLatin1String(pics[i]));
        EXPECT_EQ(f[8], QStringLiteral("False"));
    }
}

// With no stored list, LoadPages reads strDefaultWebsites. It is set to the built-in text so this
// load matches the 13 entries checked above.
TEST_F(SitesTest, NoStoredListLoadsTheDefaults)
{
    modDefaults::strDefaultWebsites = modDefaults::defaultWebsites();
    LoadPages();
    ASSERT_EQ(aClsWebsites.size(), 13u);
    for (int i = 0; i < 13; ++i) {
        // Slots in aClsWebsites may be empty for entries that did not load, hence the check before
        // dereferencing.
        const auto& s = aClsWebsites[size_t(i)];
        ASSERT_TRUE(s) << i;
        EXPECT_FALSE(s->AllowPopups);
        EXPECT_TRUE(s->AllowPageChange && s->AllowPreDirs && s->AllowParallel && s->AllowSubDirs && s->AllowSubDomains);
        // In the user's own folder.
        EXPECT_EQ(s->ScreenshotLocalFileName, QStringLiteral("Default_thumbs/%1.jpg").arg(i));
        EXPECT_EQ(s->ScreenShotLocalPath, dataFolder() + QLatin1Char('/') + s->ScreenshotLocalFileName);
        const QSize sz = imageSize(s->ScreenshotLocalFileName);
        // By default thumbnails are scaled to fit a 200-pixel box, so the longer side is 200
        // whatever the picture's shape.
        EXPECT_EQ(std::max(sz.width(), sz.height()), 200) << i;
    }
    EXPECT_EQ(aClsWebsites[0]->Name, QStringLiteral("Cartoon Network"));
    EXPECT_EQ(aClsWebsites[12]->ScreenShotName, QStringLiteral("Local,ZuiTube"));
    EXPECT_TRUE(QFileInfo::exists(dataFolder() + QStringLiteral("/THMBCartoonNetwork.jpg")));
    EXPECT_TRUE(QFileInfo::exists(dataFolder() + QStringLiteral("/THMKidZui.jpg")));
}

// Four spellings of one entry must load alike. The first is the nine-field form. The eight-field
// form leaves popups at the record's default of on. The third adds an empty tenth field. The last
// takes "TRUE" and "1" and "-1" as true, "0", "false" and "x" as false, and ignores extra fields.
TEST_F(SitesTest, EntryForms)
{
    const QString user = QStringLiteral("Anna");
    setPref(QStringLiteral("currUser"), user);
    struct Case { const char* text; bool popups; };
    const Case cases[] = {
        {"Crayons|http://www.crayola.com|True|False|True|False|True|Local,crayola|False*^*", false},   // append form
        {"Crayons|http://www.crayola.com|True|False|True|False|True|Local,crayola*^*", true},          // 8 fields
        {"Crayons|http://www.crayola.com|True|False|True|False|True|Local,crayola|False|*^*", false},  // editor form
        {"Crayons|http://www.crayola.com|TRUE|0|1|false|-1|LOCAL,CRAYOLA|x|y|z*^*", false},            // extra fields
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The stored list's key is the current user's name plus "SiteList", here "AnnaSiteList".
        setPref(user + QStringLiteral("SiteList"), QLatin1String(c.text));
        LoadPages();
        ASSERT_EQ(aClsWebsites.size(), 1u);
        const auto& s = aClsWebsites[0];
        ASSERT_TRUE(s);
        EXPECT_EQ(s->Name, QStringLiteral("Crayons"));
        EXPECT_EQ(s->URL, QStringLiteral("http://www.crayola.com"));
        EXPECT_TRUE(s->AllowPageChange);
        EXPECT_FALSE(s->AllowPreDirs);
        EXPECT_TRUE(s->AllowParallel);
        EXPECT_FALSE(s->AllowSubDirs);
        EXPECT_TRUE(s->AllowSubDomains);
        EXPECT_EQ(s->AllowPopups, c.popups);
        EXPECT_EQ(s->ScreenshotLocalFileName, QStringLiteral("Anna_thumbs/0.jpg"));
        // A 200 x 300 picture fitted into a 200 box keeps its shape: 200 * 200 / 300 is about
        // 133.3, giving 133 x 200.
        EXPECT_EQ(imageSize(QStringLiteral("Anna_thumbs/0.jpg")), QSize(133, 200));   // 200 x 300 built-in
    }
}

TEST_F(SitesTest, EmptyDamagedAndUnknownEntries)
{
    // "None", an empty text and a text with no "*^*" marker all leave an empty list.
    for (const char* text : {"None", "", "no entry end here"}) {
        setPref(QStringLiteral("DefaultSiteList"), QLatin1String(text));
        // A leftover entry is seeded first, to show that LoadPages clears the old list even when
        // nothing parses.
        aClsWebsites = {site(QStringLiteral("http://old.example.com/"))};
        LoadPages();
        EXPECT_TRUE(aClsWebsites.empty()) << text;
    }

    // Of eight pieces only the seven ending in "*^*" count, so the unterminated "Tail" is dropped.
    // Failed entries keep their slot as an empty pointer: too few fields, a picture field without
    // a comma, an unknown local picture, the kind "Web", and an all-empty entry.
    setPref(QStringLiteral("DefaultSiteList"),
            QStringLiteral("A|http://a.example.com|True|True|True|True|True|Local,Disney|True*^*"
                           "short|http://b.example.com|True*^*"
                           "NoComma|http://c.example.com|True|True|True|True|True|LocalDisney|True*^*"
                           "Unknown|http://d.example.com|True|True|True|True|True|Local,NoSuchPicture|True*^*"
                           "Other|http://e.example.com|True|True|True|True|True|Web,x|True*^*"
                           "|||||||*^*"
                           "Z|http://z.example.com|True|True|True|True|True|Local,Starfall|True*^*"
                           "Tail|http://t.example.com|True|True|True|True|True|Local,Disney|True"));
    LoadPages();
    ASSERT_EQ(aClsWebsites.size(), 7u);
    EXPECT_TRUE(aClsWebsites[0]);
    for (size_t i = 1; i <= 5; ++i)
        EXPECT_FALSE(aClsWebsites[i]) << i;
    ASSERT_TRUE(aClsWebsites[6]);
    EXPECT_EQ(aClsWebsites[6]->Name, QStringLiteral("Z"));
    // Slots keep their positions, so Z at index 6 gets thumbnail 6.jpg even though the five slots
    // before it are empty.
    EXPECT_EQ(aClsWebsites[6]->ScreenshotLocalFileName, QStringLiteral("Default_thumbs/6.jpg"));   // index of the entry
}

// DefaulttxtThumbSize sets the box the thumbnails fit. With 120, the 300 x 200 picture becomes 120
// x 80 and the 200 x 300 one becomes 80 x 120. Zero, negative or non-numeric values fall back to
// 200.
TEST_F(SitesTest, ThumbnailSizes)
{
    struct Case { const char* size; QSize landscape; QSize portrait; };
    const Case cases[] = {
        {"120", QSize(120, 80), QSize(80, 120)},
        {"0", QSize(200, 133), QSize(133, 200)},     // unusable size: the default
        {"-5", QSize(200, 133), QSize(133, 200)},
        {"junk", QSize(200, 133), QSize(133, 200)},
    };
    // Crayola is drawn 200 x 300 (portrait), Disney 300 x 200 (landscape) by the fixture.
    setPref(QStringLiteral("DefaultSiteList"),
            QStringLiteral("L|http://l.example.com|True|True|True|True|True|Local,Disney*^*"
                           "P|http://p.example.com|True|True|True|True|True|Local,Crayola*^*"));
    for (const Case& c : cases) {
        setPref(QStringLiteral("DefaulttxtThumbSize"), QLatin1String(c.size));
        LoadPages();
        ASSERT_EQ(aClsWebsites.size(), 2u);
        EXPECT_EQ(imageSize(QStringLiteral("Default_thumbs/0.jpg")), c.landscape) << c.size;
        EXPECT_EQ(imageSize(QStringLiteral("Default_thumbs/1.jpg")), c.portrait) << c.size;
        // Screenshot() returns the scaled picture, the same size as the file written.
        EXPECT_EQ(aClsWebsites[1]->Screenshot().size(), c.portrait);
    }
}

// A "saved," picture field holds an absolute file path, and the kind matches in any case. An
// existing file is used at its own size. A missing file in an existing folder still gives an
// entry, with a null picture. A path into a folder that does not exist, or a bare relative name,
// leaves an empty slot.
TEST_F(SitesTest, SavedPictures)
{
    QImage png(321, 123, QImage::Format_RGB32);
    png.fill(Qt::red);
    const QString saved = dataFolder() + QStringLiteral("/httpwwwexamplecom20240101.png");
    // Saving an image does not create folders, so the data folder is made first.
    QDir().mkpath(dataFolder());
    ASSERT_TRUE(png.save(saved, "PNG"));
    const QString missing = dataFolder() + QStringLiteral("/gone.png");
    const QString noFolder = dataHome() + QStringLiteral("/nowhere/x.png");
    setPref(QStringLiteral("DefaultSiteList"),
            QStringLiteral("S|http://s.example.com|True|True|True|True|True|saved,%1|True*^*"
                           "M|http://m.example.com|True|True|True|True|True|SAVED,%2|True*^*"
                           "N|http://n.example.com|True|True|True|True|True|saved,%3|True*^*"
                           "R|http://r.example.com|True|True|True|True|True|saved,relative.png|True*^*")
                .arg(saved, missing, noFolder));
    LoadPages();
    ASSERT_EQ(aClsWebsites.size(), 4u);
    ASSERT_TRUE(aClsWebsites[0]);
    EXPECT_EQ(aClsWebsites[0]->Screenshot().size(), QSize(321, 123));   // kept at its own size
    // The file name is the path's last component, and the local path is the saved path unchanged.
    EXPECT_EQ(aClsWebsites[0]->ScreenshotLocalFileName, QStringLiteral("httpwwwexamplecom20240101.png"));
    EXPECT_EQ(aClsWebsites[0]->ScreenShotLocalPath, saved);
    ASSERT_TRUE(aClsWebsites[1]);
    EXPECT_TRUE(aClsWebsites[1]->Screenshot().isNull());
    EXPECT_EQ(aClsWebsites[1]->ScreenshotLocalFileName, QStringLiteral("gone.png"));
    EXPECT_FALSE(aClsWebsites[2]);
    EXPECT_FALSE(aClsWebsites[3]);
}

// With no current user the load reads DefaultSiteList. After currUser becomes Kim, the next load
// reads KimSiteList only and keeps none of the earlier entries.
TEST_F(SitesTest, UserChangeLeavesOnlyTheNewUsersSites)
{
    setPref(QStringLiteral("DefaultSiteList"),
            QStringLiteral("A|http://a.example.com|True|True|True|True|True|Local,Disney*^*"
                           "B|http://b.example.com|True|True|True|True|True|Local,Disney*^*"));
    setPref(QStringLiteral("KimSiteList"),
            QStringLiteral("K|http://k.example.com|True|True|True|True|True|Local,Nickelodeon*^*"));
    LoadPages();
    EXPECT_EQ(aClsWebsites.size(), 2u);
    setPref(QStringLiteral("currUser"), QStringLiteral("Kim"));
    LoadPages();
    ASSERT_EQ(aClsWebsites.size(), 1u);
    EXPECT_EQ(aClsWebsites[0]->Name, QStringLiteral("K"));
}

// A fresh record allows popups and has every other flag off, every string field empty and every
// picture null.
TEST(SiteRecord, StartsWithPopupsOnAndEverythingElseEmpty)
{
    const clsWebsite s;
    EXPECT_TRUE(s.AllowPopups);
    EXPECT_FALSE(s.AllowPageChange || s.AllowPreDirs || s.AllowParallel || s.AllowSubDirs || s.AllowSubDomains);
    for (const QString* t : {&s.Name, &s.URL, &s.ScreenShotName, &s.ScreenShotLocalPath, &s.ScreenshotLocalFileName,
                             &s.ScreenshotResizeFileName, &s.ResizeFile, &s.ScreenshotToUse})
        EXPECT_TRUE(t->isEmpty());
    EXPECT_TRUE(s.Icon.isNull() && s.Screenshot().isNull() && s.ScreenshotResize().isNull());
}

// The result may contain neither "|" nor "*^*", even where removing one joins its neighbours into
// another. For example, "*^|*" becomes "*^*" once the "|" goes, and then becomes empty.
TEST(SiteListText, WithoutDelimitersLeavesNoneEvenWhenRemovalJoinsPieces)
{
    const char* rows[][2] = {
        {"Kid Site", "Kid Site"}, {"a|b", "ab"}, {"a*^*b", "ab"}, {"*^|*", ""}, {"|*^*|", ""},
        {"x*^*^**y", "x^**y"}, {"**^|*^*", ""}, {"", ""},
    };
    for (const auto& r : rows) {
        const QString out = siteList::withoutDelimiters(QString::fromUtf8(r[0]));
        EXPECT_EQ(out, QString::fromUtf8(r[1])) << r[0];
        EXPECT_FALSE(out.contains(u'|') || out.contains(QLatin1String("*^*"))) << r[0];
    }
}

// Everything after the first comma is taken as the path, so commas in folder or file names stay
// part of it.
TEST_F(SitesTest, SavedPicturePathMayHoldCommas)
{
    const QString folder = dataHome() + QStringLiteral("/Kids, shared/pics,new");
    QDir().mkpath(folder);
    QImage png(30, 20, QImage::Format_RGB32);
    png.fill(Qt::green);
    const QString saved = folder + QStringLiteral("/site,1.png");
    ASSERT_TRUE(png.save(saved, "PNG"));
    setPref(QStringLiteral("DefaultSiteList"),
            QStringLiteral("S|http://s.example.com|True|True|True|True|True|saved,%1|True*^*").arg(saved));
    LoadPages();
    ASSERT_EQ(aClsWebsites.size(), 1u);
    ASSERT_TRUE(aClsWebsites[0]);
    EXPECT_EQ(aClsWebsites[0]->ScreenShotLocalPath, saved);
    EXPECT_EQ(aClsWebsites[0]->ScreenshotLocalFileName, QStringLiteral("site,1.png"));
    EXPECT_EQ(aClsWebsites[0]->Screenshot().size(), QSize(30, 20));
}
