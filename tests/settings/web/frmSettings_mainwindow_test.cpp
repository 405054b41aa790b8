// The settings window with the real main window and Kid Mode: choosing a user renews the main
// window's title and home page, and an exit password set here is asked for when Kid Mode ends.
#include "settings_WebFixture.h"

#include "platform/HTMLViewer.h"
#include "kidmode/modDefaults.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

TEST_F(SettingsMainWindow, ChosenUserOwnsTheHomePageAndTheExitPasswordHolds)
{
    setPref("BenSiteList", "Ben's own site|http://ben.test/|True|False|False|False|False|saved," + dataFolder()
                               + "/ben.png|True*^*");
    setPref("BenchkKiosk", "False");
    main = frmMain::instance();
    ASSERT_TRUE(kidwinWaitFor([&] { return modKidBrowser::isHomePage(main->HTMLViewer1->currentURL()); }));

    frmMain::Settings();
    settings = frmSettings::existing();
    ASSERT_TRUE(settings);
    for (const char* name : {"Ann", "Ben"}) {
        settings->txtAddUser->setFocus();
        QTest::keyClicks(settings->txtAddUser, name);
        QTest::keyClick(settings->txtAddUser, Qt::Key_Return);
    }
    EXPECT_EQ(pref("Users"), "Ann|Ben|");
    EXPECT_FALSE(homePageText().contains("Ben&#39;s own site"));

    settings->cmbUser->setCurrentIndex(2);
    emit settings->cmbUser->activated(2);
    EXPECT_TRUE(main->windowTitle().endsWith("User: Ben")) << main->windowTitle().toStdString();
    EXPECT_EQ(settings->windowTitle(), "Preferences | User: Ben");
    EXPECT_TRUE(homePageText().contains("Ben&#39;s own site"));
    ASSERT_TRUE(kidwinWaitFor([&] { return modKidBrowser::isHomePage(main->HTMLViewer1->currentURL()); }));

    // An exit password for Ben, asked for when he leaves Kid Mode and accepted in other case.
    settings->TabPanel1->setCurrentIndex(3);
    settings->chkPassword->click();
    EXPECT_EQ(pref("BenchkPassword"), "True");
    settings->TabPanel1->setCurrentIndex(1);
    settings->txtPassword1->setFocus();
    QTest::keyClicks(settings->txtPassword1, "Tiger");
    settings->txtPassword->setFocus();
    QTest::keyClicks(settings->txtPassword, "Tiger");
    settings->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    modKidBrowser::FullscreenStart();
    frmBrowser* kid = frmBrowser::existing();
    ASSERT_TRUE(kid);
    kid->cmdExit->click();
    ASSERT_TRUE(frmBrowser::existing());
    EXPECT_TRUE(kid->rPass->isVisible());
    kid->txtPass->setText("tIGER");
    QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(kid->txtPass, &ret);
    EXPECT_TRUE(seams->messages.isEmpty());
    EXPECT_FALSE(frmBrowser::existing());
}
