// A start in Kid Mode while another program holds the preference store: the main window says
// so, stays usable and starts Kid Mode once the store can be read.
#include "kidmode/kidwin_Fixture.h"
#include "kidmode/web/kidwin_WebFixture.h"
#include "support/StoreTrouble.h"

#include "kidmode/frmBrowser.h"
#include "mainwindow/frmMain.h"
#include "startup/App.h"

#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

class MainwinStart : public KidwinTest {
protected:
    QPointer<frmMain> main;

    void SetUp() override
    {
        KidwinTest::SetUp();
        App::quitHook = [](int) {};
        setPref(QStringLiteral("DefaultchkKiosk"), QStringLiteral("False"));
    }
    void TearDown() override
    {
        if (frmBrowser::existing())
            modKidBrowser::FullscreenEnd();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete main.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        App::quitHook = nullptr;
        KidwinTest::TearDown();
    }
};

TEST_F(MainwinStart, AStartInKidModeWaitsForAHeldStoreSaysSoAndTriesAgain)
{
    setPref(QStringLiteral("DefaultchkRunStart"), QStringLiteral("True"));
    setPref(QStringLiteral("DefaultchkPassword"), QStringLiteral("True"));
    main = frmMain::instance();
    main->show();
    ASSERT_TRUE(main->timKiosk->isActive());
    main->timKiosk->stop();
    seams->messages.clear();

    auto other = std::make_unique<HeldStore>(modVaultmere::prefsPath);
    ASSERT_TRUE(other->held());
    main->timKiosk_Action();
    EXPECT_FALSE(modKidBrowser::bKidsMode);
    EXPECT_FALSE(frmBrowser::existing());
    EXPECT_EQ(main->txtStatus->text(), modLanguages::getCaption(QStringLiteral("MSG_KIDMODEWAIT")));
    EXPECT_FALSE(main->txtStatus->text().startsWith(QStringLiteral("MSG_")));
    // No box waits for the parent: the window stays usable and the timer tries again.
    EXPECT_TRUE(seams->messages.isEmpty());
    EXPECT_TRUE(main->timKiosk->isActive());
    main->timKiosk_Action();
    EXPECT_FALSE(frmBrowser::existing());
    EXPECT_TRUE(main->timKiosk->isActive());

    other.reset();
    ASSERT_TRUE(kidwinWaitFor([] { return frmBrowser::existing() != nullptr; }));
    EXPECT_TRUE(modKidBrowser::bKidsMode);
    EXPECT_TRUE(modKidBrowser::stay.passwordRequired);
    EXPECT_TRUE(main->txtStatus->text().isEmpty());
    EXPECT_TRUE(seams->messages.isEmpty());
}
