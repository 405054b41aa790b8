// Packaged items read from a small Resources folder fixture.
#include "foundation/Resources.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Points Resources at a fresh temporary folder for each test and clears the override in TearDown,
// so tests elsewhere see the default folder.
class PackagedItems : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        Resources::setFolderOverride(m_dir.path());
        // Items are cached by name across tests, so the cache must be emptied after the folder
        // changes.
        Resources::clearCache();
    }
    void TearDown() override
    {
        Resources::setFolderOverride(QString());
        Resources::clearCache();
    }
    // The file closes when f leaves scope, before the test reads the item. A failed ASSERT only
    // returns from this helper.
    void put(const QString& name, const QByteArray& bytes)
    {
        QFile f(m_dir.path() + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    void putImage(const QString& name, const QImage& img) { ASSERT_TRUE(img.save(m_dir.path() + "/" + name, "PNG")); }

    QTemporaryDir m_dir;
};

TEST_F(PackagedItems, TextItemKeepsItsBytesExactly)
{
    QByteArray bytes;
    // Every byte value 0 to 255, NUL included, plus CR LF, must come back unchanged, with no text
    // conversion.
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    bytes += "\r\n\xc3\x28\x00tail";
    put("bkgPic01.dat", bytes);
    EXPECT_EQ(Resources::textItem("bkgPic01.dat"), bytes);

    put("installagreement.txt", "Line one\r\nÜber\n");
    // The agreement is decoded as UTF-8 and its CR LF is kept.
    EXPECT_EQ(installagreement(), QString::fromUtf8("Line one\r\nÜber\n"));
}

TEST_F(PackagedItems, TextItemIsReadOnceEvenWhenMissing)
{
    // A missing item is cached as empty, so a file created afterwards is not seen until the cache
    // is cleared.
    EXPECT_TRUE(Resources::textItem("later.txt").isEmpty());
    put("later.txt", "now here");
    EXPECT_TRUE(Resources::textItem("later.txt").isEmpty());

    put("once.txt", "first");
    const QByteArray& a = Resources::textItem("once.txt");
    put("once.txt", "second");
    EXPECT_EQ(Resources::textItem("once.txt"), "first");
    // Equal addresses show that the reference points into the cache and is not a fresh read.
    EXPECT_EQ(&Resources::textItem("once.txt"), &a);
}

TEST_F(PackagedItems, PictureItemIsFoundLaterAndThenKept)
{
    // Unlike text items, a missing or undecodable picture is not kept, so a valid file written
    // later is found.
    EXPECT_TRUE(programsplash().isNull());
    put("programsplash.jpg", "not a picture");
    EXPECT_TRUE(programsplash().isNull());

    QImage img(6, 4, QImage::Format_RGB32);
    img.fill(Qt::blue);
    ASSERT_TRUE(img.save(m_dir.path() + "/programsplash.jpg", "JPG"));
    const QImage first = programsplash();
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.size(), QSize(6, 4));
    QFile::remove(m_dir.path() + "/programsplash.jpg");
    // Once decoded, the picture stays cached even after its file is deleted.
    EXPECT_EQ(programsplash().cacheKey(), first.cacheKey()); // the same picture, not a copy
}

TEST_F(PackagedItems, MaskMakesWhiteTransparentAndBlackOpaque)
{
    QImage pic(4, 2, QImage::Format_RGB32);
    pic.fill(Qt::red);
    putImage("House.png", pic);
    // Smaller than the picture: the column it does not cover stays opaque.
    QImage mask(3, 2, QImage::Format_RGB32);
    mask.fill(Qt::black);
    // White, grey 128 and black pixels should give alpha 0, about 127 and 255.
    mask.setPixel(0, 0, qRgb(255, 255, 255));
    mask.setPixel(1, 0, qRgb(128, 128, 128));
    putImage("HouseMask.png", mask);

    const QImage out = Resources::pictureItem("House.png", "HouseMask.png");
    ASSERT_FALSE(out.isNull());
    EXPECT_TRUE(out.hasAlphaChannel());
    EXPECT_EQ(qAlpha(out.pixel(0, 0)), 0);
    EXPECT_NEAR(qAlpha(out.pixel(1, 0)), 127, 1);
    EXPECT_EQ(qAlpha(out.pixel(2, 0)), 255);
    EXPECT_EQ(qAlpha(out.pixel(3, 0)), 255);
    // Masking changes only alpha; the red channel stays 255.
    EXPECT_EQ(qRed(out.pixel(2, 1)), 255);
    // The mask item is an ordinary picture item of its own.
    EXPECT_FALSE(Resources::pictureItem("HouseMask.png").hasAlphaChannel());
}

// With no mask file the picture comes back as loaded, and an RGB32 picture reads as fully opaque.
TEST_F(PackagedItems, MissingMaskLeavesThePictureAsLoaded)
{
    QImage pic(2, 2, QImage::Format_RGB32);
    pic.fill(Qt::green);
    putImage("Arrow_8.png", pic);
    const QImage out = Resources::pictureItem("Arrow_8.png", "Arrow_8Mask.png");
    ASSERT_FALSE(out.isNull());
    EXPECT_EQ(qAlpha(out.pixel(1, 1)), 255);
}

// A folder that does not exist makes folder() empty, and every item comes back empty or null.
TEST_F(PackagedItems, MissingFolderGivesNothing)
{
    Resources::setFolderOverride(m_dir.path() + "/gone");
    EXPECT_EQ(Resources::folder(), QString());
    EXPECT_TRUE(Resources::textItem("x.txt").isEmpty());
    EXPECT_TRUE(programbanner().isNull());
}

// A plain TEST with no temporary folder: with the override cleared, folder() must resolve to the
// real build folder.
TEST(ResourcesFolder, IsBesideTheExecutablesFolder)
{
    Resources::setFolderOverride(QString());
    // Test executables live in build/tests, the program in build/bin: both find build/Resources.
    // The build copies resources/ there before any test runs.
    const QString expected = QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../Resources");
    ASSERT_TRUE(QDir(expected).exists()) << expected.toStdString();
    EXPECT_EQ(Resources::folder(), expected);
    EXPECT_TRUE(QFile::exists(Resources::folder() + "/installagreement.txt"));
}

} // namespace
