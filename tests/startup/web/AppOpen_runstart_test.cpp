// The real opening sequence deciding between the main window and Kid Mode, also while another
// program (a real sqlite3 process) holds the preference store.
#include "appopen_Fixture.h"
#include "kidmode/kidwin_Fixture.h"
#include "kidmode/web/kidwin_WebFixture.h"
#include "support/FakeKeyring.h"
#include "support/StoreTrouble.h"

#include "foundation/modUsefulFunctions.h"
#include "kidmode/frmBrowser.h"
#include "languagefiles/modLanguagesFiles.h"
#include "mainwindow/MenuBar1.h"
#include "mainwindow/frmMain.h"
#include "startup/App.h"
#include "startup/frmAgreement.h"
#include "startup/frmSplash.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <iostream>

namespace {

QWidget* waitingWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmPrefsWait"))
            return w;
    return nullptr;
}

bool shown(QWidget* w)
{
    return w && w->isVisible();
}

// What the screen shows at one moment of the start.
struct Screen {
    bool main = false;
    bool agreement = false;
    bool kidMode = false;
    bool waiting = false;
    bool splash = false;
    QStringList others;

    static Screen now()
    {
        Screen s;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || w->parentWidget())
                continue;
            if (qobject_cast<frmMain*>(w))
                s.main = true;
            else if (qobject_cast<frmAgreement*>(w))
                s.agreement = true;
            else if (qobject_cast<frmBrowser*>(w))
                s.kidMode = true;
            else if (qobject_cast<frmSplash*>(w))
                s.splash = true;
            else if (w == waitingWindow())
                s.waiting = true;
            else
                s.others << w->objectName() + QLatin1Char('/') + QString::fromLatin1(w->metaObject()->className());
        }
        return s;
    }
    // Nothing that browses or asks for the agreement: the splash or the waiting window alone.
    bool closed() const { return !main && !agreement && !kidMode && others.isEmpty(); }
};

class StartInKidMode : public KidwinTest {
protected:
    void SetUp() override
    {
        KidwinTest::SetUp();
        deleteProgramWindows();
        App::quitHook = [this](int code) { quits.append(code); };
        savedStayHook = modKidBrowser::beforeStayHook;
        setPref(QStringLiteral("UserAgreement2"), QStringLiteral("True"));
        setPref(QStringLiteral("Users"), QStringLiteral("Anna|"));
        setPref(QStringLiteral("currUser"), QStringLiteral("Anna"));
        setPref(QStringLiteral("AnnachkKiosk"), QStringLiteral("False"));
        setPref(QStringLiteral("AnnachkPassword"), QStringLiteral("True"));
    }
    void TearDown() override
    {
        modKidBrowser::beforeStayHook = savedStayHook;
        if (frmBrowser::existing())
            modKidBrowser::FullscreenEnd();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        deleteProgramWindows();
        frmSplash::periodMs = 3000;
        App::quitHook = nullptr;
        modLanguages::aLangData.clear();
        KidwinTest::TearDown();
    }

    // Runs the event loop for about ms, keeping what the screen showed at any moment.
    void watch(qint64 ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            const Screen s = Screen::now();
            if (!s.closed()) {
                opened = true;
                ADD_FAILURE() << "shown while the store is held: main " << s.main << ", agreement " << s.agreement
                              << ", Kid Mode " << s.kidMode << ", others " << s.others.join(QLatin1Char(' ')).toStdString();
                return;
            }
            if (s.waiting && waitingWindow()->findChild<QLabel*>() && !s.splash)
                sawWaiting = true;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
    }

    static bool mainShown() { return frmMain::existing() && frmMain::existing()->isVisible(); }
    static bool kidModeShown() { return frmBrowser::existing() && frmBrowser::existing()->isVisible(); }

    QList<int> quits;
    bool opened = false;
    bool sawWaiting = false;
    std::function<void()> savedStayHook;
};

