/*
 * Gives each menu, toolbar, banner and About test the same starting point. SetUp builds on the
 * temporary data home and creates the recorder. It then points the resource loader at a fresh
 * temporary folder, fixes the identity values and creates the preference database there. Last, it
 * empties the language, main-form, banner and icon statics. TearDown resets the same statics,
 * drops the folder override and clears the cache, so nothing read from this test's folder reaches
 * the next test. Pictures must be written with writePicture or writeAllPictures before code asks
 * for them.
 */
#pragma once
// Shared set-up of the menu, toolbar, banner and About tests: a temporary data folder with a
// preference database, a packaged-items folder of small generated icons, this program's identity
// values and recording seams.
#include "support/SeamRecorder.h"
#include "support/TempDataHome.h"

#include "localization/modLanguages.h"
#include "mainwindow/MainCommands.h"
#include "mainwindow/modBanner.h"
#include "mainwindow/modIcons.h"
#include "mainwindow/modMainForm.h"
#include "foundation/Resources.h"
#include "foundation/modTessaro.h"
#include "foundation/modVaultmere.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <memory>

// The 37 packaged main-window pictures by file name; masks are the files with "Mask" in them.
inline const QStringList& mainWindowPictureFiles()
{
    // Built once on first call and shared by every test; writeAllPictures walks it in this order,
    // so an icon's colour follows from its position in the list.
    static const QStringList files = {
        "v_1_0904.png", "v_1_02111.png", "v_1_09081.png", "v_1_0907.png", "v_1_0709.png",
        "v_1_0608.png", "v_1_0610.png", "v_1_0609.png", "v_1_0809.png", "v_1_08013.png",
        "v_1_01033.png", "v_1_05012.png", "v_1_0413.png", "Symbol-Information.png", "Symbol-Help.png",
        "v_1_07092.png", "v_1_08011.png", "v_1_01032.png", "v_1_09041.png", "v_1_0211.png",
        "v_1_0908.png", "v_1_05011.png", "v_1_0308.png", "v_1_0906.png",
        "v_1_0904Mask1.png", "v_1_0211Mask1.png", "v_1_0907Mask.png", "v_1_0709Mask3.png",
        "v_1_0801Mask3.png", "v_1_0103Mask3.png", "v_1_0501Mask1.png", "v_1_0709Mask1.png",
        "v_1_0801Mask1.png", "v_1_0211Mask.png", "v_1_0501Mask.png", "v_1_0308Mask1.png",
        "v_1_0906Mask.png"};
    return files;
}

class MenusFixture : public TempDataHome {
protected:
    void SetUp() override
    {
        TempDataHome::SetUp();
        m_seams = std::make_unique<SeamRecorder>();
        // The temporary folder is made when the fixture is constructed; if that failed the test
        // stops here, before the loader is pointed at an empty path.
        ASSERT_TRUE(m_resources.isValid());
        Resources::setFolderOverride(m_resources.path());
        // Clearing after the override drops any picture cached from an earlier test's folder, so
        // lookups read this test's files.
        Resources::clearCache();

        // Fixed identity values keep captions and links independent of the build; the banner
        // starts off and with no list address, and the banner tests switch it on themselves.
        modTessaro::rbProgName = QStringLiteral("Wimblo");
        modTessaro::rbProgramTitle = QStringLiteral("Wimblo - Child Web Browser");
        modTessaro::rbCompany = QStringLiteral("Harrow Lane Studio");
        modTessaro::rbWebsiteCaption = QStringLiteral("www.wimblo.app");
        modTessaro::rbWebsiteURL = QStringLiteral("http://www.wimblo.app");
        modTessaro::rbCustID = 8286;
        modTessaro::rbSecondaryWebsites.clear();
        modTessaro::rbSecondaryURLs.clear();
        modTessaro::rbAWebCaptions.clear();
        modTessaro::rbAWebUrls.clear();
        modTessaro::rbBanner = false;
        modTessaro::rbBannerURL.clear();

        // The preference path is set first so the database is created inside the temporary home;
        // iProxy is saved so every test reads the same proxy preference.
        modVaultmere::setPrefsPath();
        modVaultmere::createDatabase();
        modVaultmere::savePrefsData(QStringLiteral("iProxy"), QStringLiteral("0"));

        // Messages are loaded, then language data left by another test is dropped and the language
        // is fixed to en with no calling form.
        modLanguages::setMessages();
        modLanguages::aLangData.clear();
        modLanguages::rbCaptionLocal.clear();
        modLanguages::strLangShort = QStringLiteral("en");
        modLanguages::frmCalling = nullptr;
        modLanguages::frmCallingName.clear();

        // The main form, banner and icon state are statics that outlive a test, so they are reset
        // here and again in TearDown.
        MainCommands::resetOperations();
        modMainForm::controls = {};
        modBanner::reset();
        modBanner::pictureFetcher = nullptr;
        modIcons::aIconArray.clear();
    }

    void TearDown() override
    {
        // Released in reverse of SetUp: the recorder goes before the base class removes the
        // temporary home.
        m_seams.reset();
        MainCommands::resetOperations();
        modMainForm::controls = {};
        modBanner::reset();
        modBanner::pictureFetcher = nullptr;
        modIcons::aIconArray.clear();
        modLanguages::aLangData.clear();
        // An empty override returns the loader to its normal folder, and the cache clear keeps
        // pictures from the deleted folder out of later tests.
        Resources::setFolderOverride(QString());
        Resources::clearCache();
        TempDataHome::TearDown();
    }

    QString resourcesDir() const { return m_resources.path(); }

    // A 32 x 32 opaque picture of one colour.
    static QImage solid(const QColor& c, int w = 32, int h = 32)
    {
        // ARGB32 filled with an opaque colour gives alpha 255 in every pixel, which the mask tests
        // compare against.
        QImage img(w, h, QImage::Format_ARGB32);
        img.fill(c);
        return img;
    }

    void writePicture(const QString& fileName, const QImage& img) const
    {
        // A failed ASSERT here only returns from this helper; the calling test carries on unless
        // it checks for a fatal failure.
        ASSERT_TRUE(img.save(QDir(m_resources.path()).filePath(fileName), "PNG"));
    }

    // Every main-window picture: icons in a colour of their own, masks black (fully opaque).
    void writeAllPictures() const
    {
        // The hue grows by 13 per icon, so the 24 icons take hues 13 through 312, all distinct
        // since none reaches 360 and wraps.
        int hue = 0;
        for (const QString& f : mainWindowPictureFiles()) {
            if (f.contains(QLatin1String("Mask")))
                writePicture(f, solid(Qt::black));
            else
                writePicture(f, solid(QColor::fromHsv((hue += 13) % 360, 200, 220)));
        }
    }

    SeamRecorder& seams() { return *m_seams; }

private:
    // Made with the fixture, so it exists before SetUp runs; it is removed with its files when the
    // fixture is destroyed.
    QTemporaryDir m_resources;
    std::unique_ptr<SeamRecorder> m_seams;
};
