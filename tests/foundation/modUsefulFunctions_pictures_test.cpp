// Picture scaling and the picture cache files.
#include "support/TempDataHome.h"

#include "foundation/modTessaro.h"
#include "foundation/modUsefulFunctions.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>

using namespace modUsefulFunctions;

namespace {

QImage solid(int w, int h, QColor c = Qt::red)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

QByteArray encoded(const QImage& img, const char* format)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return bytes;
}

TEST(ResizeImage, Sizes)
{
    const struct {
        int pw, ph, w, h, mw, mh, ow, oh;
    } cases[] = {
        {400, 300, 200, 200, 0, 0, 200, 150},   // landscape: width decides
        {300, 400, 200, 200, 0, 0, 150, 200},   // portrait: height decides
        {500, 500, 200, 200, 0, 0, 200, 200},   // square counts as portrait
        {100, 50, 200, 200, 0, 0, 200, 100},    // enlarged as well
        {289, 100, 200, 200, 0, 0, 199, 69},    // the fraction is dropped
        {400, 380, 300, 200, 300, 200, 210, 199}, // 27 shrinking steps
        {800, 600, 150, 150, 150, 150, 150, 112}, // thumbnails: no steps
    };
    for (const auto& c : cases) {
        const QImage out = resizeImage(solid(c.pw, c.ph), c.w, c.h, true, c.mw, c.mh);
        EXPECT_EQ(out.size(), QSize(c.ow, c.oh)) << c.pw << "x" << c.ph << " -> " << c.w << "x" << c.h;
        EXPECT_EQ(out.depth(), 32);
    }
}

TEST(ResizeImage, DrawsTheSourceAndLeavesItAlone)
{
    QImage src = solid(40, 20, Qt::blue);
    const QImage before = src.copy();
    const QImage out = resizeImage(src, 80, 80, true, 0, 0);
    ASSERT_EQ(out.size(), QSize(80, 40));
    EXPECT_EQ(QColor(out.pixel(40, 20)), QColor(Qt::blue));
    EXPECT_EQ(src, before);
}

TEST(ResizeImage, ShrinkingAlwaysEndsWithinTheBounds)
{
    const struct {
        int pw, ph, w, h;
        bool keep;
        int mw, mh;
    } cases[] = {
        {3000, 2900, 300, 200, true, 300, 200}, // steps of 0 pixels
        {400, 300, 500, 500, false, 100, 100},  // no factor at all
        {5, 4, 3000, 3000, true, 100, 100},     // a step larger than the side
        {1000, 1, 300, 300, true, 200, 200},    // one side a pixel thin
        {10, 10, 500, 500, true, 100, 0},       // one bound only
        {10, 10, -50, -50, true, 20, 20},       // negative target
        {10, 10, INT_MAX, INT_MAX, true, 20, 20},
    };
    for (const auto& c : cases) {
        QElapsedTimer t;
        t.start();
        const QImage out = resizeImage(solid(c.pw, c.ph), c.w, c.h, c.keep, c.mw, c.mh);
        // A runaway loop, not a busy machine: each case takes well under a second alone.
        EXPECT_LT(t.elapsed(), 20000);
        ASSERT_FALSE(out.isNull()) << c.pw << "x" << c.ph;
        EXPECT_GE(out.width(), 1);
        EXPECT_GE(out.height(), 1);
        if (c.mw > 0)
            EXPECT_LE(out.width(), c.mw) << c.pw << "x" << c.ph;
        if (c.mh > 0)
            EXPECT_LE(out.height(), c.mh) << c.pw << "x" << c.ph;
    }
}

TEST(ResizeImage, SideOfNothingGivesOnePixel)
{
    // 1000 x 1 scaled to width 100: the height comes to 0.1 pixel.
    EXPECT_EQ(resizeImage(solid(1000, 1), 100, 100, true, 0, 0).size(), QSize(1, 1));
    EXPECT_EQ(resizeImage(solid(10, 10), 0, 0, true, 0, 0).size(), QSize(1, 1));
    EXPECT_TRUE(resizeImage(QImage(), 100, 100, true, 0, 0).isNull());
}

class StringToPictureTest : public TempDataHome {
protected:
    void SetUp() override
    {
        TempDataHome::SetUp();
        modDoTessaro::doTessaro();
    }
    QByteArray cacheFile(const QString& name)
    {
        QFile f(dataFolder() + "/" + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(StringToPictureTest, WritesTheBytesOnceAndReusesTheFile)
{
    const QByteArray red = encoded(solid(8, 6, Qt::red), "JPG");
    const QByteArray green = encoded(solid(5, 5, Qt::green), "PNG");
    const QImage first = StringToPicture(red, "bkgPic01.jpg");
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.size(), QSize(8, 6));
    EXPECT_EQ(cacheFile("bkgPic01.jpg"), red);
    // Other data under the same name still gives the first picture.
    EXPECT_EQ(StringToPicture(green, "bkgPic01.jpg").size(), QSize(8, 6));
    EXPECT_EQ(cacheFile("bkgPic01.jpg"), red);
}

TEST_F(StringToPictureTest, CacheFileThatDoesNotDecodeIsRewritten)
{
    writeDataFile("THMNick.jpg", "half a jpeg\xff\xd8");
    const QByteArray png = encoded(solid(7, 3, Qt::green), "PNG");
    const QImage pic = StringToPicture(png, "THMNick.jpg");
    ASSERT_FALSE(pic.isNull());
    EXPECT_EQ(pic.size(), QSize(7, 3));
    EXPECT_EQ(cacheFile("THMNick.jpg"), png);
}

TEST_F(StringToPictureTest, DataThatIsNoPictureGivesNone)
{
    EXPECT_TRUE(StringToPicture("not a picture", "a.jpg").isNull());
    EXPECT_TRUE(StringToPicture(QByteArray(), "empty.jpg").isNull());
    // A broken cache file is not replaced by data that is no better.
    writeDataFile("b.jpg", "broken");
    EXPECT_TRUE(StringToPicture("also broken", "b.jpg").isNull());
    EXPECT_EQ(cacheFile("b.jpg"), "broken");
}

TEST_F(StringToPictureTest, NameIsAFileInTheDataFolderOnly)
{
    const QByteArray png = encoded(solid(2, 2), "PNG");
    for (const char* bad : {"", ".", "..", "../escape.png", "sub/dir.png"})
        EXPECT_TRUE(StringToPicture(png, QString::fromUtf8(bad)).isNull()) << bad;
    EXPECT_FALSE(QFile::exists(dataHome() + "/escape.png"));
}

} // namespace