struct HeldStart {
    bool beforeStart;  // else 1.2 s after, while the splash shows
    bool runStart;
};

class StartInKidModeHeld : public StartInKidMode, public ::testing::WithParamInterface<HeldStart> {};

} // namespace

// Whenever the store is held, the start shows a window that waits for it and nothing that
// browses; once it reads, the start goes on as stored, the accepted agreement not asked again.
TEST_P(StartInKidModeHeld, NothingBrowsesUntilTheStoreSaysWhereTheStartGoes)
{
    const HeldStart row = GetParam();
    setPref(QStringLiteral("AnnachkRunStart"), row.runStart ? QStringLiteral("True") : QStringLiteral("False"));
    setPref(QStringLiteral("Language"), QStringLiteral("German - Deutsch"));
    frmSplash::periodMs = 3000;
    // The test looks this long after the hold began, then lets go.
    const int heldMs = row.beforeStart ? 8300 : 5300;
    std::unique_ptr<HoldUntilReleased> hold;
    QElapsedTimer held;
    if (row.beforeStart) {
        hold = std::make_unique<HoldUntilReleased>(modVaultmere::prefsPath);
        ASSERT_TRUE(hold->held());
        held.start();
        App::Event_Open();
    } else {
        App::Event_Open();
        engineSettle(1200);
        ASSERT_TRUE(shown(frmSplash::instance()));
        hold = std::make_unique<HoldUntilReleased>(modVaultmere::prefsPath);
        ASSERT_TRUE(hold->held());
        held.start();
    }
    watch(heldMs - held.elapsed());
    EXPECT_FALSE(opened);
    EXPECT_TRUE(sawWaiting) << "no window said that the start waits for the preferences";
    EXPECT_TRUE(seams->messages.isEmpty()) << seams->messages.join(QLatin1Char('|')).toStdString();
    hold->release();

    if (row.runStart) {
        ASSERT_TRUE(kidwinWaitFor(kidModeShown));
        EXPECT_TRUE(modKidBrowser::bKidsMode);
        EXPECT_TRUE(modKidBrowser::stay.passwordRequired);  // Anna's protections, from the store
    } else {
        ASSERT_TRUE(kidwinWaitFor(mainShown));
        kidwinSettle();
        EXPECT_FALSE(frmBrowser::existing());
    }
    // In the stored language, also where the store could not give it when the start began.
    EXPECT_EQ(modLanguages::strLang, QStringLiteral("German - Deutsch"));
    EXPECT_EQ(modLanguages::getCaption(QStringLiteral("MSG_USER")), QStringLiteral("Benutzer"));
    const Screen s = Screen::now();
    EXPECT_FALSE(s.waiting);
    EXPECT_FALSE(s.agreement);
    EXPECT_EQ(s.main, !row.runStart);
    EXPECT_TRUE(s.others.isEmpty()) << s.others.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(quits.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(HoldBeforeAndDuringTheSplash, StartInKidModeHeld,
                         ::testing::Values(HeldStart{true, true}, HeldStart{true, false}, HeldStart{false, true},
                                           HeldStart{false, false}),
                         [](const ::testing::TestParamInfo<HeldStart>& info) {
                             return std::string(info.param.beforeStart ? "HeldBeforeStart" : "HeldDuringSplash")
                                 + (info.param.runStart ? "_RunStartOn" : "_RunStartOff");
                         });

namespace {
// Counts the times the main window becomes visible, and the ticks of its Kid Mode timer.
class MainShows : public QObject {
public:
    int count = 0;
    int kioskTicks = 0;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show && qobject_cast<frmMain*>(o))
            ++count;
        if (e->type() == QEvent::Timer && o->objectName() == QLatin1String("timKiosk")
            && qobject_cast<frmMain*>(o->parent()))
            ++kioskTicks;
        return false;
    }
};
} // namespace

