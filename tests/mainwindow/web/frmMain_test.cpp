// The main window on a real WebEngine viewer, pages served by the local server acting as its
// proxy: its opening, the address and search fields, the preview of Kid Mode's verdict, the
// history, pop-ups and the home page's rebuild on resize.
#include "localization/lang_EveryLanguage.h"
#include "kidmode/kidwin_Fixture.h"
#include "kidmode/web/kidwin_WebFixture.h"
#include "support/QueuedInput.h"

#include "kidmode/frmBrowser.h"
#include "kidmode/frmNewBrowser.h"
#include "kidmode/SiteList.h"
#include "languagefiles/frmLangs.h"
#include "mainwindow/MainCommands.h"
#include "mainwindow/MenuBar1.h"
#include "mainwindow/Toolbar1.h"
#include "mainwindow/frmMain.h"
#include "platform/HTMLViewer.h"
#include "kidmode/modDefaults.h"
#include "settings/frmSettings.h"
#include "sites/frmAdd.h"
#include "startup/App.h"

#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QMap>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using platform::HTMLViewer;

namespace {

const QString kGood = QStringLiteral("http://good.test/index.html");
const QString kPops = QStringLiteral("http://pops.test/index.html");

void sendKey(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, mods, key == Qt::Key_Return || key == Qt::Key_Enter ? QStringLiteral("\r") : QString());
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods);
    QCoreApplication::sendEvent(w, &release);
}

} // namespace

class MainwinWindow : public KidwinTest {
protected:
    LocalHttpServer& srv = kidwinServer();
    QPointer<frmMain> main;
    QStringList begun, completed, cancelled;
    bool loading = false;   // the last event was a begin: a load is still under way
    QList<int> quits;

    void SetUp() override
    {
        KidwinTest::SetUp();
        srv.clearRequests();
        modKidBrowser::aAdServers.clear();
        modKidBrowser::rebuildAdServerIndex();
        App::quitHook = [this](int code) { quits << code; };
        setPref(QStringLiteral("DefaultchkKiosk"), QStringLiteral("False"));

        srv.route("/index.html", kidwinPage("<a id='go' href='http://other.test/page.html'>go</a>", "Good"), "good.test");
        srv.route("/index.html", kidwinPage("pops", "Pops"), "pops.test");
        srv.route("/popup.html", kidwinPage("a pop-up", "Pop"), "pops.test");
        srv.fallback([](const HttpRequest&) { return kidwinPage("anything", "Other"); });
    }

    void TearDown() override
    {
        if (frmBrowser::existing())
            modKidBrowser::FullscreenEnd();
        for (frmNewBrowser* p : frmNewBrowser::openWindows())
            p->close();
        delete frmSettings::existing();
        delete main.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        App::quitHook = nullptr;
        frmMain::startInKidMode = false;
        KidwinTest::TearDown();
    }

    // Stores a list of two sites: good.test refuses pop-ups, pops.test allows them.
    void storeSites()
    {
        QImage pic(40, 30, QImage::Format_RGB32);
        pic.fill(Qt::blue);
        QDir().mkpath(dataFolder());
        const QString picPath = dataFolder() + QStringLiteral("/site.png");
        ASSERT_TRUE(pic.save(picPath));
        setPref(QStringLiteral("DefaultSiteList"),
                QStringLiteral("Good|%1|True|True|True|True|True|saved,%3|False*^*"
                               "Pops|%2|True|True|True|True|True|saved,%3|True*^*")
                    .arg(kGood, kPops, picPath));
    }

    // Opens the window as the splash window does and waits for its home page.
    void open()
    {
        main = frmMain::instance();
        ASSERT_TRUE(main);
        QObject::connect(viewer(), &HTMLViewer::DocumentBegin, [this](const QString& u) {
            begun << u;
            loading = true;
        });
        QObject::connect(viewer(), &HTMLViewer::DocumentComplete, [this](const QString& u) {
            completed << u;
            loading = false;
        });
        QObject::connect(viewer(), &HTMLViewer::LoadCancelled, [this](const QString& u, bool) { cancelled << u; });
        main->show();
        ASSERT_TRUE(kidwinWaitFor([&] { return !completed.isEmpty() && modKidBrowser::isHomePage(completed.last()); }));
        quiet();
        begun.clear();
        completed.clear();
    }

