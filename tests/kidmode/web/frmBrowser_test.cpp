// The Kid Mode window and its pop-ups on real WebEngine viewers, pages served by the local
// server acting as the viewers' proxy: what loads, what is refused, what is logged.
#include "localization/lang_EveryLanguage.h"
#include "kidwin_StayFixture.h"
#include "../kidwin_Fixture.h"

#include "kidmode/ExitPassword.h"
#include "kidmode/Toolbar2.h"
#include "kidmode/frmBrowser.h"
#include "kidmode/frmNewBrowser.h"
#include "mainwindow/MainCommands.h"
#include "mainwindow/frmAbout.h"
#include "mainwindow/frmMain.h"
#include "platform/HTMLViewer.h"
#include "settings/frmSettings.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QDesktopServices>
#include <QDir>
#include <QTest>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <gtest/gtest.h>

#include <optional>

using platform::HTMLViewer;

namespace {

// Address of the site whose list entry refuses pop-ups; the pop-up tests open windows from this
// page expecting a refusal.
const QString kKids = QStringLiteral("http://kids.test/index.html");
// Address of the site whose list entry allows pop-ups, so pop-up windows can be opened from it.
const QString kPops = QStringLiteral("http://pops.test/index.html");

// Builds a page body with one link of id 'go', the id clickLink clicks by default, followed by any
// extra markup such as an embedded picture.
QByteArray linkPage(const QByteArray& href, const QByteArray& extra = {})
{
    return "<a id='go' href='" + href + "'>go</a>" + extra;
}

// Windows in a fixed order, so that two lists of the same windows compare equal.
QList<QWidget*> inOrder(QList<QWidget*> windows)
{
    // std::less gives a total order on pointers even for unrelated objects, so sorting by address
    // makes the order depend only on which windows are in the list.
    std::sort(windows.begin(), windows.end(), std::less<QWidget*>());
    return windows;
}

// The windows of the program a user could reach now (menus and tool tips aside), in order.
QList<QWidget*> reachableWindows()
{
    QList<QWidget*> out;
    // Only visible top-level widgets count; Qt::Popup and Qt::ToolTip windows are left out because
    // they close on their own and are not windows a user switches to.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip)
            out << w;
    }
    // Sorted so the result can be compared directly against an inOrder() list or a one-element
    // list.
    return inOrder(out);
}

// The page's answer to a script.
// A left click in the middle of the page, as the child's mouse gives it.
void clickPage(HTMLViewer* v)
{
    // The mouse event goes to the viewer's focus proxy when it has one, since that widget takes
    // the viewer's input; otherwise it goes to the viewer itself.
    QWidget* surface = v->focusProxy() ? v->focusProxy() : v;
    QTest::mouseClick(surface, Qt::LeftButton, {}, surface->rect().center());
}

// Stands in for the system's opener of addresses.
class SystemOpener : public QObject {
    Q_OBJECT
public:
    // Every address handed to open(), in the order received; the test expects it to stay empty.
    QStringList opened;
public slots:
    // Named by string when registered through QDesktopServices::setUrlHandler, so it must stay a
    // slot with exactly this name and a QUrl argument.
    void open(const QUrl& u) { opened << u.toString(); }
};

} // namespace

// Fixture for Kid Mode tests: a site list of two sites, an ad server, and a local server with
// per-host routes that every request from the viewers goes through.
class KidwinKidMode : public KidwinStayTest {
protected:
    void SetUp() override
    {
        // The base fixture builds the stay environment; if it failed fatally, nothing below has
        // the state it needs, so setup stops here.
        KidwinStayTest::SetUp();
        if (HasFatalFailure())
            return;
        // The two entries differ only in their address and their last field; Kids is the site on
        // which the tests expect pop-ups refused, Pops the one on which they expect them to open.
        setPref(QStringLiteral("DefaultSiteList"),
                QStringLiteral("Kids|%1|True|True|True|True|True|saved,%3|False*^*"
                               "Pops|%2|True|True|True|True|True|saved,%3|True*^*")
                    .arg(kKids, kPops, picPath));
        // Kiosk locking is off for every test except the one that turns it on itself.
        setPref(QStringLiteral("DefaultchkKiosk"), QStringLiteral("False"));
        // Any request to this host is to be dropped silently; the Kids index page embeds a picture
        // from it.
        modKidBrowser::aAdServers << QStringLiteral("ads.test");

        // The Kids index page links to a host outside the list and embeds an ad-server picture, so
        // one page serves both the link test and the ad test.
        srv.route("/index.html", kidwinPage(linkPage("http://other.test/page.html",
                                                     "<img src='http://ads.test/banner.gif'>"), "Kids"), "kids.test");
        srv.route("/next.html", kidwinPage("next", "Next"), "kids.test");
        // A redirect from an allowed host to a host outside the list, used to check that the
        // target is judged as well.
        HttpResponse redirect;
        redirect.status = 302;
        redirect.headers = {{"Location", "http://bad.test/x.html"}};
        srv.route("/redirect.html", redirect, "kids.test");
        // A redirect that stays on the allowed host, used to check how a redirect is recorded in
        // the history.
        HttpResponse moved;
        moved.status = 302;
        moved.headers = {{"Location", "http://kids.test/next.html"}};
        srv.route("/moved.html", moved, "kids.test");
        // One frame of another scheme and one on a host outside the list, both to be refused while
        // the page itself loads.
        srv.route("/frames.html", kidwinPage("<iframe src='data:text/html,<p>inner</p>'></iframe>"
                                             "<iframe src='http://bad.test/frame.html'></iframe>"), "kids.test");
        srv.route("/index.html", kidwinPage("pops"), "pops.test");
        srv.route("/popup.html", kidwinPage("a pop-up", "Pop"), "pops.test");
        // Any path or host without a route gets a plain page, so loads such as pic.png or a frame
        // of /games complete instead of failing.
        srv.fallback([](const HttpRequest&) { return kidwinPage("anything"); });
    }

    // runJavaScript returns before the click takes effect, so callers wait for its outcome with
    // kidwinWaitFor rather than checking straight after.
    void clickLink(HTMLViewer* v, const char* id = "go")
    {
        v->page()->runJavaScript(QStringLiteral("document.getElementById('%1').click()").arg(QLatin1String(id)));
    }

    // Matches whole log lines only, so a line must be given exactly, tab included.
    bool logHas(const QString& line) const { return logLines().contains(line); }
    // Requests for one page (the viewer also asks each host for its icon).
    qsizetype pageRequests(const QByteArray& host, const QByteArray& path) const
    {
        // Counting by exact path leaves out the icon requests the viewer makes to the same host.
        const QList<HttpRequest> all = srv.requestsFor(host);
        return std::count_if(all.begin(), all.end(), [&](const HttpRequest& r) { return r.path == path; });
    }
    QString blocked(const char* key, const QString& url) const
    {
        return QStringLiteral("Blocked - ") + modLanguages::getCaption(QLatin1String(key)) + QLatin1Char('\t') + url;
    }
};

