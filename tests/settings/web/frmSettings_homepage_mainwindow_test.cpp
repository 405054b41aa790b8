// The home-page tab with the real main window: every change of the look reaches the home page
// the main window shows, sizes after their pause on the real timers.
#include "settings_WebFixture.h"

#include "platform/HTMLViewer.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

class HomepageMainWindow : public SettingsMainWindow {
protected:
    // The page file says `wanted` and the main window shows that page.
    bool homePageShows(const QString& wanted)
    {
        // The second wait runs only after the page file holds the fragment, so the call passes
        // only when the file is written and the main window is back on the home page.
        return kidwinWaitFor([&] { return homePageText().contains(wanted); })
            && kidwinWaitFor([&] { return modKidBrowser::isHomePage(main->HTMLViewer1->currentURL()); });
    }
};

TEST_F(HomepageMainWindow, EveryChangeOfTheLookReachesTheHomePage)
{
    main = frmMain::instance();
    // The main window must first settle on the home page, so that each later wait sees a page
    // renewed by the change just made.
    ASSERT_TRUE(kidwinWaitFor([&] { return modKidBrowser::isHomePage(main->HTMLViewer1->currentURL()); }));
    frmMain::Settings();
    settings = frmSettings::existing();
    ASSERT_TRUE(settings);

    platform::hooks().chooseColor = [](const QColor&, QColor& chosen, const QString&) {
        chosen = QColor(255, 0, 0);
        return true;
    };
    // Per the expectations, source 1 is a plain colour: the colour hook answers red, and the page
    // gets that background with no element of id "bg".
    settings->rbBackground(1)->click();
    settings->cmdColor->click();
    EXPECT_TRUE(homePageShows("background-color: rgb(255, 0, 0);"));
    EXPECT_FALSE(homePageText().contains("id=\"bg\""));

    // A press on a built-in picture makes the page show Defaultbackground.jpg as an image of id
    // "bg".
    settings->imgBkg_MouseDown(6, 0, 0);
    EXPECT_TRUE(homePageShows("<img src=\"Defaultbackground.jpg\" id=\"bg\" />"));

    QTemporaryDir pictures;
    QImage own(64, 48, QImage::Format_RGB32);
    own.fill(Qt::magenta);
    ASSERT_TRUE(own.save(pictures.path() + "/cat.png"));
    // The open-file hook answers with the magenta picture; the import stores a copy named
    // "Default_…jpg" in DefaultbkgImageName.
    platform::hooks().chooseOpenFile = [&](const platform::OpenFileRequest&) { return pictures.path() + "/cat.png"; };
    settings->rbBackground(2)->click();
    settings->cmdBrowse->click();
    const QString imported = pref("DefaultbkgImageName");
    EXPECT_TRUE(imported.startsWith("Default_") && imported.endsWith(".jpg")) << imported.toStdString();
    EXPECT_TRUE(homePageShows("<img src=\"" + imported + "\" id=\"bg\" />"));

    settings->rbBackground(0)->click();
    // Source 0 goes back to the colour held in modKidBrowser::cColor; only its red part is
    // compared.
    EXPECT_TRUE(homePageShows("background-color: rgb(" + QString::number(modKidBrowser::cColor.red())));
    EXPECT_FALSE(homePageText().contains("id=\"bg\""));

    settings->txtTextSize->setText("24");
    // The size is stored after timTxtTextSize's pause; once the page shows it, the timer must have
    // stopped, and no message has been shown on the way.
    EXPECT_TRUE(kidwinWaitFor([&] { return pref("DefaulttxtTextSize") == "24"; }));
    EXPECT_TRUE(homePageShows("font-size: 24px;"));
    EXPECT_FALSE(settings->timTxtTextSize->isActive());
    EXPECT_TRUE(seams->messages.isEmpty());
}