// With the store readable: the switch read as cBool starts Kid Mode after the splash, from the
// hidden main window's timer, without the main window ever showing first; off, the main window
// shows.
TEST_F(StartInKidMode, StartSwitchGoesToKidModeWithoutTheMainWindowOrToTheMainWindow)
{
    const struct {
        const char* value;
        bool starts;
    } rows[] = {{"True", true}, {"true", true}, {"1", true}, {"-1", true}, {"False", false}, {"0", false}, {"", false}};
    frmSplash::periodMs = 150;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        setPref(QStringLiteral("AnnachkRunStart"), QString::fromLatin1(row.value));
        MainShows shows;
        qApp->installEventFilter(&shows);
        // What the screen held when the stay began.
        int ticksAtStay = -1;
        bool mainHiddenAtStay = false;
        modKidBrowser::beforeStayHook = [&] {
            ticksAtStay = shows.kioskTicks;
            mainHiddenAtStay = frmMain::existing() && !frmMain::existing()->isVisible();
        };
        App::Event_Open();
        if (row.starts) {
            ASSERT_TRUE(kidwinWaitFor(kidModeShown));
            EXPECT_EQ(shows.count, 0);
            EXPECT_EQ(ticksAtStay, 1);
            EXPECT_TRUE(mainHiddenAtStay);
            EXPECT_FALSE(frmMain::existing()->timKiosk->isActive());
            EXPECT_TRUE(modKidBrowser::stay.passwordRequired);
            // Leaving the stay shows the main window.
            modKidBrowser::FullscreenEnd();
            ASSERT_TRUE(kidwinWaitFor(mainShown));
        } else {
            ASSERT_TRUE(kidwinWaitFor(mainShown));
            EXPECT_FALSE(frmMain::existing()->timKiosk->isActive());
            kidwinSettle(500 + kAbsentMs);
            EXPECT_FALSE(frmBrowser::existing());
            EXPECT_EQ(shows.kioskTicks, 0);
        }
        modKidBrowser::beforeStayHook = savedStayHook;
        EXPECT_EQ(shows.count, 1);
        EXPECT_FALSE(shown(waitingWindow()));
        qApp->removeEventFilter(&shows);
        deleteProgramWindows();
        resetKidState();
    }
    EXPECT_TRUE(seams->messages.isEmpty());
    EXPECT_TRUE(quits.isEmpty());
}

// The store held again between the decision and the stay's own reading: back to the waiting
// window, never to the main window; a child at that window reaches nothing but Quit.
TEST_F(StartInKidMode, KidModeThatCannotReadTheStoreWaitsInsteadOfShowingTheMainWindow)
{
    setPref(QStringLiteral("AnnachkRunStart"), QStringLiteral("True"));
    frmSplash::periodMs = 150;
    std::unique_ptr<HoldUntilReleased> hold;
    QElapsedTimer held;
    // The test looks this long after the hold began, then lets go.
    const int heldMs = 5300;
    modKidBrowser::beforeStayHook = [&] {
        if (hold)
            return;
        hold = std::make_unique<HoldUntilReleased>(modVaultmere::prefsPath);
        held.start();
    };
    App::Event_Open();
    ASSERT_TRUE(kidwinWaitFor([&] { return hold != nullptr; }));
    ASSERT_TRUE(hold->held());
    watch(1500);
    ASSERT_FALSE(opened);
    ASSERT_TRUE(sawWaiting);
    QWidget* waiting = waitingWindow();
    EXPECT_EQ(waiting->findChild<QLabel*>()->text(), modLanguages::getCaption(QStringLiteral("MSG_KIDMODEWAIT")));
    EXPECT_FALSE(waiting->findChild<QLabel*>()->text().startsWith(QStringLiteral("MSG_")));

    // What a child could try: every menu command's keys, the context menu, Tab and Escape.
    const QList<QPushButton*> buttons = waiting->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 1);
    QList<QKeySequence> keys{QKeySequence(Qt::Key_Tab), QKeySequence(Qt::Key_Escape), QKeySequence(Qt::Key_Menu)};
    if (frmMain* main = frmMain::existing())
        for (QAction* top : main->MenuBar1->actions())
            if (top->menu())
                for (QAction* a : top->menu()->actions())
                    if (!a->shortcut().isEmpty())
                        keys << a->shortcut();
    ASSERT_GT(keys.size(), 10);
    for (const QKeySequence& k : keys) {
        const QKeyCombination c = k[0];
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : waiting, c.key(), c.keyboardModifiers());
    }
    QContextMenuEvent menu(QContextMenuEvent::Mouse, waiting->rect().center());
    QCoreApplication::sendEvent(waiting, &menu);
    watch(heldMs - held.elapsed());
    EXPECT_FALSE(opened);
    EXPECT_TRUE(quits.isEmpty());
    hold->release();

    ASSERT_TRUE(kidwinWaitFor(kidModeShown));
    EXPECT_FALSE(shown(waitingWindow()));
    EXPECT_FALSE(mainShown());
    EXPECT_TRUE(seams->messages.isEmpty()) << seams->messages.join(QLatin1Char('|')).toStdString();
}