TEST_F(KidwinKidMode, EnteringShowsTheFullScreenWindowAndHidesTheMainWindow)
{
    enter();
    EXPECT_TRUE(kid->isFullScreen());
    EXPECT_FALSE(frmMain::instance()->isVisible());
    EXPECT_EQ(kid->windowTitle(), modTessaro::rbProgName);
    EXPECT_TRUE(logHas(QStringLiteral("Status\tStarted browsing")));
    EXPECT_TRUE(logHas(QStringLiteral("Status\tUser: Default")));
    // The viewer spans from below the picture buttons to the bottom edge; the status strip is on top.
    EXPECT_EQ(viewer()->y(), 56);
    // QRect::bottom() is y + height - 1, so this checks that the viewer reaches the window's last
    // row of pixels.
    EXPECT_EQ(viewer()->geometry().bottom(), kid->height() - 1);
    // An 18-pixel strip across the full width on the last rows, overlapping the bottom of the
    // viewer.
    EXPECT_EQ(kid->txtStatus->geometry(), QRect(0, kid->height() - 18, kid->width(), 18));
    for (QToolButton* b : {kid->cmdBack, kid->cmdForward, kid->cmdHome, kid->cmdExit})
        EXPECT_TRUE(b->isVisible()) << qPrintable(b->objectName());
    // Only the end of Kid Mode closes the window.
    EXPECT_FALSE(kid->close());
    // Before any page is loaded, the history holds one empty entry; later tests list it as index
    // 0.
    EXPECT_EQ(modKidBrowser::aURLS, QStringList{QString()});
    // Set KIDWIN_SHOT to a file path to save an image of the window for inspection.
    if (qEnvironmentVariableIsSet("KIDWIN_SHOT"))
        kid->grab().save(qEnvironmentVariable("KIDWIN_SHOT"));
}

TEST_F(KidwinKidMode, AllowedPageLoadsIsLoggedAndRecorded)
{
    enter();
    // The hidden main window's viewer names the page too when its own load gets a title, late on
    // a busy machine: read the name when this window's viewer reports its title.
    QString pageAtTitle;
    // The lambda reads currPage at the moment this viewer's title becomes "Kids", so a later title
    // from the hidden main window cannot change what is checked.
    QObject::connect(viewer(), &HTMLViewer::TitleChanged, [&](const QString& t) {
        if (t == QLatin1String("Kids"))
            pageAtTitle = modKidBrowser::currPage;
    });
    load(kKids);
    EXPECT_EQ(completed.last(), kKids);
    EXPECT_TRUE(logHas(QStringLiteral("Allowed\t") + kKids));
    EXPECT_EQ(kid->currURL, kKids);
    EXPECT_EQ(modKidBrowser::aURLS.last(), kKids);
    // Waited for, since the title can arrive after load() has returned.
    EXPECT_TRUE(kidwinWaitFor([&] { return pageAtTitle == QLatin1String("Kids"); })) << qPrintable(modKidBrowser::currPage);
    // One request for the page shows it was loaded once, not fetched again by a second navigation.
    EXPECT_EQ(pageRequests("kids.test", "/index.html"), 1);
}

TEST_F(KidwinKidMode, LinkOutsideTheListIsCancelledLoggedAndBeeped)
{
    enter();
    load(kKids);
    clickLink(viewer());
    // The click is scripted and asynchronous, so the refusal is awaited before the log is read.
    ASSERT_TRUE(kidwinWaitFor([&] { return cancelled.contains(QStringLiteral("http://other.test/page.html")); }));
    EXPECT_TRUE(logHas(blocked("MSG_RULE05", QStringLiteral("http://other.test/page.html"))));
    // One beep for one refusal.
    EXPECT_EQ(seams->beeps, 1);
    // No request reached the host, so the refusal happened before anything went to the network.
    EXPECT_TRUE(srv.requestsFor("other.test").isEmpty());
    // The viewer still shows the page the link was on.
    EXPECT_EQ(viewer()->currentURL(), kKids);
}

TEST_F(KidwinKidMode, PagesNotWorthTheHistoryAreStillJudged)
{
    enter();
    // A path with no ending, a page with a server-script ending, and a long host name: each is
    // refused even though such pages are not recorded in the history.
    const QString urls[] = {
        QStringLiteral("http://other.test/page"),
        QStringLiteral("http://other.test/default.aspx"),
        QStringLiteral("http://averyverylongname.other.test/page.html"),
    };
    for (const QString& url : urls) {
        load(url);
        EXPECT_EQ(cancelled.last(), url);
        EXPECT_TRUE(logHas(blocked("MSG_RULE05", url))) << qPrintable(url);
    }
    EXPECT_TRUE(srv.requestsFor("other.test").isEmpty());
    EXPECT_TRUE(srv.requestsFor("averyverylongname.other.test").isEmpty());
    // Three refusals, three beeps.
    EXPECT_EQ(seams->beeps, 3);
    // What is no page (a picture) of an allowed site loads without a log line and without a
    // history entry.
    load(QStringLiteral("http://kids.test/pic.png"));
    // The picture is served by the fallback route and completes like any load.
    EXPECT_EQ(completed.last(), QStringLiteral("http://kids.test/pic.png"));
    EXPECT_FALSE(logHas(QStringLiteral("Allowed\thttp://kids.test/pic.png")));
    EXPECT_FALSE(modKidBrowser::aURLS.contains(QStringLiteral("http://kids.test/pic.png")));
}

// Most pages have no file ending: they are logged, recorded, and Back returns to them.
TEST_F(KidwinKidMode, PagesWithoutAnEndingAreLoggedAndBackReturnsToThem)
{
    const QString games = QStringLiteral("http://kids.test/games");
    const QString rocket = QStringLiteral("http://kids.test/games/rocket");
    // The /games page embeds a frame whose path has no route, so the fallback serves it.
    srv.route("/games", kidwinPage("<iframe src='http://kids.test/games/frame'></iframe>", "Games"), "kids.test");
    srv.route("/games/rocket", kidwinPage("rocket", "Rocket"), "kids.test");
    enter();
    load(kKids);
    load(games);
    load(rocket);
    EXPECT_TRUE(logHas(QStringLiteral("Allowed\t") + games));
    EXPECT_TRUE(logHas(QStringLiteral("Allowed\t") + rocket));
    // A frame is judged but is part of its page: no line of its own.
    EXPECT_TRUE(pageRequests("kids.test", "/games/frame") == 1);
    EXPECT_FALSE(logHas(QStringLiteral("Allowed\thttp://kids.test/games/frame")));
    EXPECT_EQ(kid->currURL, rocket);
    // Index 0 is the empty start entry, then one entry per page in load order, so games sits at
    // index 2.
    EXPECT_EQ(modKidBrowser::aURLS, (QStringList{QString(), kKids, games, rocket}));

    // Back from rocket lands on games, and iCurrentPage follows to that entry's index.
    kid->handleClick(QStringLiteral("tiBack"));
    ASSERT_TRUE(kidwinWaitFor([&] { return completed.last() == games; }));
    EXPECT_EQ(modKidBrowser::iCurrentPage, 2);
}