    // Waits until the viewer has begun and finished nothing for a while (the rebuild that the
    // maximizing resize asks for included).
    void quiet()
    {
        qsizetype seen = -1;
        ASSERT_TRUE(kidwinWaitFor([&] {
            const qsizetype now = begun.size() + completed.size();
            if (now != seen) {
                seen = now;
                kidwinSettle(frmMain::kResizeSettleMs + kAbsentMs);
                return false;
            }
            // Not a count: a load that a later one replaced never completes.
            return !loading;
        }));
    }

    HTMLViewer* viewer() { return main->HTMLViewer1; }
    QString status() const { return main->txtStatus->text(); }

    void load(const QString& url)
    {
        const qsizetype done = completed.size(), refused = cancelled.size();
        viewer()->loadURL(url);
        ASSERT_TRUE(kidwinWaitFor([&] { return completed.size() > done || cancelled.size() > refused; })) << qPrintable(url);
    }

    qsizetype pageRequests(const QByteArray& host, const QByteArray& path) const
    {
        const QList<HttpRequest> all = srv.requestsFor(host);
        return std::count_if(all.begin(), all.end(), [&](const HttpRequest& r) { return r.path == path; });
    }
};

TEST_F(MainwinWindow, OpensWithItsControlsTheDefaultSitesAndTitle)
{
    open();
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Wimblo - Child Web Browser | User: Default"));
    EXPECT_TRUE(main->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(frmMain::instance(), main.data());

    // Every control by its name, as translation and the set-up find them.
    for (const char* name : {"txtStatus", "imgBanner", "Frame1", "lblURL", "cmdGo", "txtURL", "HTMLViewer1",
                             "txtSearch", "cmdSearch", "tbMain"})
        EXPECT_TRUE(main->findChild<QWidget*>(QLatin1String(name))) << name;
    EXPECT_TRUE(main->findChild<QTimer*>(QStringLiteral("timBanner")));
    EXPECT_EQ(main->findChild<QTimer*>(QStringLiteral("timKiosk")), main->timKiosk);
    EXPECT_EQ(main->lblURL->text(), QStringLiteral("URL:"));
    EXPECT_EQ(main->cmdGo->text(), QStringLiteral("Go"));
    EXPECT_EQ(main->cmdSearch->text(), QStringLiteral("Search"));
    EXPECT_EQ(main->lblURL->parentWidget(), main->Frame1);
    EXPECT_EQ(main->HTMLViewer1->parentWidget(), main->Frame1);
    EXPECT_EQ(main->menuBar(), main->MenuBar1);
    EXPECT_TRUE(main->menuItem(QStringLiteral("mnuKidMode")));
    EXPECT_TRUE(main->tbMain->isVisible());
    EXPECT_EQ(main->tbMain->tbWebsite->text(), modTessaro::rbWebsiteCaption);

    // The set-up's placements: banner hidden, status line from 22 to the width less 4.
    EXPECT_FALSE(main->imgBanner->isVisible());
    EXPECT_EQ(main->Frame1->y(), 0);
    EXPECT_EQ(main->txtStatus->x(), 22);
    EXPECT_EQ(main->txtStatus->x() + main->txtStatus->width(), main->centralWidget()->width() - 4);
    // Locked controls followed the maximize: the frame fills the area above the status line.
    EXPECT_EQ(main->Frame1->width(), main->centralWidget()->width() - 40);
    EXPECT_EQ(main->txtStatus->y() + main->txtStatus->height(), main->centralWidget()->height());
    EXPECT_EQ(main->cmdSearch->x() + main->cmdSearch->width(), main->Frame1->width() - 16);

    // The home page of the 13 default sites, no history entry for it, Kid Mode not started.
    EXPECT_EQ(std::count_if(modKidBrowser::aClsWebsites.begin(), modKidBrowser::aClsWebsites.end(),
                            [](const auto& s) { return s != nullptr; }),
              13);
    EXPECT_EQ(modDefaults::strDefaultWebsites, modDefaults::defaultWebsites());
    EXPECT_EQ(main->txtURL->text(), QStringLiteral("http://www."));
    EXPECT_EQ(modKidBrowser::currURL, QStringLiteral("kbhomepage.html"));
    EXPECT_TRUE(modKidBrowser::aURLS.isEmpty());
    EXPECT_FALSE(main->timKiosk->isActive());
    kidwinSettle(500 + kAbsentMs);
    EXPECT_FALSE(frmBrowser::existing());
    EXPECT_TRUE(main->isVisible());
}

TEST_F(MainwinWindow, OpensTranslatedInEveryPackagedLanguage)
{
    inEveryPackagedLanguage([&](const QString&) {
        main = frmMain::instance();
        main->show();
        EXPECT_EQ(main->windowTitle(), modTessaro::rbProgramTitle + QStringLiteral(" | ")
                                           + modLanguages::getCaption(QStringLiteral("MSG_USER")) + QStringLiteral(": Default"));
        for (QWidget* w : {static_cast<QWidget*>(main->lblURL), static_cast<QWidget*>(main->cmdGo),
                           static_cast<QWidget*>(main->cmdSearch)}) {
            const QString text = modLanguages::getCaption(QStringLiteral("FRMMAIN_") + w->objectName());
            ASSERT_FALSE(text.isEmpty()) << w->objectName().toStdString();
            EXPECT_EQ(w->property("text").toString(), text);
            // The caption fits its control (buttons have a frame).
            const int frame = w == main->lblURL ? 0 : 8;
            EXPECT_LE(w->fontMetrics().horizontalAdvance(text) + frame, w->width()) << text.toStdString();
        }
        delete main.data();
    });
    modLanguages::aLangData.clear();
}

// Kid Mode begins half a second after an opening that the start-up sequence told so, the window
// never shown; an opening not told so never starts it, whatever the store holds.
TEST_F(MainwinWindow, StartInKidModeBeginsHalfASecondAfterAnOpeningToldSo)
{
    setPref(QStringLiteral("DefaultchkRunStart"), QStringLiteral("True"));
    for (const bool told : {true, false}) {
        SCOPED_TRACE(told);
        frmMain::startInKidMode = told;
        main = frmMain::instance();
        // Taken by this opening alone: a window opened later is not told.
        EXPECT_FALSE(frmMain::startInKidMode);
        EXPECT_EQ(main->timKiosk->isActive(), told);
        EXPECT_FALSE(frmBrowser::existing());  // not before the opening has finished
        if (told) {
            EXPECT_TRUE(main->timKiosk->isSingleShot());
            EXPECT_EQ(main->timKiosk->interval(), 500);
            ASSERT_TRUE(kidwinWaitFor([] { return frmBrowser::existing() && frmBrowser::existing()->isVisible(); }));
            EXPECT_TRUE(modKidBrowser::bKidsMode);
            EXPECT_FALSE(main->isVisible());
            EXPECT_FALSE(main->timKiosk->isActive());
            modKidBrowser::FullscreenEnd();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        } else {
            main->show();
            kidwinSettle(500 + kAbsentMs);
            EXPECT_FALSE(frmBrowser::existing());
            EXPECT_TRUE(main->isVisible());
        }
        delete main.data();
    }
    EXPECT_TRUE(seams->messages.isEmpty());
}

TEST_F(MainwinWindow, ReturnLoadsTheAddressAsTypedKeypadEnterDoesNot)
{
    open();
    int returns = 0;
    QObject::connect(main->txtURL, &QLineEdit::returnPressed, [&] { ++returns; });
    main->txtURL->setText(QStringLiteral("http://typed.test/a page.html"));

    sendKey(main->txtURL, Qt::Key_Enter, Qt::KeypadModifier);
    kidwinSettle();
    EXPECT_TRUE(srv.requestsFor("typed.test").isEmpty());

    sendKey(main->txtURL, Qt::Key_Return);
    ASSERT_TRUE(kidwinWaitFor([&] { return pageRequests("typed.test", "/a%20page.html") == 1; }));
    // Both keys still reached the field.
    EXPECT_EQ(returns, 2);

    main->txtURL->setText(QStringLiteral("http://typed.test/b.html"));
    main->cmdGo->click();
    ASSERT_TRUE(kidwinWaitFor([&] { return pageRequests("typed.test", "/b.html") == 1; }));
}

TEST_F(MainwinWindow, MenuShortcutsAndEditDeleteFromTheTextFields)
{
    open();
    int sites = 0;
    MainCommands::setOperation(MainCommands::opSites, [&] { ++sites; });
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main, kEngineWaitMs));

    int expected = 0;
    for (QLineEdit* field : {main->txtURL, main->txtSearch}) {
        SCOPED_TRACE(qPrintable(field->objectName()));
        field->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), field);
        field->setText(QStringLiteral("abc"));
        field->setCursorPosition(0);

        // Ctrl+E is the field's own end-of-line key; the menu's Edit Websites wins.
        QTest::keyClick(field, Qt::Key_E, Qt::ControlModifier);
        EXPECT_EQ(sites, ++expected);
        EXPECT_EQ(field->cursorPosition(), 0);
        // Typing and the field's editing keys that no menu command uses still work.
        QTest::keyClick(field, Qt::Key_X);
        QTest::keyClick(field, Qt::Key_End);
        QTest::keyClick(field, Qt::Key_Y);
        EXPECT_EQ(field->text(), QStringLiteral("xabcy"));

        // Edit > Delete removes a selection and nothing else.
        field->setCursorPosition(2);
        main->menuItem(QStringLiteral("EditClear"))->trigger();
        EXPECT_EQ(field->text(), QStringLiteral("xabcy"));
        field->setSelection(1, 3);
        main->menuItem(QStringLiteral("EditClear"))->trigger();
        EXPECT_EQ(field->text(), QStringLiteral("xy"));
    }

    // The offscreen platform's key bindings give the fields no claim on Ctrl+E; X11's take it
    // for "end of line". So the same test runs again on a virtual X display.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
        ASSERT_FALSE(xvfb.isEmpty()) << "xvfb-run is missing (scripts/setup installs it)";
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        QProcess x;
        x.setProcessEnvironment(env);
        x.setProcessChannelMode(QProcess::MergedChannels);
        x.start(xvfb, {QStringLiteral("-a"), QCoreApplication::applicationFilePath(),
                       QStringLiteral("--gtest_filter=MainwinWindow.MenuShortcutsAndEditDeleteFromTheTextFields")});
        ASSERT_TRUE(x.waitForFinished(90000));
        EXPECT_EQ(x.exitCode(), 0) << x.readAll().toStdString();
    }
}