// A keyring may ask for its own password in a window of its own, which holds the keyboard and the
// mouse and which Kid Mode would cover: a start asks it nothing, whether it goes to Kid Mode or
// to the main window, nor does the main window's showing after a stay. What needs the password
// takes it, moving it out of the preferences.
TEST_F(StartInKidMode, AStartToKidModeAsksTheKeyringNothing)
{
    frmSplash::periodMs = 150;
    for (bool runStart : {true, false}) {
        SCOPED_TRACE(runStart ? "Kid Mode" : "main window");
        {
            // Memory holds no password, as at a real start.
            HeldStore held(modVaultmere::prefsPath);
            ASSERT_TRUE(held.held());
            ASSERT_FALSE(modUsefulFunctions::loadProxyPassword());
        }
        setPref(QStringLiteral("sProxyPass"), QStringLiteral("Kettle-Orchard-93"));
        setPref(QStringLiteral("AnnachkRunStart"), runStart ? QStringLiteral("True") : QStringLiteral("False"));
        FakeKeyring keyring;
        App::Event_Open();
        if (runStart) {
            ASSERT_TRUE(kidwinWaitFor(kidModeShown));
            kidwinSettle();
            EXPECT_EQ(keyring.calls, 0);
            EXPECT_EQ(pref(QStringLiteral("sProxyPass")), QStringLiteral("Kettle-Orchard-93"));
            modKidBrowser::FullscreenEnd();
        }
        ASSERT_TRUE(kidwinWaitFor(mainShown));
        kidwinSettle();
        EXPECT_EQ(keyring.calls, 0) << "the main window's showing asked the keyring";
        EXPECT_EQ(pref(QStringLiteral("sProxyPass")), QStringLiteral("Kettle-Orchard-93"));
        EXPECT_EQ(modUsefulFunctions::readProxySettings().password, QStringLiteral("Kettle-Orchard-93"));
        EXPECT_GT(keyring.calls, 0);
        EXPECT_EQ(keyring.held(), QStringLiteral("Kettle-Orchard-93"));
        EXPECT_EQ(pref(QStringLiteral("sProxyPass")), QString());
        deleteProgramWindows();
        resetKidState();
    }
    EXPECT_TRUE(seams->messages.isEmpty()) << seams->messages.join(QLatin1Char('|')).toStdString();
}

// Quit and the close box of the waiting window end the program.
TEST_F(StartInKidMode, WaitingWindowQuitsByItsButtonAndItsCloseBox)
{
    HeldStore other(modVaultmere::prefsPath);
    ASSERT_TRUE(other.held());
    App::Event_Open();
    QWidget* waiting = waitingWindow();
    ASSERT_TRUE(shown(waiting));
    EXPECT_EQ(waiting->findChild<QLabel*>()->text(), modLanguages::getCaption(QStringLiteral("MSG_PREFSWAIT")));
    waiting->findChild<QPushButton*>()->click();
    EXPECT_EQ(quits, QList<int>{0});
    waiting->close();
    EXPECT_EQ(quits, (QList<int>{0, 0}));
}