TEST_F(KidwinKidMode, OtherSchemesAreRefusedInFramesToo)
{
    enter();
    const QString urls[] = {
        QStringLiteral("data:text/html,<b>hi</b>"),
        QStringLiteral("javascript:document.title='x'"),
        QStringLiteral("file:///etc/hostname"),
        QStringLiteral("view-source:http://kids.test/index.html"),
    };
    for (const QString& url : urls) {
        // A leftover reason is planted before each load: the log line must carry the rule caption,
        // which shows each refusal sets its own reason.
        modKidBrowser::sCancelReason = QStringLiteral("stale");
        load(url);
        // The viewer hands over the address in its encoded form.
        EXPECT_TRUE(cancelled.last() == url || cancelled.last() == QUrl(url).toString(QUrl::FullyEncoded)) << qPrintable(url);
        // The log is matched against the form actually reported, so both forms are covered.
        EXPECT_TRUE(logHas(blocked("MSG_RULE05", cancelled.last()))) << qPrintable(url);
    }
    // The address the refused loads showed while pending goes back to the page in view.
    EXPECT_TRUE(kidwinWaitFor([&] { return modKidBrowser::isHomePage(viewer()->currentURL()); }))
        << qPrintable(viewer()->currentURL());

    // The page itself is allowed; only its two frames must be refused.
    load(QStringLiteral("http://kids.test/frames.html"));
    ASSERT_TRUE(kidwinWaitFor([&] { return cancelled.contains(QStringLiteral("http://bad.test/frame.html")); }));
    // The data: frame is reported under its own scheme, whatever the rest of its address looks
    // like once encoded.
    EXPECT_TRUE(std::any_of(cancelled.begin(), cancelled.end(), [](const QString& u) { return u.startsWith(QLatin1String("data:")); }));
    // The frame on the host outside the list never reaches the server.
    EXPECT_TRUE(srv.requestsFor("bad.test").isEmpty());
}

TEST_F(KidwinKidMode, ClickedLinkToAnotherSchemeNeverReachesTheSystem)
{
    // Chromium hands a clicked link of a scheme it does not know to the system's opener unless
    // the navigation is refused: a mail program would be a way out of Kid Mode.
    SystemOpener system;
    const QString hrefs[] = {QStringLiteral("mailto:a@b.test"), QStringLiteral("kidgame:start")};
    for (const QString& href : hrefs)
        QDesktopServices::setUrlHandler(QUrl(href).scheme(), &system, "open");
    // Each link is a 100-pixel-high block, so clicks at y 50 and y 150 land on the first and
    // second link.
    srv.route("/links.html",
              kidwinPage("<a id='a' style='display:block;height:100px' href='mailto:a@b.test'>mail</a>"
                         "<a id='b' style='display:block;height:100px' href='kidgame:start'>game</a>"),
              "kids.test");
    enter();
    load(QStringLiteral("http://kids.test/links.html"));
    // Clicking before the page is painted could land on nothing.
    ASSERT_TRUE(kidwinWaitPainted(viewer()));
    QWidget* surface = viewer()->focusProxy() ? viewer()->focusProxy() : viewer();
    // Real mouse clicks, not scripted ones, since the hand-off the test guards against follows a
    // click.
    const int ys[] = {50, 150};
    for (int i = 0; i < 2; ++i) {
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(40, ys[i]));
        ASSERT_TRUE(kidwinWaitFor([&] { return cancelled.contains(hrefs[i]); })) << qPrintable(hrefs[i]);
        EXPECT_TRUE(logHas(blocked("MSG_RULE05", hrefs[i])));
    }
    // Any late hand-off to the opener gets time to happen before the check.
    kidwinSettle();
    // The handlers are removed before the assertions, so a failing check leaves no handler
    // registered for later tests.
    for (const QString& href : hrefs)
        QDesktopServices::unsetUrlHandler(QUrl(href).scheme());
    EXPECT_TRUE(system.opened.isEmpty()) << qPrintable(system.opened.join(u' '));
    // One beep per refused link.
    EXPECT_EQ(seams->beeps, 2);
}

TEST_F(KidwinKidMode, RedirectToAForbiddenHostIsRefused)
{
    enter();
    load(QStringLiteral("http://kids.test/redirect.html"));
    // The refusal is reported under the redirect's target, not the address that was loaded.
    ASSERT_TRUE(kidwinWaitFor([&] { return cancelled.contains(QStringLiteral("http://bad.test/x.html")); }));
    EXPECT_TRUE(logHas(blocked("MSG_RULE05", QStringLiteral("http://bad.test/x.html"))));
    // Settling first lets a request that slipped through reach the server before the check.
    kidwinSettle();
    EXPECT_TRUE(srv.requestsFor("bad.test").isEmpty());
}

TEST_F(KidwinKidMode, RedirectedPageIsOneHistoryEntryThatBackLeaves)
{
    enter();
    load(kKids);
    // loadURL is called directly because the load ends on next.html rather than on the address
    // asked for, which is what the wait below looks for.
    viewer()->loadURL(QStringLiteral("http://kids.test/moved.html"));
    ASSERT_TRUE(kidwinWaitFor([&] { return completed.contains(QStringLiteral("http://kids.test/next.html")); }));
    // Both addresses are judged, but the load begins once.
    EXPECT_TRUE(logHas(QStringLiteral("Allowed\thttp://kids.test/next.html")));
    // The history records the address the load began with, moved.html, not the target it
    // redirected to.
    EXPECT_EQ(modKidBrowser::aURLS, (QStringList{QString(), kKids, QStringLiteral("http://kids.test/moved.html")}));
    // Back goes to the page before the redirect, not into it again.
    kid->handleClick(QStringLiteral("tiBack"));
    ASSERT_TRUE(kidwinWaitFor([&] { return completed.last() == kKids; }));
    // Index 1 is kKids in the history above.
    EXPECT_EQ(modKidBrowser::iCurrentPage, 1);
}

TEST_F(KidwinKidMode, AdServerPictureNeverReachesTheServer)
{
    enter();
    load(kKids);
    // Once the page has been requested, settling gives the embedded picture time to be asked for.
    ASSERT_TRUE(kidwinWaitFor([&] { return srv.requestsFor("kids.test").size() >= 1; }));
    kidwinSettle();
    // The picture was dropped before any request left the viewer.
    EXPECT_TRUE(srv.requestsFor("ads.test").isEmpty());
    // Silently: no log line and no beep.
    EXPECT_EQ(seams->beeps, 0);
    // No line at all mentions the ad host, refusal or otherwise.
    for (const QString& line : logLines())
        EXPECT_FALSE(line.contains(QLatin1String("ads.test"))) << qPrintable(line);
    // A navigation to it is dropped just as silently.
    load(QStringLiteral("http://ads.test/page.html"));
    // Still no beep: navigations to the ad host are dropped with no sign either.
    EXPECT_EQ(seams->beeps, 0);
    EXPECT_TRUE(srv.requestsFor("ads.test").isEmpty());
}

TEST_F(KidwinKidMode, PopupRefusedWhereTheSiteForbidsIt)
{
    enter();
    load(kKids);
    viewer()->page()->runJavaScript(QStringLiteral("window.open('http://kids.test/next.html')"));
    // The beep is the sign of the refusal, since no window appears to wait for.
    ASSERT_TRUE(kidwinWaitFor([&] { return seams->beeps == 1; }));
    // The refusal is logged under the page that asked for the pop-up, not the pop-up's address.
    EXPECT_TRUE(logHas(blocked("MSG_RULE06", kKids)));
    EXPECT_TRUE(frmNewBrowser::openWindows().isEmpty());
    kidwinSettle();
    // The pop-up's page was never requested.
    EXPECT_EQ(pageRequests("kids.test", "/next.html"), 0);
}

