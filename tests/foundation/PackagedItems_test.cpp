// The shipped Resources folder: every packaged picture and data item, read through its accessor.
#include "kidmode/modKidBrowser.h"
#include "kidmode/modDefaults.h"
#include "foundation/PackagedItems.h"
#include "foundation/Resources.h"
#include "foundation/modTessaro.h"
#include "foundation/modUsefulFunctions.h"
#include "support/TempDataHome.h"

#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Fixture that reads the real Resources folder. It clears any folder override and the item cache
// so that nothing read in an earlier test is served again. The ASSERT stops the test body when
// that folder is absent.
class ShippedResources : public TempDataHome {
protected:
    void SetUp() override
    {
        TempDataHome::SetUp();
        // SplashAndBannerHaveTheirWindowSizes expects this program name inside the agreement text.
        modTessaro::rbProgName = QStringLiteral("Wimblo");
        Resources::setFolderOverride(QString());
        // Text items are read only once and then kept (see TextItemIsReadOnceEvenWhenMissing), so
        // the cache must be emptied after the override changes.
        Resources::clearCache();
        ASSERT_FALSE(Resources::folder().isEmpty()) << "no Resources folder beside the test executable";
    }
    void TearDown() override
    {
        // Emptying the cache again keeps pictures cached here out of later tests that point
        // Resources at another folder.
        Resources::clearCache();
        TempDataHome::TearDown();
    }
};

using PictureAccessor = QImage (*)();

// One icon accessor under test: a name for SCOPED_TRACE, the picture accessor, an optional mask
// accessor and the exact pixel size expected.
struct IconRow {
    const char* name;
    PictureAccessor picture;
    PictureAccessor mask; // null for pictures without a mask
    QSize size;
};

// Expected sizes as QSize(width, height), so kMark is 21 wide and 22 high.
const QSize kMenu(16, 16), kTool(32, 32), kKid(36, 36), kMark(21, 22);

// Mask accessor names do not always repeat the picture's name: v_1_0709Mask3 and v_1_0709Mask1
// serve two different pictures, so each row names its mask explicitly.
const IconRow kIcons[] = {
    {"Arrow_10", Arrow_10, Arrow_10Mask, kKid},
    {"Arrow_8", Arrow_8, Arrow_8Mask, kKid},
    {"House", House, HouseMask, kKid},
    {"Delete_3", Delete_3, Delete_3Mask, kKid},
    {"v_1_0904", v_1_0904, v_1_0904Mask1, kMenu},
    {"v_1_02111", v_1_02111, v_1_0211Mask1, kMenu},
    {"v_1_09081", v_1_09081, nullptr, kMenu},
    {"v_1_0907", v_1_0907, v_1_0907Mask, kMark},
    {"v_1_0709", v_1_0709, v_1_0709Mask3, kMenu},
    {"v_1_0608", v_1_0608, nullptr, kMenu},
    {"v_1_0610", v_1_0610, nullptr, kMenu},
    {"v_1_0609", v_1_0609, nullptr, kMenu},
    {"v_1_0809", v_1_0809, nullptr, kMenu},
    {"v_1_08013", v_1_08013, v_1_0801Mask3, kMenu},
    {"v_1_01033", v_1_01033, v_1_0103Mask3, kMenu},
    {"v_1_05012", v_1_05012, v_1_0501Mask1, kMenu},
    {"v_1_0413", v_1_0413, nullptr, kMenu},
    {"SymbolInformation", SymbolInformation, nullptr, kMenu},
    {"SymbolHelp", SymbolHelp, nullptr, kMenu},
    {"v_1_07092", v_1_07092, v_1_0709Mask1, kTool},
    {"v_1_08011", v_1_08011, v_1_0801Mask1, kTool},
    {"v_1_01032", v_1_01032, nullptr, kTool},
    {"v_1_09041", v_1_09041, nullptr, kTool},
    {"v_1_0211", v_1_0211, v_1_0211Mask, kTool},
    {"v_1_0908", v_1_0908, nullptr, kTool},
    {"v_1_05011", v_1_05011, v_1_0501Mask, kTool},
    {"v_1_03081", v_1_03081, v_1_0308Mask1, kTool},
    {"v_1_0906", v_1_0906, v_1_0906Mask, kMark},
};