TEST_F(MainwinWindow, SearchLoadsTheSearchAddressWithTheWordsEncoded)
{
    setPref(QStringLiteral("txtSearch"), QStringLiteral("http://find.test/search?q="));
    open();
    main->txtSearch->setText(QStringLiteral("cats & dogs #1"));
    sendKey(main->txtSearch, Qt::Key_Return);
    ASSERT_TRUE(kidwinWaitFor([&] { return !srv.requestsFor("find.test").isEmpty(); }));
    EXPECT_EQ(srv.requestsFor("find.test").first().path, QByteArray("/search?q=cats%20%26%20dogs%20%231"));

    srv.clearRequests();
    main->txtSearch->setText(QStringLiteral("owls"));
    main->cmdSearch->click();
    ASSERT_TRUE(kidwinWaitFor([&] { return !srv.requestsFor("find.test").isEmpty(); }));
    EXPECT_EQ(srv.requestsFor("find.test").first().path, QByteArray("/search?q=owls"));
}

TEST_F(MainwinWindow, StatusLinePreviewsKidModesVerdictWithoutBlocking)
{
    storeSites();
    open();
    modKidBrowser::aAdServers << QStringLiteral("ads.test");

    // The first page after the home page is judged like any other: refused, and it still loads.
    const QString other = QStringLiteral("http://other.test/page.html");
    load(other);
    EXPECT_EQ(status(), QStringLiteral("Would have rejected URL: ") + other + QStringLiteral(" - Reason: Not in Allowed List"));
    EXPECT_EQ(completed.last(), other);
    EXPECT_EQ(pageRequests("other.test", "/page.html"), 1);

    load(kGood);
    EXPECT_EQ(status(), QStringLiteral("Would have accepted URL: ") + kGood);
    // A hovered link replaces the preview, leaving it clears the line; the next load previews again.
    emit viewer()->StatusChanged(QStringLiteral("http://hover.test/"));
    EXPECT_EQ(status(), QStringLiteral("http://hover.test/"));
    emit viewer()->StatusChanged(QString());
    EXPECT_EQ(status(), QString());

    // Not worth recording, still previewed.
    const QString bare = QStringLiteral("http://other.test/");
    load(bare);
    EXPECT_TRUE(status().startsWith(QStringLiteral("Would have rejected URL: ") + bare)) << qPrintable(status());

    // An ad server: dropped silently, the status line keeps its text.
    const QString before = status();
    viewer()->loadURL(QStringLiteral("http://ads.test/page.html"));
    ASSERT_TRUE(kidwinWaitFor([&] { return cancelled.contains(QStringLiteral("http://ads.test/page.html")); }));
    EXPECT_EQ(status(), before);
    EXPECT_TRUE(srv.requestsFor("ads.test").isEmpty());

    // The preview neither logs nor beeps.
    EXPECT_TRUE(logLines().isEmpty());
    EXPECT_EQ(seams->beeps, 0);
}

