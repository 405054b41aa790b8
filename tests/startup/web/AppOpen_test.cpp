// The real opening sequence with a fresh data folder, through to the main window.
#include "appopen_Fixture.h"
#include "support/EngineWait.h"
#include "support/SeamRecorder.h"
#include "support/StoreTrouble.h"
#include "support/TempDataHome.h"

#include "languagefiles/modLanguagesFiles.h"

#include "localization/modLanguages.h"
#include "mainwindow/frmMain.h"
#include "startup/App.h"
#include "startup/frmAgreement.h"
#include "startup/frmPrefsWait.h"
#include "startup/frmSplash.h"
#include "startup/frmStartup.h"
#include "foundation/modTessaro.h"
#include "foundation/modVaultmere.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace {

template <class W>
W* existing()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* x = qobject_cast<W*>(w))
            return x;
    return nullptr;
}

QList<QWidget*> visibleWindows()
{
    QList<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            out.append(w);
    return out;
}

// Counts the times the main window becomes visible.
class ShowCounter : public QObject {
public:
    int mainShows = 0;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show && qobject_cast<frmMain*>(o))
            ++mainShows;
        return false;
    }
};

class StartupSequenceTest : public TempDataHome {
protected:
    void SetUp() override
    {
        TempDataHome::SetUp();
        deleteProgramWindows();
        frmSplash::periodMs = 150;
        App::quitHook = [this](int code) { quits.append(code); };
        qApp->installEventFilter(&shows);
    }
    void TearDown() override
    {
        qApp->removeEventFilter(&shows);
        deleteProgramWindows();
        frmSplash::periodMs = 3000;
        App::quitHook = nullptr;
        TempDataHome::TearDown();
    }
    // A data folder that already holds the given preferences.
    void storeBeforeStart(const QList<QPair<QString, QString>>& prefs)
    {
        modDoTessaro::doTessaro();
        modVaultmere::setDBPaths();
        modVaultmere::createDatabase();
        for (const auto& [name, value] : prefs)
            modVaultmere::savePrefsData(name, value);
    }

    template <class W>
    static bool shown()
    {
        W* w = existing<W>();
        return w && w->isVisible();
    }

    SeamRecorder seams;
    ShowCounter shows;
    QList<int> quits;
};

} // namespace

TEST_F(StartupSequenceTest, FirstStartCreatesTheDatabaseAndAsksForTheAgreement)
{
    ASSERT_FALSE(QFile::exists(dataFolder() + "/prefs.rsd"));
    App::Event_Open();
    EXPECT_TRUE(QFile::exists(dataFolder() + "/prefs.rsd"));
    EXPECT_EQ(QCoreApplication::applicationName(), "Wimblo"); // the title of its message boxes
    EXPECT_FALSE(modLanguages::strLang.isEmpty());
    EXPECT_FALSE(modLanguages::aLangList.isEmpty());
    EXPECT_TRUE(seams.messages.isEmpty());

    ASSERT_NE(existing<frmAgreement>(), nullptr);
    EXPECT_EQ(visibleWindows(), QList<QWidget*>{frmAgreement::instance()});
    EXPECT_EQ(existing<frmSplash>(), nullptr);
    engineSettle();
    EXPECT_EQ(existing<frmMain>(), nullptr);
    EXPECT_TRUE(quits.isEmpty());
}

TEST_F(StartupSequenceTest, AcceptedAgreementGoesThroughTheSplashToTheMainWindowOnce)
{
    storeBeforeStart({{"UserAgreement2", "True"}, {"Language", ""}});
    App::Event_Open();
    EXPECT_EQ(modLanguages::strLang, "English - English");
    EXPECT_EQ(existing<frmAgreement>(), nullptr);
    ASSERT_NE(existing<frmSplash>(), nullptr);
    EXPECT_EQ(visibleWindows(), QList<QWidget*>{frmSplash::instance()});
    EXPECT_EQ(existing<frmMain>(), nullptr);

    ASSERT_TRUE(engineWaitFor([] { return existing<frmMain>() && frmMain::instance()->isVisible(); }));
    EXPECT_FALSE(frmSplash::instance()->isVisible());
    EXPECT_FALSE(frmSplash::instance()->timSplash->isActive());
    EXPECT_TRUE(frmMain::instance()->windowState() & Qt::WindowMaximized);
    engineSettle();
    EXPECT_EQ(shows.mainShows, 1);
    EXPECT_EQ(visibleWindows(), QList<QWidget*>{frmMain::instance()});

    // Closing the main window ends the program, even with other windows open.
    frmSplash::instance()->show();
    frmMain::instance()->close();
    EXPECT_EQ(quits, QList<int>{0});
}