TEST_F(ShippedResources, EveryIconLoadsAtItsSizeWithItsMaskAsTransparency)
{
    int masks = 0;
    for (const IconRow& row : kIcons) {
        SCOPED_TRACE(row.name);
        const QImage pic = row.picture();
        ASSERT_FALSE(pic.isNull());
        EXPECT_EQ(pic.size(), row.size);
        // Every picture needs an alpha channel, including those with no mask.
        EXPECT_TRUE(pic.hasAlphaChannel());
        // Rows without a mask are checked only for presence, size and alpha.
        if (!row.mask)
            continue;
        ++masks;
        const QImage mask = row.mask();
        ASSERT_FALSE(mask.isNull());
        // This is an ASSERT because the pixel loop below reads the mask and the icon at the same
        // coordinates.
        ASSERT_EQ(mask.size(), pic.size()) << "a mask covers its whole icon";
        // The mask picture itself is opaque and grey; the icon's opacity follows it pixel by pixel.
        const QImage argb = pic.convertToFormat(QImage::Format_ARGB32);
        int transparent = 0, opaque = 0, worst = 0;
        for (int y = 0; y < pic.height(); ++y) {
            for (int x = 0; x < pic.width(); ++x) {
                const QRgb m = mask.pixel(x, y);
                ASSERT_EQ(qAlpha(m), 255);
                const int alpha = qAlpha(argb.pixel(x, y));
                // The expected alpha is 255 minus the mask's grey: white (grey 255) gives 0, black
                // gives 255, grey 128 gives 127. worst keeps the largest deviation, and a
                // tolerance of 1 allows for rounding.
                worst = std::max(worst, std::abs(alpha - (255 - qGray(m))));
                transparent += alpha == 0;
                opaque += alpha == 255;
            }
        }
        EXPECT_LE(worst, 1);
        EXPECT_GT(transparent, 0) << "white mask pixels make the corners transparent";
        // More than a quarter of the pixels must be fully opaque; for a 16 by 16 icon that means
        // more than 64 of 256.
        EXPECT_GT(opaque, pic.width() * pic.height() / 4);
        EXPECT_EQ(qAlpha(argb.pixel(0, 0)), 0);
    }
    // Only rows with a non-null mask are counted, so adding a masked row to kIcons needs this
    // number raised.
    EXPECT_EQ(masks, 17); // the four Kid Mode pictures and thirteen menu and toolbar icons
}

// Mean difference per colour channel of two pictures of one size.
double distance(const QImage& a, const QImage& b)
{
    // Sums the absolute red, green and blue differences and divides by pixels times 3, so the
    // result is 0 to 255 and alpha is ignored. One 1 by 1 pair differing only by 255 in red gives
    // 85. It reads b at a's coordinates, so b must be at least as large as a.
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (a.width() * a.height() * 3);
}

TEST_F(ShippedResources, KidModePicturesFitTheirButtons)
{
    for (PictureAccessor get : {Arrow_10, Arrow_8, House, Delete_3}) {
        const QImage pic = get();
        ASSERT_FALSE(pic.isNull());
        // The limits are 83 pixels wide and 37 high.
        EXPECT_LE(pic.width(), 91 - 8);
        EXPECT_LE(pic.height(), 41 - 4);
    }
    // Back and Forward point opposite ways: each picture is the other one mirrored.
    const QImage back = Arrow_10().convertToFormat(QImage::Format_ARGB32);
    const QImage forward = Arrow_8().convertToFormat(QImage::Format_ARGB32);
    // mirrored(true, false) flips left to right; the flipped Back arrow must come within a mean of
    // 3 per channel of Forward.
    EXPECT_LT(distance(back.mirrored(true, false), forward), 3);
    // The unflipped pair must differ more than five times as much, so that the check above cannot
    // pass on two identical, symmetric pictures.
    EXPECT_GT(distance(back, forward), 5 * distance(back.mirrored(true, false), forward));
}