TEST_F(MainwinWindow, StatusLineForgetsTheVerdictAtHomeAndOnALanguageSwitch)
{
    storeSites();
    open();
    const QString other = QStringLiteral("http://other.test/page.html");
    auto goneHome = [&] {
        return kidwinWaitFor([&] { return !completed.isEmpty() && modKidBrowser::isHomePage(completed.last()); });
    };

    // Home from the toolbar.
    load(other);
    ASSERT_TRUE(status().startsWith(QStringLiteral("Would have rejected URL: "))) << qPrintable(status());
    completed.clear();
    main->tbMain->tiHome->trigger();
    ASSERT_TRUE(goneHome());
    EXPECT_EQ(status(), QString());

    // Adding the page's site (as the Add Website window does) shows the home page again, where
    // "rejected" would be wrong.
    load(other);
    ASSERT_TRUE(status().startsWith(QStringLiteral("Would have rejected URL: "))) << qPrintable(status());
    completed.clear();
    ASSERT_TRUE(siteList::addWebsite(QStringLiteral("Other"), other, dataFolder() + QStringLiteral("/site.png"), true, true,
                                     true, true, true, false));
    siteList::reloadSitesAndHomePage();
    ASSERT_TRUE(goneHome());
    EXPECT_EQ(status(), QString());
    load(other);
    EXPECT_EQ(status(), QStringLiteral("Would have accepted URL: ") + other);

    // Another language picked in the language window.
    modLanguages::aLangList = modLanguages::ListLangs();
    const qsizetype french = modLanguages::aLangList.indexOf(QStringLiteral("French - Français"));
    ASSERT_GE(french, 0);
    ASSERT_TRUE(MainCommands::dispatchMenuCommand(QStringLiteral("mnuChangeLanguages")));
    frmLangs* langs = frmLangs::existing();
    ASSERT_TRUE(langs);
    langs->cmbLang->setCurrentIndex(int(french));
    emit langs->cmbLang->activated(int(french));
    EXPECT_EQ(main->cmdSearch->text(), modLanguages::getCaption(QStringLiteral("FRMMAIN_cmdSearch")));
    EXPECT_NE(main->cmdSearch->text(), QStringLiteral("Search"));
    EXPECT_EQ(status(), QString());
    langs->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    modLanguages::aLangData.clear();
    modLanguages::aLangList.clear();
}

