// The main window while another program (a real sqlite3 process) holds the preference store.
#include "kidmode/kidwin_Fixture.h"
#include "kidmode/web/kidwin_WebFixture.h"
#include "support/StoreTrouble.h"

#include "kidmode/frmBrowser.h"
#include "mainwindow/frmMain.h"
#include "startup/App.h"

#include <QTimer>
#include <gtest/gtest.h>

class MainwinHeldStore : public KidwinTest {
protected:
    QPointer<frmMain> main;
    std::function<void()> savedStartFailedHook;

    void SetUp() override
    {
        KidwinTest::SetUp();
        App::quitHook = [](int) {};
        savedStartFailedHook = frmMain::kidModeStartFailedHook;
        setPref(QStringLiteral("Users"), QStringLiteral("Anna|"));
        setPref(QStringLiteral("currUser"), QStringLiteral("Anna"));
        setPref(QStringLiteral("AnnachkKiosk"), QStringLiteral("False"));
    }
    void TearDown() override
    {
        if (frmBrowser::existing())
            modKidBrowser::FullscreenEnd();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete main.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        App::quitHook = nullptr;
        frmMain::kidModeStartFailedHook = savedStartFailedHook;
        frmMain::startInKidMode = false;
        KidwinTest::TearDown();
    }
    static QString titleFor(const QString& user)
    {
        return modTessaro::rbProgramTitle + QStringLiteral(" | ") + modLanguages::getCaption(QStringLiteral("MSG_USER"))
            + QStringLiteral(": ") + user;
    }
};

// A title that could not name the user names none, and names the current one once the store reads.
TEST_F(MainwinHeldStore, TitleLeftWithoutItsUserByAHeldStoreNamesHimOnceTheStoreReads)
{
    main = frmMain::instance();
    main->show();
    ASSERT_EQ(main->windowTitle(), titleFor(QStringLiteral("Anna")));
    ASSERT_TRUE(modKidBrowser::FullscreenStart());
    ASSERT_TRUE(kidwinWaitFor([] { return frmBrowser::existing() && frmBrowser::existing()->isVisible(); }));

    {
        HoldUntilReleased other(modVaultmere::prefsPath);
        ASSERT_TRUE(other.held());
        modKidBrowser::FullscreenEnd();
        ASSERT_TRUE(kidwinWaitFor([this] { return main->isVisible() && !frmBrowser::existing(); }));
        EXPECT_EQ(main->windowTitle(), titleFor(QString()));
    }
    ASSERT_TRUE(kidwinWaitFor([this] { return main->windowTitle() == titleFor(QStringLiteral("Anna")); }))
        << main->windowTitle().toStdString();
}

// Kid Mode that cannot begin at the timer's tick (the store held again since the start-up read
// it) leaves the window hidden and hands the start back, once; no box waits for the parent.
TEST_F(MainwinHeldStore, KidModeTimerThatCannotReadTheStoreLeavesTheWindowHiddenAndHandsTheStartBack)
{
    setPref(QStringLiteral("AnnachkPassword"), QStringLiteral("True"));
    int failed = 0;
    frmMain::kidModeStartFailedHook = [&] { ++failed; };
    frmMain::startInKidMode = true;
    main = frmMain::instance();
    ASSERT_TRUE(main->timKiosk->isActive());
    {
        HoldUntilReleased other(modVaultmere::prefsPath);
        ASSERT_TRUE(other.held());
        ASSERT_TRUE(kidwinWaitFor([&] { return failed > 0; }));
        EXPECT_FALSE(main->timKiosk->isActive());
        EXPECT_FALSE(main->isVisible());
        EXPECT_FALSE(modKidBrowser::bKidsMode);
        EXPECT_FALSE(frmBrowser::existing());
    }
    kidwinSettle(500 + kAbsentMs);
    EXPECT_EQ(failed, 1);
    EXPECT_FALSE(main->isVisible());
    EXPECT_FALSE(frmBrowser::existing());
    EXPECT_TRUE(seams->messages.isEmpty()) << seams->messages.join(QLatin1Char('|')).toStdString();
}