TEST_F(ShippedResources, SplashAndBannerHaveTheirWindowSizes)
{
    const QImage splash = programsplash();
    ASSERT_FALSE(splash.isNull());
    EXPECT_EQ(splash.size(), QSize(480, 320));

    // The banner is a light background: dark titles drawn over it stay readable.
    const QImage banner = programbanner();
    ASSERT_FALSE(banner.isNull());
    EXPECT_EQ(banner.size(), QSize(501, 73));
    // Smooth scaling to a single pixel averages the whole banner, and a grey above 200 means it is
    // light overall.
    const QImage one = banner.scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_GT(qGray(one.pixel(0, 0)), 200);

    EXPECT_TRUE(installagreement().contains("Wimblo"));
}

using DataAccessor = const QByteArray& (*)();

struct ThumbRow {
    const char* name;
    DataAccessor get;
};

const ThumbRow kThumbs[] = {
    {"THMCartoonNetwork", THMCartoonNetwork}, {"THMCrayola", THMCrayola},
    {"THMDisney", THMDisney},                 {"THMFunbrain", THMFunbrain},
    {"THMKidMango", THMKidMango},             {"THMKidsVidz", THMKidsVidz},
    {"THMKidzui", THMKidzui},                 {"THMLeadingToReading", THMLeadingToReading},
    {"THMNick", THMNick},                     {"THMPBSKids", THMPBSKids},
    {"THMPlayKidsGames", THMPlayKidsGames},   {"THMPoptropica", THMPoptropica},
    {"THMSesameStreet", THMSesameStreet},     {"THMStarfall", THMStarfall},
};

// The format is forced to JPG, so bytes of any other format decode to a null image.
QImage jpeg(const QByteArray& bytes)
{
    return QImage::fromData(bytes, "JPG");
}

TEST_F(ShippedResources, DefaultSiteThumbnailsAreJpegBytes)
{
    QSet<QByteArray> seen;
    for (const ThumbRow& row : kThumbs) {
        SCOPED_TRACE(row.name);
        const QByteArray& bytes = row.get();
        // The raw bytes are checked before decoding, because a loader could still decode a picture
        // that is not a JPEG file.
        ASSERT_TRUE(bytes.startsWith("\xFF\xD8")) << "JPEG start of image";
        const QImage img = jpeg(bytes);
        ASSERT_FALSE(img.isNull());
        EXPECT_GE(img.width(), 200);
        // Tiles are landscape: wider than they are tall.
        EXPECT_GT(img.width(), img.height());
        // Byte-for-byte equal tiles for two sites fail here; the set holds every tile seen so far.
        EXPECT_FALSE(seen.contains(bytes)) << "every site has its own tile";
        seen.insert(bytes);
    }
    // The loader's road: the bytes through the picture cache of the data folder.
    EXPECT_EQ(modUsefulFunctions::StringToPicture(THMKidzui(), "THMKidZui.jpg").size(), jpeg(THMKidzui()).size());
}