TEST_F(MainwinWindow, ClickedLinkKeepsThePreviewOfThePageItLeadsTo)
{
    storeSites();
    srv.route("/link.html",
              kidwinPage("<a href='http://other.test/page.html' style='position:absolute;left:0;top:0;"
                         "width:400px;height:300px;display:block'>go</a>",
                         "Link"),
              "good.test");
    open();
    load(QStringLiteral("http://good.test/link.html"));

    // A real hover and click on the link, as the parent does it.
    QWidget* surface = viewer()->focusProxy() ? viewer()->focusProxy() : viewer();
    const QString target = QStringLiteral("http://other.test/page.html");
    int step = 0;
    ASSERT_TRUE(kidwinWaitFor([&] {
        QTest::mouseMove(surface, QPoint(100 + (++step % 20), 100));
        return status() == target;
    }));
    int emptied = 0;
    QObject::connect(viewer(), &HTMLViewer::StatusChanged, [&](const QString& t) { emptied += t.isEmpty(); });
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(110, 100));
    ASSERT_TRUE(kidwinWaitFor([&] { return completed.contains(target); }));
    // Chromium reports the clicked link as left once the old page is gone; wait for that report.
    kidwinWaitFor([&] { return emptied > 0; });

    EXPECT_EQ(status(), QStringLiteral("Would have rejected URL: ") + target + QStringLiteral(" - Reason: Not in Allowed List"));
}