TEST_F(KidwinKidMode, PopupAllowedOpensAFilteredWindow)
{
    enter();
    load(kPops);
    viewer()->page()->runJavaScript(QStringLiteral("window.open('http://pops.test/popup.html')"));
    ASSERT_TRUE(kidwinWaitFor([&] { return frmNewBrowser::openWindows().size() == 1; }));
    // QPointer turns null if the window is deleted; the check further down relies on that to show
    // the window stayed.
    QPointer<frmNewBrowser> pop = frmNewBrowser::openWindows().first();
    EXPECT_TRUE(pop->isVisible());
    ASSERT_TRUE(kidwinWaitFor([&] { return pop->windowTitle() == QLatin1String("Pop"); }));
    // bFirstPage is false once the pop-up's first page has been let through.
    EXPECT_FALSE(pop->bFirstPage);
    EXPECT_TRUE(logHas(QStringLiteral("Allowed\thttp://pops.test/popup.html")));

    // Inside the pop-up a refused page is cancelled, the window stays, and no further window opens.
    QStringList popCancelled;
    // The pop-up's own viewer reports cancellations; a local list keeps them apart from the main
    // window's.
    QObject::connect(pop->HTMLViewer1, &HTMLViewer::LoadCancelled, [&](const QString& u, bool) { popCancelled << u; });
    pop->HTMLViewer1->loadURL(QStringLiteral("http://other.test/x.html"));
    ASSERT_TRUE(kidwinWaitFor([&] { return !popCancelled.isEmpty(); }));
    EXPECT_TRUE(logHas(blocked("MSG_RULE05", QStringLiteral("http://other.test/x.html"))));
    // A second pop-up asked for from inside the pop-up must not open another window.
    pop->HTMLViewer1->page()->runJavaScript(QStringLiteral("window.open('http://pops.test/popup.html')"));
    kidwinSettle();
    EXPECT_TRUE(pop);
    // Still one window: the pop-up did not open a further one.
    EXPECT_EQ(frmNewBrowser::openWindows().size(), 1);
    EXPECT_TRUE(srv.requestsFor("other.test").isEmpty());
}

TEST_F(KidwinKidMode, PopupWhoseFirstPageIsRefusedCloses)
{
    enter();
    load(kPops);
    viewer()->page()->runJavaScript(QStringLiteral("window.open('http://other.test/x.html')"));
    // The refusal of the pop-up's first page is logged under that page's address.
    ASSERT_TRUE(kidwinWaitFor([&] { return logHas(blocked("MSG_RULE05", QStringLiteral("http://other.test/x.html"))); }));
    // A pop-up whose first page is refused closes by itself.
    ASSERT_TRUE(kidwinWaitFor([&] { return frmNewBrowser::openWindows().isEmpty(); }));
    // One beep for the one refusal.
    EXPECT_EQ(seams->beeps, 1);
    EXPECT_TRUE(srv.requestsFor("other.test").isEmpty());
}

TEST_F(KidwinKidMode, PopupOpenedOnAnAddressOfAnotherSchemeCloses)
{
    // Chromium puts neither of these to the pop-up's judge: an address for another program
    // opened without a click fails on its own, and a data: page is never shown in a window.
    enter();
    load(kPops);
    // Running count of expected beeps: one per refused target.
    int beeps = 0;
    for (const QString& target : {QStringLiteral("irc:x"), QStringLiteral("data:text/html,x")}) {
        viewer()->page()->runJavaScript(QStringLiteral("window.open('%1')").arg(target));
        // Each target is still logged as a refusal with the usual rule caption.
        ASSERT_TRUE(kidwinWaitFor([&] { return logHas(blocked("MSG_RULE05", target)); })) << qPrintable(target);
        EXPECT_EQ(seams->beeps, ++beeps);
        ASSERT_TRUE(kidwinWaitFor([&] { return frmNewBrowser::openWindows().isEmpty(); })) << qPrintable(target);
        // After settling, the check is repeated so a window that reappears late is caught.
        kidwinSettle();
        EXPECT_TRUE(frmNewBrowser::openWindows().isEmpty()) << qPrintable(target);
    }
    // A pop-up on about:blank, which is no refusal, stays.
    viewer()->page()->runJavaScript(QStringLiteral("window.open('about:blank')"));
    ASSERT_TRUE(kidwinWaitFor([&] { return frmNewBrowser::openWindows().size() == 1; }));
    kidwinSettle();
    EXPECT_EQ(frmNewBrowser::openWindows().size(), 1);
    // The beep count is unchanged from the two refusals.
    EXPECT_EQ(seams->beeps, beeps);
}

TEST_F(KidwinKidMode, TimeLimitShowsTheTimeOutPageAndClosesPopups)
{
    setPref(QStringLiteral("DefaultchkTimeout"), QStringLiteral("true"));
    // A limit of one minute, tested below at 59 and 60 seconds.
    setPref(QStringLiteral("DefaulttxtTimeout"), QStringLiteral("1"));
    enter();
    load(kPops);
    viewer()->page()->runJavaScript(QStringLiteral("window.open('http://pops.test/popup.html')"));
    ASSERT_TRUE(kidwinWaitFor([&] { return frmNewBrowser::openWindows().size() == 1; }));

    // now is the fixture's clock; at 59 seconds the limit is not yet reached.
    now = now.addSecs(59);
    kid->timTimeout_Action();
    EXPECT_FALSE(modKidBrowser::bTimeout);
    // 60 seconds in total reaches the one-minute limit.
    now = now.addSecs(1);
    // The window's own one-second timer finds the limit.
    ASSERT_TRUE(kidwinWaitFor([&] { return modKidBrowser::bTimeout; }));
    // It goes on checking that the time-out page stays, and writes nothing more.
    EXPECT_TRUE(kid->timTimeout->isActive());
    ASSERT_TRUE(kidwinWaitFor([&] { return !completed.isEmpty() && modKidBrowser::isTimeoutPage(completed.last()); }));
    EXPECT_TRUE(logHas(QStringLiteral("Status\tTime limit reached")));
    // One minute of browsing is logged as "1 Minutes".
    EXPECT_TRUE(logHas(QStringLiteral("Status\tTotal time browsing: 1 Minutes")));
    // Any open pop-ups close at the time-out.
    ASSERT_TRUE(kidwinWaitFor([&] { return frmNewBrowser::openWindows().isEmpty(); }));

    // Now nothing but the time-out page loads: not a site, not Home, not a page named like it.
    // The ticks that bring the time-out page back would overtake these loads on a busy machine:
    // hold them, the judge alone refuses.
    kid->timTimeout->stop();
    // Clearing requests lets the check below show that none of these loads reached the server.
    srv.clearRequests();
    load(kKids);
    EXPECT_EQ(cancelled.last(), kKids);
    kid->handleClick(QStringLiteral("tiHome"));
    // Home is refused too; the wait is for a second cancellation that is the home page.
    ASSERT_TRUE(kidwinWaitFor([&] { return cancelled.size() >= 2 && modKidBrowser::isHomePage(cancelled.last()); }));
    load(QStringLiteral("http://kids.test/kbtimeout.html"));
    EXPECT_EQ(cancelled.last(), QStringLiteral("http://kids.test/kbtimeout.html"));
    // None of the three loads reached the server.
    EXPECT_TRUE(srv.requests().isEmpty());
    // After the refusals, the time-out page is in view again.
    EXPECT_TRUE(kidwinWaitFor([&] { return modKidBrowser::isTimeoutPage(viewer()->currentURL()); }))
        << qPrintable(viewer()->currentURL());
    // The Exit command still works.
    kid->handleClick(QStringLiteral("tiExit"));
    // Exit still works at the time-out and ends Kid Mode.
    EXPECT_FALSE(frmBrowser::existing());
}