// A tiny colour fingerprint of a picture.
QImage fingerprint(const QImage& img)
{
    // Dropping alpha and smoothing down to 10 by 6 pixels averages each region, so a full
    // background and its 50 by 30 thumbnail can be compared pixel by pixel with distance.
    return img.convertToFormat(QImage::Format_RGB32).scaled(10, 6, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

TEST_F(ShippedResources, TwelveDistinctBackgroundsWithMatchingThumbnails)
{
    QList<QImage> prints;
    for (int n = 1; n <= 12; ++n) {
        SCOPED_TRACE(n);
        const QImage bkg = jpeg(PackagedItems::bkgPicNumber(n));
        const QImage thumb = jpeg(PackagedItems::thbkgPicNumber(n));
        ASSERT_FALSE(bkg.isNull());
        ASSERT_FALSE(thumb.isNull());
        EXPECT_GE(bkg.width(), 1024);
        EXPECT_EQ(thumb.size(), QSize(50, 30)); // shown unscaled in 50 x 30 tiles
        // A mean channel difference below 12 between the fingerprints is taken as the thumbnail
        // showing its own background.
        EXPECT_LT(distance(fingerprint(bkg), fingerprint(thumb)), 12) << "thumbnail shows its own background";
        prints << fingerprint(bkg);
    }
    // Each unordered pair is compared once (j greater than i), which makes 66 pairs for 12
    // backgrounds; the message prints 1-based numbers.
    for (int i = 0; i < prints.size(); ++i)
        for (int j = i + 1; j < prints.size(); ++j)
            EXPECT_GT(distance(prints[i], prints[j]), 10) << "backgrounds " << i + 1 << " and " << j + 1;

    // Equal addresses show that the numbered lookup returns the named accessor's own stored bytes
    // rather than a copy.
    EXPECT_EQ(&PackagedItems::bkgPicNumber(1), &bkgPic01());
    EXPECT_EQ(&PackagedItems::thbkgPicNumber(12), &thbkgPic12());
    // Numbers outside 1 to 12 give an empty array on both sides of the range.
    EXPECT_TRUE(PackagedItems::bkgPicNumber(0).isEmpty());
    EXPECT_TRUE(PackagedItems::thbkgPicNumber(13).isEmpty());
}

TEST_F(ShippedResources, AdServerListIsHostsFormatOfRegistrableDomains)
{
    const QString text = adserverstxt();
    // A registrable domain, or a three-label parent of a listed one.
    const QRegularExpression entry("^127\\.0\\.0\\.1 (([a-z0-9-]+\\.)?([a-z0-9-]+\\.[a-z]{2,}))$");
    QSet<QString> domains;
    QStringList parents;
    for (const QString& line : text.split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const auto m = entry.match(line);
        ASSERT_TRUE(m.hasMatch()) << line.toStdString();
        EXPECT_FALSE(domains.contains(m.captured(1))) << "twice: " << line.toStdString();
        domains.insert(m.captured(1));
        // A three-label entry records its two-label parent; parents are checked after the loop, so
        // the file's line order does not matter.
        if (!m.captured(2).isEmpty())
            parents << m.captured(3);
    }
    // The floor of 200 keeps a truncated or empty file from passing.
    EXPECT_GE(domains.size(), 200);
    for (const QString& p : parents)
        EXPECT_TRUE(domains.contains(p)) << p.toStdString();

    // No default site is dropped, whatever its sub-domain.
    for (const QString& entryText : modDefaults::defaultWebsites().split("*^*", Qt::SkipEmptyParts)) {
        const QString host = QUrl(entryText.section('|', 1, 1)).host();
        ASSERT_FALSE(host.isEmpty());
        const QString registrable = host.section('.', -2);
        EXPECT_FALSE(domains.contains(registrable)) << registrable.toStdString();
    }
}

TEST_F(ShippedResources, KidModeDropsListedNetworksAndKeepsDefaultSites)
{
    // Clearing the list and rebuilding the index means the load below starts from nothing, so the
    // size check counts only what was loaded.
    modKidBrowser::aAdServers.clear();
    modKidBrowser::rebuildAdServerIndex();
    modKidBrowser::loadAdServers();
    EXPECT_GE(modKidBrowser::aAdServers.size(), 200);
    EXPECT_TRUE(modKidBrowser::isURLAdServer("http://ad.doubleclick.net/ddm/x.js"));
    EXPECT_TRUE(modKidBrowser::isURLAdServer("https://www.google-analytics.com/analytics.js"));
    EXPECT_TRUE(modKidBrowser::isURLAdServer("http://ads.popads.net/"));
    // Hosts of four labels under an ad network's three-label parent.
    EXPECT_TRUE(modKidBrowser::isURLAdServer("https://securepubads.g.doubleclick.net/tag/js/gpt.js"));
    EXPECT_TRUE(modKidBrowser::isURLAdServer("https://stats.g.doubleclick.net/j/collect"));
    EXPECT_TRUE(modKidBrowser::isURLAdServer("https://f1e2d3.safeframe.googlesyndication.com/safeframe/1-0-40/html/container.html"));
    for (const QString& entryText : modDefaults::defaultWebsites().split("*^*", Qt::SkipEmptyParts)) {
        const QString url = entryText.section('|', 1, 1);
        const QString host = QUrl(url).host().section('.', -2);
        EXPECT_FALSE(modKidBrowser::isURLAdServer(url)) << url.toStdString();
        // A made-up sub-domain of each default site must pass too, so blocking never reaches below
        // a default site's registrable domain.
        EXPECT_FALSE(modKidBrowser::isURLAdServer("http://media." + host + "/a.png")) << host.toStdString();
    }
    // The list and its index are emptied again, so later tests see no loaded ad servers.
    modKidBrowser::aAdServers.clear();
    modKidBrowser::rebuildAdServerIndex();
}

} // namespace