TEST_F(MainwinWindow, HistoryRecordsPagesWorthItButNotTheHomePage)
{
    storeSites();
    open();
    modKidBrowser::aAdServers << QStringLiteral("ads.test");
    EXPECT_TRUE(modKidBrowser::aURLS.isEmpty());

    load(kGood);
    EXPECT_EQ(main->txtURL->text(), kGood);
    EXPECT_EQ(modKidBrowser::currURL, kGood);
    ASSERT_TRUE(kidwinWaitFor([] { return modKidBrowser::currPage == QLatin1String("Good"); }));
    load(QStringLiteral("http://other.test/page.html"));
    EXPECT_EQ(modKidBrowser::aURLS.mid(1), (QStringList{kGood, QStringLiteral("http://other.test/page.html")}));

    // Back goes to the previous entry; the home page makes no entry and shows "http://www.".
    modKidBrowser::webBack(viewer());
    ASSERT_TRUE(kidwinWaitFor([&] { return !completed.isEmpty() && completed.last() == kGood; }));
    modKidBrowser::webHome(viewer());
    ASSERT_TRUE(kidwinWaitFor([&] { return modKidBrowser::isHomePage(completed.last()); }));
    EXPECT_EQ(main->txtURL->text(), QStringLiteral("http://www."));
    EXPECT_EQ(modKidBrowser::currURL, QStringLiteral("kbhomepage.html"));
    EXPECT_EQ(modKidBrowser::aURLS.size(), 3);

    // A page named like the home page elsewhere is an ordinary page.
    const QString lookalike = QStringLiteral("http://good.test/kbhomepage.html");
    load(lookalike);
    EXPECT_EQ(modKidBrowser::currURL, lookalike);
    EXPECT_EQ(main->txtURL->text(), lookalike);
}

// Most pages have no file ending: the address field, the history and Add Website follow them.
TEST_F(MainwinWindow, PagesWithoutAnEndingAreFollowedAndOfferedToAdd)
{
    storeSites();
    srv.route("/games", kidwinPage("games", "Games"), "good.test");
    srv.route("/games/rocket", kidwinPage("rocket", "Rocket"), "good.test");
    const QString games = QStringLiteral("http://good.test/games");
    const QString rocket = QStringLiteral("http://good.test/games/rocket");
    open();
    load(kGood);
    load(games);
    EXPECT_EQ(main->txtURL->text(), games);
    EXPECT_EQ(modKidBrowser::currURL, games);
    ASSERT_TRUE(kidwinWaitFor([] { return modKidBrowser::currPage == QLatin1String("Games"); }));

    MainCommands::runOperation(MainCommands::opAddWebsiteClick);
    frmAdd* add = frmAdd::existing();
    ASSERT_TRUE(add);
    EXPECT_EQ(add->txtURL->text(), games);
    EXPECT_EQ(add->txtName->text(), QStringLiteral("Games"));
    add->close();

    load(rocket);
    EXPECT_EQ(main->txtURL->text(), rocket);
    EXPECT_EQ(modKidBrowser::aURLS.mid(1), (QStringList{kGood, games, rocket}));
    modKidBrowser::webBack(viewer());
    ASSERT_TRUE(kidwinWaitFor([&] { return !completed.isEmpty() && completed.last() == games; }));
    EXPECT_EQ(main->txtURL->text(), games);
}