TEST_F(KidwinKidMode, LeavingWithoutPassword)
{
    // With the switch set to "1", the exit below goes straight through with no panel and no
    // message, while the next test's "TRUE" brings the panel up.
    setPref(QStringLiteral("DefaultchkPassword"), QStringLiteral("1"));
    ExitPassword::store(QStringLiteral("Secret"));
    enter();
    // 150 seconds is logged below as 2 minutes: the time is counted in whole minutes.
    now = now.addSecs(150);
    kid->handleClick(QStringLiteral("TIEXIT"));
    EXPECT_FALSE(frmBrowser::existing());
    // kid is a QPointer; it turns null once the window is deleted, which happens later than the
    // exit.
    EXPECT_TRUE(kidwinWaitFor([&] { return !kid; }));
    EXPECT_TRUE(frmMain::instance()->isVisible());
    // bTimeout is left set after the stay ends.
    EXPECT_TRUE(modKidBrowser::bTimeout);
    EXPECT_TRUE(logHas(QStringLiteral("Status\tKide Mode window closed")));
    EXPECT_TRUE(logHas(QStringLiteral("Status\tOpen: 2 Minutes")));
    // Leaving resets the history to its one empty entry.
    EXPECT_EQ(modKidBrowser::aURLS, QStringList{QString()});
    EXPECT_TRUE(seams->messages.isEmpty());
}

TEST_F(KidwinKidMode, LeavingWithThePasswordPanel)
{
    setPref(QStringLiteral("DefaultchkPassword"), QStringLiteral("TRUE"));
    ExitPassword::store(QStringLiteral("Secret"));
    enter();
    load(kKids);
    // Clicking the Exit button with the password switch on shows the panel instead of leaving.
    kid->cmdExit->click();
    ASSERT_TRUE(frmBrowser::existing());
    EXPECT_TRUE(kid->rPass->isVisible());
    // The viewer is hidden while the panel is shown.
    EXPECT_FALSE(viewer()->isVisible());
    EXPECT_TRUE(kid->txtPass->text().isEmpty());
    if (qEnvironmentVariableIsSet("KIDWIN_SHOT"))
        kid->grab().save(qEnvironmentVariable("KIDWIN_SHOT"));
    const QPoint centre = kid->rPass->geometry().center();
    // Centred to within a pixel, which allows for the halving of odd sizes.
    EXPECT_LE(std::abs(centre.x() - kid->width() / 2), 1);
    EXPECT_LE(std::abs(centre.y() - kid->height() / 2), 1);
    // The panel's home page load.
    ASSERT_TRUE(kidwinWaitFor([&] { return modKidBrowser::isHomePage(completed.last()); }));

    kid->txtPass->setText(QStringLiteral("wrong"));
    kid->cmdOK->click();
    // A wrong password gives one message and leaves the typed text in the field.
    EXPECT_EQ(seams->messages, QStringList{QStringLiteral("That password was not correct.")});
    EXPECT_EQ(kid->txtPass->text(), QStringLiteral("wrong"));
    // Cancel hides the panel and brings the viewer back.
    kid->cmdCancel->click();
    EXPECT_FALSE(kid->rPass->isVisible());
    EXPECT_TRUE(viewer()->isVisible());

    kid->handleClick(QStringLiteral("tiExit"));
    // Opening the panel again empties the field.
    EXPECT_TRUE(kid->txtPass->text().isEmpty());
    // Typed in capitals but accepted against "Secret" below: the comparison ignores case.
    kid->txtPass->setText(QStringLiteral("SECRET"));
    // Return in the field acts like OK; the key event carries "\r" as its text.
    QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(kid->txtPass, &ret);
    // No further message: the right password adds none.
    EXPECT_EQ(seams->messages.size(), 1);
    EXPECT_FALSE(frmBrowser::existing());
    EXPECT_TRUE(frmMain::instance()->isVisible());
}

TEST_F(KidwinKidMode, ToolbarCarriesTheFourCommandsTranslated)
{
    // An extra language entry overrides the Exit caption only, so Back keeps its English text.
    modLanguages::aLangData << QStringLiteral("<FRMBROWSER_tiExit>Sortir</FRMBROWSER_tiExit>");
    enter();
    const QList<QAction*> items = kid->Toolbar21->actions();
    QStringList names;
    for (QAction* a : items)
        names << a->objectName();
    // Four commands and one separator, named ToolItem1, at index 3.
    EXPECT_EQ(names, (QStringList{QStringLiteral("tiBack"), QStringLiteral("tiForward"), QStringLiteral("tiHome"),
                                  QStringLiteral("ToolItem1"), QStringLiteral("tiExit")}));
    EXPECT_TRUE(items.at(3)->isSeparator());
    EXPECT_EQ(kid->Toolbar21->tiBack->text(), QStringLiteral("Back"));
    EXPECT_EQ(kid->Toolbar21->tiExit->text(), QStringLiteral("Sortir"));

    // Back and forward move through the shared history with this window's viewer.
    load(kKids);
    load(QStringLiteral("http://kids.test/next.html"));
    kid->Toolbar21->tiBack->trigger();
    ASSERT_TRUE(kidwinWaitFor([&] { return completed.last() == kKids; }));
    kid->Toolbar21->tiForward->trigger();
    ASSERT_TRUE(kidwinWaitFor([&] { return completed.last() == QLatin1String("http://kids.test/next.html"); }));
    // Back and Forward move within the history but add no entries to it.
    EXPECT_EQ(modKidBrowser::aURLS, (QStringList{QString(), kKids, QStringLiteral("http://kids.test/next.html")}));

    kid->Toolbar21->tiExit->trigger();
    EXPECT_FALSE(frmBrowser::existing());
}