namespace {
struct BusyStart {
    const char* storedStamp;  // "current" for this version's
    bool helpKept;
};
class StartOnABusyStore : public StartInKidMode, public ::testing::WithParamInterface<BusyStart> {};

bool programWindowShown()
{
    const Screen s = Screen::now();
    return s.waiting || s.splash || s.agreement;
}
} // namespace

// Another program holds the store and keeps touching its file: a window of the program shows as
// soon as on a free store, and nothing the start could not read is taken for empty or stored
// over. Once the store is free the start goes on to Kid Mode as stored, and what it had to leave
// (a new version's language files) is done then.
TEST_P(StartOnABusyStore, AWindowShowsAtOnceAndNothingUnreadIsTakenForEmpty)
{
    const BusyStart row = GetParam();
    const QString stamp = modLanguages::versionStamp(WIMBLO_VERSION_MAJOR, WIMBLO_VERSION_MINOR);
    setPref(QStringLiteral("AnnachkRunStart"), QStringLiteral("True"));
    setPref(QStringLiteral("Language"), QStringLiteral("German - Deutsch"));
    setPref(QStringLiteral("sProxyPass"), QStringLiteral("Kettle-Orchard-93"));
    modLanguages::createLanguageFiles();
    if (QString::fromLatin1(row.storedStamp) != QLatin1String("current"))
        setPref(QStringLiteral("LangVersion"), QString::fromLatin1(row.storedStamp));
    const QString help = writeDataFile(QStringLiteral("Help.xml"), "downloaded help");
    frmSplash::periodMs = 150;

    auto busy = std::make_unique<ChangingHold>(modVaultmere::prefsPath);
    ASSERT_TRUE(busy->held());
    QElapsedTimer t;
    t.start();
    App::Event_Open();
    while (!programWindowShown() && t.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const qint64 shownMs = t.elapsed();
    std::cout << "first window on a store kept busy after " << shownMs << " ms\n";
    EXPECT_LT(shownMs, 4000);
    watch(2500);
    EXPECT_FALSE(opened);
    EXPECT_TRUE(sawWaiting);
    // Neither the store's own message nor any other: a held store is no damaged one.
    EXPECT_TRUE(seams->messages.isEmpty()) << seams->messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(QFileInfo::exists(help)) << "help removed on a version that could not be read";

    busy.reset();
    ASSERT_TRUE(kidwinWaitFor(kidModeShown));
    EXPECT_TRUE(modKidBrowser::stay.passwordRequired);
    EXPECT_EQ(modLanguages::strLang, QStringLiteral("German - Deutsch"));
    EXPECT_EQ(pref(QStringLiteral("sProxyPass")), QStringLiteral("Kettle-Orchard-93"));
    EXPECT_EQ(modUsefulFunctions::readProxySettings().password, QStringLiteral("Kettle-Orchard-93"));
    EXPECT_EQ(QFileInfo::exists(help), row.helpKept);
    EXPECT_EQ(pref(QStringLiteral("LangVersion")), stamp);
    EXPECT_TRUE(QDir(dataFolder()).entryList({QStringLiteral("prefs.rsd.damaged-*")}).isEmpty());
    EXPECT_TRUE(seams->messages.isEmpty()) << seams->messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(quits.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(StoredLanguageVersion, StartOnABusyStore,
                         ::testing::Values(BusyStart{"current", true}, BusyStart{"09", false}),
                         [](const ::testing::TestParamInfo<BusyStart>& info) {
                             return std::string(info.param.helpKept ? "SameVersion" : "OlderVersion");
                         });