TEST_F(StartupSequenceTest, AcceptingTheAgreementContinuesToTheMainWindow)
{
    App::Event_Open();
    frmAgreement* a = frmAgreement::instance();
    a->chkUser->click();
    a->cmdNext->click();
    EXPECT_EQ(modVaultmere::getPrefsData("UserAgreement2", ""), "True");
    EXPECT_EQ(visibleWindows(), QList<QWidget*>{frmSplash::instance()});
    ASSERT_TRUE(engineWaitFor([] { return existing<frmMain>() && frmMain::instance()->isVisible(); }));
    engineSettle();
    EXPECT_EQ(shows.mainShows, 1);
    EXPECT_TRUE(quits.isEmpty());
}

// Another program holds a store that lacks its table for writing when the program starts: the
// waiting window shows, and once the store frees the table is made and the start goes on as
// stored (nothing is: to the agreement), without a restart and without a message.
TEST_F(StartupSequenceTest, AStoreWithoutItsTableHeldAtStartGetsItOnceTheStoreFrees)
{
    modDoTessaro::doTessaro();
    modVaultmere::setDBPaths();
    ASSERT_TRUE(makeStoreWithoutItsTable(modVaultmere::prefsPath));
    HoldUntilReleased writing(modVaultmere::prefsPath, HeldStore::Mode::Immediate);
    ASSERT_TRUE(writing.held());
    App::Event_Open();
    ASSERT_TRUE(engineWaitFor(shown<frmPrefsWait>));
    EXPECT_FALSE(shown<frmAgreement>());

    writing.release();
    ASSERT_TRUE(engineWaitFor(shown<frmAgreement>));
    EXPECT_FALSE(shown<frmPrefsWait>());
    EXPECT_TRUE(seams.messages.isEmpty()) << seams.messages.join(u'|').toStdString();
    EXPECT_TRUE(modVaultmere::savePrefsData("UserAgreement2", "True"));
    EXPECT_EQ(modVaultmere::getPrefsData("UserAgreement2", ""), "True");
    EXPECT_TRUE(quits.isEmpty());
}

// A store that reads but takes no writes while the program starts (another program in the middle
// of a write): the start goes on, and the new version's language files count as made only once
// their stamp is stored, at the next reading of the store, without removing the help file a
// second time.
TEST_F(StartupSequenceTest, LanguageFilesWhoseStampCouldNotBeStoredAreFinishedOnceTheStoreTakesWrites)
{
    storeBeforeStart({{"UserAgreement2", "True"}, {"LangVersion", "09"}});
    const QString help = writeDataFile("Help.xml", "help of the older version");
    frmSplash::periodMs = kEngineWaitMs;
    {
        HoldUntilReleased writing(modVaultmere::prefsPath, HeldStore::Mode::Immediate);
        ASSERT_TRUE(writing.held());
        App::Event_Open();
        ASSERT_TRUE(engineWaitFor(shown<frmSplash>));
        EXPECT_FALSE(QFileInfo::exists(help));
        EXPECT_EQ(modVaultmere::getPrefsData("LangVersion", ""), "09");
    }
    writeDataFile("Help.xml", "help downloaded meanwhile");
    frmSplash::instance()->timSplash_Action();
    ASSERT_TRUE(engineWaitFor([] { return existing<frmMain>() && frmMain::instance()->isVisible(); }));
    EXPECT_EQ(modVaultmere::getPrefsData("LangVersion", ""),
              modLanguages::versionStamp(WIMBLO_VERSION_MAJOR, WIMBLO_VERSION_MINOR));
    QFile kept(help);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "help downloaded meanwhile");
    EXPECT_TRUE(seams.messages.isEmpty()) << seams.messages.join(u'|').toStdString();
}