TEST_F(MainwinWindow, RefusedPopupBeepsAndLogsTheAskingPage)
{
    storeSites();
    open();
    load(kGood);
    viewer()->page()->runJavaScript(QStringLiteral("window.open('http://pops.test/popup.html')"));
    ASSERT_TRUE(kidwinWaitFor([&] { return seams->beeps == 1; }));
    EXPECT_EQ(logLines(), QStringList{QStringLiteral("Blocked - Popup not allowed\t") + kGood});
    EXPECT_TRUE(frmNewBrowser::openWindows().isEmpty());
    kidwinSettle();
    EXPECT_EQ(pageRequests("pops.test", "/popup.html"), 0);

    // A site that allows pop-ups gets one, in a new pop-up window each time.
    load(kPops);
    viewer()->page()->runJavaScript(QStringLiteral("window.open('http://pops.test/popup.html')"));
    ASSERT_TRUE(kidwinWaitFor([&] { return frmNewBrowser::openWindows().size() == 1; }));
    ASSERT_TRUE(kidwinWaitFor([&] { return pageRequests("pops.test", "/popup.html") == 1; }));
    EXPECT_EQ(seams->beeps, 1);
}

TEST_F(MainwinWindow, ResizeRebuildsTheHomePageOnceSettledAndOnlyWhileShown)
{
    storeSites();
    open();
    main->setWindowState(Qt::WindowNoState);
    quiet();
    begun.clear();
    completed.clear();
    // A live resize: many steps, one rebuild once it rests.
    for (int w = 700; w < 760; w += 10) {
        main->resize(w, 600);
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(kidwinWaitFor([&] { return !completed.isEmpty(); }));
    kidwinSettle(frmMain::kResizeSettleMs + kAbsentMs);
    EXPECT_EQ(begun.size(), 1);
    EXPECT_TRUE(modKidBrowser::isHomePage(begun.first()));

    // Hidden before it rests, as when Kid Mode begins: the child's page file is left alone.
    begun.clear();
    const QString page = dataFolder() + QStringLiteral("/kbhomepage.html");
    const QDateTime written = QFileInfo(page).lastModified();
    main->resize(780, 600);
    main->hide();
    kidwinSettle(frmMain::kResizeSettleMs + kAbsentMs);
    EXPECT_TRUE(begun.isEmpty());
    EXPECT_EQ(QFileInfo(page).lastModified(), written);
    main->show();

    // On another page a resize changes nothing.
    load(kGood);
    begun.clear();
    main->resize(640, 500);
    kidwinSettle(frmMain::kResizeSettleMs + kAbsentMs);
    EXPECT_TRUE(begun.isEmpty());
    EXPECT_EQ(viewer()->currentURL(), kGood);
}

TEST_F(MainwinWindow, ClosingEndsTheProgram)
{
    open();
    main->close();
    EXPECT_EQ(quits, QList<int>{0});
}

// A stay ends by its exit password or its time: nothing sent to the hidden main window ends the
// program under it, nor does the quit itself.
TEST_F(MainwinWindow, NothingSentToTheHiddenMainWindowEndsAStay)
{
    open();
    ASSERT_TRUE(modKidBrowser::FullscreenStart());
    ASSERT_FALSE(main->isVisible());
    struct Row {
        const char* name;
        std::function<void()> send;
    };
    const Row rows[] = {
        {"the window manager's close", [&] { queuedInput::close(main); }},
        {"the Quit shortcut", [&] { queuedInput::key(main, Qt::Key_Q, Qt::ControlModifier, QStringLiteral("q")); }},
        {"a close from the program", [&] { main->close(); }},
        // The window has its native window from the start, so the program's close() comes as the
        // window system's; a close event the program delivers itself comes to the window as is.
        {"a close event from the program",
         [&] {
             QCloseEvent e;
             QCoreApplication::sendEvent(main, &e);
             EXPECT_FALSE(e.isAccepted()) << "the main window closed";
         }},
        {"the quit", [] { App::quit(0); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        r.send();
        ASSERT_TRUE(kidwinWaitFor(queuedInput::queueEmpty));
        kidwinSettle();
        EXPECT_TRUE(quits.isEmpty());
        EXPECT_TRUE(modKidBrowser::bKidsMode);
        ASSERT_TRUE(main);
        EXPECT_TRUE(frmBrowser::existing() && frmBrowser::existing()->isVisible());
    }
    modKidBrowser::FullscreenEnd();
    EXPECT_TRUE(main->isVisible());
    main->close();
    EXPECT_EQ(quits, QList<int>{0});
}

// What the parent did in the main window just before the click that began a stay is delivered
// during it, to the hidden window: none of it acts there.
TEST_F(MainwinWindow, InputQueuedBeforeAStayDoesNothingInIt)
{
    open();
    main->activateWindow();
    queuedInput::click(main->txtSearch);
    for (QChar ch : QStringLiteral("owls"))
        queuedInput::character(main, ch);
    queuedInput::click(main->tbMain->widgetForAction(main->tbMain->tiSettings));
    ASSERT_TRUE(modKidBrowser::FullscreenStart());
    ASSERT_TRUE(kidwinWaitFor(queuedInput::queueEmpty));
    kidwinSettle();
    EXPECT_EQ(main->txtSearch->text(), QString());
    EXPECT_FALSE(frmSettings::existing()) << "Preferences opened";
    EXPECT_TRUE(modKidBrowser::bKidsMode);
    EXPECT_TRUE(frmBrowser::existing() && frmBrowser::existing()->isVisible());
}

namespace {
// Counts the paint events each widget of one window receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* window) : m_window(window) {}
    QMap<QString, int> others;   // widgets other than the one watched, by class and name
    int watched = 0;
    QWidget* field = nullptr;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        QWidget* w = qobject_cast<QWidget*>(o);
        if (e->type() == QEvent::Paint && w && w->window() == m_window) {
            if (w == field)
                ++watched;
            else
                ++others[QString::fromLatin1(w->metaObject()->className()) + u' ' + w->objectName()];
        }
        return false;
    }

private:
    QWidget* m_window;
};
} // namespace

TEST_F(MainwinWindow, CaretBlinkPaintsOnlyTheAddressField)
{
    open();
    QApplication::setActiveWindow(main);
    main->txtURL->setFocus();
    QTest::keyClicks(main->txtURL, QStringLiteral("kids.test"));
    quiet();
    PaintCounter counter(main);
    counter.field = main->txtURL;
    qApp->installEventFilter(&counter);
    kidwinSettle(3 * QApplication::cursorFlashTime());
    qApp->removeEventFilter(&counter);
    EXPECT_GE(counter.watched, 2);   // the caret blinked
    EXPECT_TRUE(counter.others.isEmpty()) << qPrintable(QStringList(counter.others.keys()).join(u','));
    // Nor is the window composed whole through OpenGL for each blink: this machine draws OpenGL
    // on the processor, or has none.
    EXPECT_TRUE(platform::HTMLViewer::drawsInSoftware());
    EXPECT_EQ(main->windowHandle()->surfaceType(), QSurface::RasterSurface);
    if (qEnvironmentVariableIsSet("KIDWIN_SHOT"))
        main->grab().save(qEnvironmentVariable("KIDWIN_SHOT"));
}