TEST_F(KidwinKidMode, PasswordPanelTextsFitInEveryPackagedLanguage)
{
    // Each language is tried in its own stay, started without the fixture's enter().
    inEveryPackagedLanguage([&](const QString&) {
        modKidBrowser::FullscreenStart();
        kid = frmBrowser::existing();
        ASSERT_TRUE(kid);
        for (QWidget* c : {static_cast<QWidget*>(kid->StaticText1), static_cast<QWidget*>(kid->cmdOK),
                           static_cast<QWidget*>(kid->cmdCancel)}) {
            const QString text = c->property("text").toString();
            EXPECT_EQ(text, modLanguages::getCaption(QStringLiteral("FRMBROWSER_") + c->objectName()));
            // Nothing is cut off (buttons have a frame), and the label keeps its place in the panel.
            const int frame = c == kid->StaticText1 ? 0 : 8;
            EXPECT_LE(c->fontMetrics().horizontalAdvance(text) + frame, c->width()) << text.toStdString();
        }
        // The label's place in the panel stays the same whatever the language.
        EXPECT_EQ(kid->StaticText1->geometry(), QRect(14, 15, 289, 20));
        modKidBrowser::FullscreenEnd();
        // Deleting the closed window now means the next language starts with a new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    // Clears the language data so later tests get the default captions.
    modLanguages::aLangData.clear();
}

TEST_F(KidwinKidMode, KioskLockOnlyWhereItCanGrab)
{
    setPref(QStringLiteral("DefaultchkKiosk"), QString());
    // "-1" turns kiosk locking on; the empty value before it is overwritten straight away.
    setPref(QStringLiteral("DefaultchkKiosk"), QStringLiteral("-1"));
    enter();
    EXPECT_TRUE(platform::KioskLock::isLocked());
    EXPECT_EQ(platform::KioskLock::lockedWindow(), kid.data());
    // The offscreen platform grabs no keyboard and says so through the status.
    const QStringList expected = platform::KioskLock::canGrabKeyboard()
        ? QStringList() : QStringList{QStringLiteral("SetSystemUIMode failed. Error code: 1")};
    ASSERT_EQ(seams->messages, expected);
    EXPECT_TRUE(kid->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Closing is refused while the lock holds.
    EXPECT_FALSE(kid->close());
    EXPECT_EQ(modKidBrowser::UIMode, 3);
    // Ends the stay without the password panel, since no password switch is set here.
    modKidBrowser::QueryFullscreenEnd();
    EXPECT_FALSE(platform::KioskLock::isLocked());
    // Ending the stay adds no further message.
    EXPECT_EQ(seams->messages, expected);
    EXPECT_FALSE(frmBrowser::existing());
}

TEST_F(KidwinKidMode, ClickOnAHomePagePictureOpensTheSite)
{
    enter();
    // The window builds its home page a second time once it is full screen: click on that one.
    ASSERT_TRUE(kidwinWaitFor([] { return !modGlobals::bLoadingHomePage; }));
    // Only completed loads after this count are checked below, which leaves out the home page
    // loads.
    const qsizetype done = completed.size();
    // Clicks the home page's link whose address is exactly kKids.
    viewer()->page()->runJavaScript(
        QStringLiteral("document.querySelector('a[href=\"%1\"]').click()").arg(kKids));
    // The result is not asserted here; the checks below report what happened, with the
    // cancellations printed on failure.
    kidwinWaitFor([&] { return completed.contains(kKids) || !cancelled.isEmpty(); });
    // Exactly one completed load, to kKids, after the click.
    EXPECT_EQ(completed.mid(done), QStringList{kKids}) << ::testing::PrintToString(cancelled);
    // One request shows the site was loaded once.
    EXPECT_EQ(pageRequests("kids.test", "/index.html"), 1);
    EXPECT_TRUE(logHas(QStringLiteral("Allowed\t") + kKids));
}

// ---------------------------------------------------------------- what a page cannot do in Kid Mode

TEST_F(KidwinKidMode, FileFieldOpensNoDialogInKidModeNorInAPopup)
{
    srv.route("/file.html",
              kidwinPage("<input type='file' id='f' style='position:fixed;left:0;top:0;width:100%;height:100%'>"),
              "pops.test");
    enter();
    // The parent's own viewer keeps the system's dialog.
    EXPECT_FALSE(frmMain::instance()->HTMLViewer1->isKidMode());

    // Clicks the file field covering the whole page and checks that the viewer refused the file
    // choice once, with no dialog, no new window and no file chosen.
    auto clickField = [&](HTMLViewer* v, const QList<QWidget*>& windows) {
        QList<bool> asked;
        // Each FileChoiceRequested signal appends its refused flag; a single true is expected.
        QObject::connect(v, &HTMLViewer::FileChoiceRequested, [&](bool refused) { asked << refused; });
        ASSERT_TRUE(kidwinWaitPainted(v));
        clickPage(v);
        ASSERT_TRUE(kidwinWaitFor([&] { return !asked.isEmpty(); }));
        EXPECT_EQ(asked, QList<bool>{true});
        kidwinSettle();
        // No modal dialog came up.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(reachableWindows(), windows);
        // The page sees no file chosen.
        EXPECT_EQ(kidwinRunScript(v, QStringLiteral("document.getElementById('f').files.length")).toInt(), 0);
    };

    load(QStringLiteral("http://pops.test/file.html"));
    // In the Kid Mode window only that window may be reachable.
    clickField(viewer(), {kid.data()});

    viewer()->page()->runJavaScript(QStringLiteral("window.open('http://pops.test/file.html')"));
    ASSERT_TRUE(kidwinWaitFor([&] { return frmNewBrowser::openWindows().size() == 1; }));
    QPointer<frmNewBrowser> pop = frmNewBrowser::openWindows().first();
    // The pop-up shows the same file page, whose title the wait checks for.
    ASSERT_TRUE(kidwinWaitFor([&] { return pop && pop->windowTitle() == QLatin1String("Page"); }));
    // In the pop-up, the Kid Mode window and the pop-up are the only reachable windows.
    clickField(pop->HTMLViewer1, inOrder({kid.data(), pop.data()}));
}

TEST_F(KidwinKidMode, PageDialogsAreAnsweredWithoutABox)
{
    enter();
    load(kKids);
    QStringList answered;
    QObject::connect(viewer(), &HTMLViewer::PageDialogAnswered, [&](const QString& t, bool) { answered << t; });
    // Runs the three dialog calls in one script and reads their results as a list.
    const QVariantList r = kidwinRunScript(viewer(), QStringLiteral("[alert('a'), confirm('b'), prompt('c', 'd')]")).toList();
    ASSERT_EQ(r.size(), 3);
    // confirm is answered false and prompt does not return its default, so neither acts as if the
    // user agreed.
    EXPECT_FALSE(r.at(1).toBool());
    EXPECT_NE(r.at(2).toString(), QStringLiteral("d"));
    // Each dialog is reported once, in order, with its text.
    EXPECT_EQ(answered, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    // A page that repeats its box forever holds nobody behind it.
    kidwinRunScript(viewer(), QStringLiteral("for (let i = 0; i < 200; ++i) alert(i); 1"));
    // 3 dialogs before plus 200 alerts makes 203 answers.
    EXPECT_EQ(answered.size(), 203);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(reachableWindows(), QList<QWidget*>{kid.data()});
}

TEST_F(KidwinKidMode, StoreThatGoesAwayDuringAStayLowersNothing)
{
    setPref(QStringLiteral("DefaultchkPassword"), QStringLiteral("True"));
    ExitPassword::store(QStringLiteral("Secret"));
    setPref(QStringLiteral("DefaultchkTimeout"), QStringLiteral("True"));
    setPref(QStringLiteral("DefaulttxtTimeout"), QStringLiteral("1"));
    // The preferences store, which each round takes away during the stay and puts back afterwards.
    const QString store = dataFolder() + QStringLiteral("/prefs.rsd");
    const QString kept = store + QStringLiteral(".kept");
    // Two rounds: the store overwritten with junk, then the store renamed away.
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "damaged" : "renamed");
        // The log is removed so each round's log check sees only that round's lines.
        QFile::remove(dataFolder() + QStringLiteral("/log.txt"));
        // Messages from the previous round are counted so only this round's are compared.
        const qsizetype messages = seams->messages.size();
        enter();
        if (damaged) {
            // A copy is kept first so the store can be put back after the round.
            ASSERT_TRUE(QFile::copy(store, kept));
            QFile f(store);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // 4096 bytes of junk replace the store's contents.
            f.write(QByteArray(4096, 'x'));
        } else {
            ASSERT_TRUE(QFile::rename(store, kept));
        }
        // The store has nothing to say any more.
        ASSERT_EQ(modVaultmere::getPrefsData(QStringLiteral("DefaultchkPassword"), QStringLiteral("False")),
                  QStringLiteral("False"));

        kid->handleClick(QStringLiteral("tiExit"));
        // The panel still appears: the switches read when the stay began still hold.
        EXPECT_TRUE(kid->rPass->isVisible());
        kid->txtPass->setText(QStringLiteral("wrong"));
        kid->cmdOK->click();
        // One message for the wrong password.
        EXPECT_EQ(seams->messages.size(), messages + 1);
        // A wrong password, with the store gone, still does not end the stay.
        ASSERT_EQ(frmBrowser::existing(), kid.data());
        kid->cmdCancel->click();

        // One minute reaches the one-minute limit read at the start of the stay.
        now = now.addSecs(60);
        kid->timTimeout_Action();
        EXPECT_TRUE(modKidBrowser::bTimeout);
        EXPECT_TRUE(kidwinWaitFor([&] { return modKidBrowser::isTimeoutPage(viewer()->currentURL()); }));
        // The log still follows the switches the stay began with.
        EXPECT_TRUE(logHas(QStringLiteral("Status\tTime limit reached")));

        kid->handleClick(QStringLiteral("tiExit"));
        kid->txtPass->setText(QStringLiteral("SECRET"));
        kid->cmdOK->click();
        EXPECT_FALSE(frmBrowser::existing());
        // The store written during the stay is removed and the kept one put back for the next
        // round and later tests.
        QFile::remove(store);
        ASSERT_TRUE(QFile::rename(kept, store));
        // Deletes the closed window before the next round enters again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(KidwinKidMode, PageThatAsksToStayGivesWayToTheTimeOutPage)
{
    // The page asks before it is left and fetches /tick.html every 100 ms, so its requests show
    // whether it is still running.
    srv.route("/game.html",
              kidwinPage("<div style='position:fixed;left:0;top:0;width:100%;height:100%'>play</div><script>"
                         "addEventListener('beforeunload', e => { e.preventDefault(); e.returnValue = 'stay'; });"
                         "setInterval(() => fetch('/tick.html', {cache: 'no-store'}), 100);</script>"),
              "kids.test");
    srv.route("/tick.html", kidwinPage("tick"), "kids.test");
    setPref(QStringLiteral("DefaultchkTimeout"), QStringLiteral("True"));
    setPref(QStringLiteral("DefaulttxtTimeout"), QStringLiteral("1"));
    enter();
    QStringList answered;
    QObject::connect(viewer(), &HTMLViewer::PageDialogAnswered, [&](const QString& t, bool leave) {
        answered << t + (leave ? QStringLiteral(": leave") : QStringLiteral(": stay"));
    });
    load(QStringLiteral("http://kids.test/game.html"));
    ASSERT_TRUE(kidwinWaitPainted(viewer()));
    // A click is what lets a page ask before it is left.
    clickPage(viewer());
    // The ticks show the page is running before the time limit is reached.
    ASSERT_TRUE(kidwinWaitFor([&] { return pageRequests("kids.test", "/tick.html") > 0; }));

    now = now.addSecs(60);
    kid->timTimeout_Action();
    ASSERT_TRUE(kidwinWaitFor([&] { return !completed.isEmpty() && modKidBrowser::isTimeoutPage(completed.last()); }));
    // Asked once, or again by a tick that came before the time-out page was in.
    ASSERT_FALSE(answered.isEmpty());
    for (const QString& a : answered)
        EXPECT_EQ(a, platform::HTMLViewerPage::leavePageQuestion() + QStringLiteral(": leave"));
    // After the time-out page is in, the count is taken and then taken again 600 ms later.
    kidwinSettle(300);
    const qsizetype ticks = pageRequests("kids.test", "/tick.html");
    kidwinSettle(600);
    // No new ticks means the game page is no longer running.
    EXPECT_EQ(pageRequests("kids.test", "/tick.html"), ticks);

    // Whatever takes the time-out page's place, the next tick brings it back, and logs nothing.
    kid->timTimeout->stop();
    modKidBrowser::bTimeout = false;
    load(kKids);
    modKidBrowser::bTimeout = true;
    ASSERT_EQ(completed.last(), kKids);
    // Restarting the timer lets its next tick bring the time-out page back.
    kid->timTimeout->start();
    ASSERT_TRUE(kidwinWaitFor([&] { return modKidBrowser::isTimeoutPage(completed.last()); }));
    // The limit is logged once, not again when the page is brought back.
    EXPECT_EQ(logLines().count(QStringLiteral("Status\tTime limit reached")), 1);
}

TEST_F(KidwinKidMode, NoOtherWindowIsReachableDuringAStay)
{
    // Entering Kid Mode from the menu and from the toolbar, one round each.
    for (const bool fromMenu : {true, false}) {
        SCOPED_TRACE(fromMenu ? "menu" : "toolbar");
        frmMain* main = frmMain::instance();
        main->show();
        frmSettings::instance()->show();
        frmAbout::instance()->show();
        // The main window, settings and about windows are all reachable before entry.
        ASSERT_GE(reachableWindows().size(), 3);
        if (fromMenu)
            MainCommands::dispatchMenuCommand(QStringLiteral("mnuKidMode"));
        else
            MainCommands::dispatchToolbarCommand(QStringLiteral("tiFullscreen"));
        kid = frmBrowser::existing();
        ASSERT_TRUE(kid);
        // After entry, only the Kid Mode window is reachable.
        EXPECT_EQ(reachableWindows(), QList<QWidget*>{kid.data()});

        // The parent's commands open nothing now, and a window shown all the same goes again.
        for (const char* name : {"mnuSettings", "mnuEditSites", "mnuAddWebsite", "mnuAboutThis", "mnuChangeLanguages",
                                 "mnuViewHelp", "mnuKidMode", "FileQuit"})
            EXPECT_FALSE(MainCommands::dispatchMenuCommand(QLatin1String(name))) << name;
        for (const char* name : {"tiSettings", "tiSites", "tiAddWebsite", "tiFullscreen", "tbWebsite"})
            EXPECT_FALSE(MainCommands::dispatchToolbarCommand(QLatin1String(name))) << name;
        // Windows shown by hand during the stay are expected to be hidden again, checked by the
        // wait below.
        frmSettings::instance()->show();
        main->show();
        EXPECT_TRUE(kidwinWaitFor([&] { return reachableWindows() == QList<QWidget*>{kid.data()}; }));
        EXPECT_EQ(frmBrowser::existing(), kid.data());
        // Nothing was handed to the system's opener.
        EXPECT_TRUE(seams->opened.isEmpty());

        modKidBrowser::QueryFullscreenEnd();
        // Once the stay ends, only the main window is reachable.
        kidwinSettle(100);
        EXPECT_EQ(reachableWindows(), QList<QWidget*>{main});
        // Deletes the closed window before the next round.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(KidwinKidMode, ParallelOnlyRefusalLogsItsOwnReason)
{
    // Adds a site whose list entry differs from the others in its fifth field, with its address on
    // /games.
    setPref(QStringLiteral("DefaultSiteList"),
            pref(QStringLiteral("DefaultSiteList")) + QStringLiteral("Par|http://par.test/games|True|True|False|True|True|saved,%1/site.png|True*^*").arg(dataFolder()));
    enter();
    load(kKids);
    // A pop-up refusal first, so the next refusal must log its own reason and not this one's.
    viewer()->page()->runJavaScript(QStringLiteral("window.open('http://kids.test/next.html')"));
    ASSERT_TRUE(kidwinWaitFor([&] { return logHas(blocked("MSG_RULE06", kKids)); }));
    load(QStringLiteral("http://par.test/music"));
    EXPECT_EQ(cancelled.last(), QStringLiteral("http://par.test/music"));
    // The other directory of the same host is refused under its own rule.
    EXPECT_TRUE(logHas(blocked("MSG_RULE07", QStringLiteral("http://par.test/music")))) << qPrintable(logLines().join(u'\n'));
    // The rule's caption in the default language.
    EXPECT_EQ(modLanguages::getCaption(QStringLiteral("MSG_RULE07")), QStringLiteral("Parallel Directory"));
}

TEST_F(KidwinKidMode, PageTricksLeaveNothingOpen)
{
    HttpResponse zip;
    zip.contentType = "application/zip";
    zip.headers = {{"Content-Disposition", "attachment; filename=game.zip"}};
    // A body that only starts like a zip file; nothing reads it beyond that.
    zip.body = "PK\x03\x04 not really a zip";
    srv.route("/game.zip", zip, "kids.test");
    // One link to an attachment and one link with the download attribute: two ways to start a
    // download.
    srv.route("/tricks.html",
              kidwinPage("<a id='zip' href='/game.zip'>zip</a><a id='save' href='/next.html' download>save</a>"),
              "kids.test");
    enter();
    // Someone takes every download of the Kid Mode profile: Kid Mode still refuses.
    const QString folder = dataFolder() + QStringLiteral("/downloads");
    QDir().mkpath(folder);
    QList<QPointer<QWebEngineDownloadRequest>> downloads;
    // This handler accepts every download into a folder, to show that Kid Mode cancels them all
    // the same.
    QObject::connect(viewer()->page()->profile(), &QWebEngineProfile::downloadRequested,
                     [&](QWebEngineDownloadRequest* d) {
                         d->setDownloadDirectory(folder);
                         d->accept();
                         downloads << d;
                     });
    load(QStringLiteral("http://kids.test/tricks.html"));

    // Downloads are refused: nothing is written anywhere.
    clickLink(viewer(), "zip");
    clickLink(viewer(), "save");
    // Both downloads reach the profile before the check.
    ASSERT_TRUE(kidwinWaitFor([&] { return downloads.size() == 2; }));
    kidwinSettle(500);
    for (const auto& d : downloads) {
        // A download request may already be deleted; only those still alive are checked.
        if (d)
            EXPECT_EQ(d->state(), QWebEngineDownloadRequest::DownloadCancelled);
    }
    // Not even a hidden partial file was written.
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());

    // Closing, printing, going full screen, leaving by the page's own hand, the page's source.
    kidwinRunScript(viewer(), QStringLiteral("window.close(); window.print(); document.documentElement.requestFullscreen(); 1"));
    // Each try sends the page to another scheme or to a settings page.
    const QString tries[] = {
        QStringLiteral("location.href = 'file:///etc/passwd'"),
        QStringLiteral("location.href = 'view-source:http://kids.test/tricks.html'"),
        QStringLiteral("location.href = 'about:settings'"),
        QStringLiteral("location.href = 'chrome://settings'"),
        QStringLiteral("location.href = 'data:text/html,<b>x</b>'"),
    };
    for (const QString& js : tries)
        viewer()->page()->runJavaScript(js);
    // The page's view-source and save-page actions, triggered directly.
    viewer()->page()->triggerAction(QWebEnginePage::ViewSource);
    viewer()->page()->triggerAction(QWebEnginePage::SavePage);
    kidwinSettle(1000);
    // After all the tries, the page in view is unchanged.
    EXPECT_EQ(viewer()->currentURL(), QStringLiteral("http://kids.test/tricks.html"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(reachableWindows(), QList<QWidget*>{kid.data()});
    EXPECT_EQ(frmBrowser::existing(), kid.data());
    // Still full screen despite the page's request.
    EXPECT_TRUE(kid->isFullScreen());
    EXPECT_TRUE(frmNewBrowser::openWindows().isEmpty());
}

#include "frmBrowser_test.moc"

TEST_F(KidwinKidMode, EntryBuildsOneHomePageAndTheHiddenMainWindowHoldsNoPage)
{
    // The main window on this test's home page (an earlier test may have opened it elsewhere).
    frmMain* main = frmMain::instance();
    modKidBrowser::LoadPages();
    modKidBrowser::MakeHomePage(main->HTMLViewer1);
    // The home page must be in view and fully loaded before Kid Mode starts.
    ASSERT_TRUE(kidwinWaitFor([&] {
        return modKidBrowser::isHomePage(main->HTMLViewer1->currentURL()) && !main->HTMLViewer1->page()->isLoading();
    }));
    // Every build refreshes the title first: count the builds through that hook.
    int builds = 0;
    // The current hook is kept so it is still called, and put back at the end.
    const auto title = modKidBrowser::setCaptionHook;
    // Each build of the home page calls this hook once, so the count is the number of builds.
    modKidBrowser::setCaptionHook = [&] {
        ++builds;
        if (title)
            title();
    };
    enter();
    kidwinSettle();
    // One build for entering Kid Mode, none for the hidden main window.
    EXPECT_EQ(builds, 1);
    // The hidden main window's page is discarded, so it holds no page during the stay.
    EXPECT_EQ(main->HTMLViewer1->page()->lifecycleState(), QWebEnginePage::LifecycleState::Discarded);
    EXPECT_FALSE(main->isVisible());

    // Leaving gives the main window its home page back.
    kid->handleClick(QStringLiteral("tiExit"));
    EXPECT_TRUE(kidwinWaitFor([&] { return !kid; }));
    EXPECT_TRUE(main->isVisible());
    // Leaving makes the main window's page active again.
    EXPECT_EQ(main->HTMLViewer1->page()->lifecycleState(), QWebEnginePage::LifecycleState::Active);
    // The main window shows its home page again and has finished loading.
    EXPECT_TRUE(kidwinWaitFor([&] {
        return modKidBrowser::isHomePage(main->HTMLViewer1->currentURL()) && !main->HTMLViewer1->page()->isLoading();
    }));
    // Puts the original hook back for later tests.
    modKidBrowser::setCaptionHook = title;
}
