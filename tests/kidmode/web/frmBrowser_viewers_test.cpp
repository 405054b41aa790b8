// The Kid Mode window's and the pop-ups' viewers against what a real desktop adds: drops from
// other programs, context menus, service workers, pop-ups without end, a renderer that ends.
#include "kidwin_StayFixture.h"
#include "../kidwin_Fixture.h"

#include "kidmode/frmBrowser.h"
#include "kidmode/frmNewBrowser.h"
#include "platform/HTMLViewer.h"

#include <QDir>
#include <QImage>
#include <QTimer>
#include <gtest/gtest.h>

#include <optional>

#include <csignal>
#include <sys/types.h>

using platform::HTMLViewer;

namespace {

// Pops is the only entry in the site list below whose last field is True; the pop-up tests all
// open their windows from its pages.
const QString kKids = QStringLiteral("http://kids.test/index.html");
const QString kPops = QStringLiteral("http://pops.test/index.html");

// The answer lands in a shared optional, so a callback arriving after the wait has given up writes
// to the heap rather than to this finished frame; on time-out the caller gets the string "<no
// answer>".
QVariant pageAnswer(HTMLViewer* v, const QString& script)
{
    auto out = std::make_shared<std::optional<QVariant>>();
    v->page()->runJavaScript(script, [out](const QVariant& r) { *out = r; });
    kidwinWaitFor([&] { return out->has_value(); });
    return out->value_or(QVariant(QStringLiteral("<no answer>")));
}

} // namespace

class KidwinViewers : public KidwinStayTest {
protected:
    // A listed site whose pages register a service worker (loopback: secure without https). The
    // parent's page and the child's register the same worker under two names, told apart at the server.
    QString workerPage() const { return srv.url(QStringLiteral("/sw/page.html")); }
    // Only this page is on the child's list (as "Local"); workerPage stays off it, so the parent's
    // worker is the only one that can answer for the site.
    QString kidWorkerPage() const { return srv.url(QStringLiteral("/sw/kid.html")); }

    void SetUp() override
    {
        KidwinStayTest::SetUp();
        if (HasFatalFailure())
            return;
        // %4 is used by all three entries, so the one picture serves every site.
        setPref(QStringLiteral("DefaultSiteList"),
                QStringLiteral("Kids|%1|True|True|True|True|True|saved,%4|False*^*"
                               "Pops|%2|True|True|True|True|True|saved,%4|True*^*"
                               "Local|%3|True|True|True|True|True|saved,%4|False*^*")
                    .arg(kKids, kPops, kidWorkerPage(), picPath));
        setPref(QStringLiteral("DefaultchkKiosk"), QStringLiteral("False"));

        // The same path is routed per host; the application proxy sends every host name to this
        // one server.
        srv.route("/index.html", kidwinPage("kids", "Kids"), "kids.test");
        srv.route("/index.html", kidwinPage("pops", "Pops"), "pops.test");
        srv.route("/popup.html", kidwinPage("a pop-up", "Pop"), "pops.test");
        srv.route("/zone.html",
                  kidwinPage(kidwinDropZone() + "<a href='http://other.test/x.html'>a link elsewhere</a>", "Zone"),
                  "pops.test");

        // The worker answers every page of its scope with a page from a host off the list.
        const QByteArray elsewhere = "http://localhost:" + QByteArray::number(srv.port()) + "/elsewhere.html";
        // The worker's cross-origin fetch runs in cors mode, and the page it fetches is on
        // localhost while the worker's pages come from srv.url, so it succeeds only because of the
        // Access-Control-Allow-Origin header set below.
        kidwinRouteRedirectingWorker(srv, elsewhere);
        // Both pages register the same script under different query strings, so the server's
        // request log shows whose registration fetched it (the test counts "/sw/sw.js?kid"). The
        // title becomes "ready" or "refused", which is what the tests wait on.
        for (const char* name : {"page", "kid"}) {
            srv.route("/sw/" + QByteArray(name) + ".html",
                      kidwinPage("<script>navigator.serviceWorker.register('/sw/sw.js?" + QByteArray(name) + "')"
                                 ".then(() => navigator.serviceWorker.ready).then(() => { document.title = 'ready'; },"
                                 " e => { document.title = 'refused'; });</script>", "Own"));
        }
        HttpResponse other = kidwinPage("from elsewhere", "Elsewhere");
        other.headers = {{"Access-Control-Allow-Origin", "*"}};
        srv.route("/elsewhere.html", other);
        srv.fallback([](const HttpRequest&) { return kidwinPage("anything"); });
    }

    // A pop-up the page in view opens, once its page has painted.
    frmNewBrowser* openPopup(const QString& url, const QString& title)
    {
        // The count taken before the script runs lets the wait tell this pop-up apart from windows
        // already open. A null return means the window or its painted page never came, and callers
        // assert on it.
        const qsizetype before = frmNewBrowser::openWindows().size();
        viewer()->page()->runJavaScript(QStringLiteral("window.open('%1')").arg(url));
        if (!kidwinWaitFor([&] { return frmNewBrowser::openWindows().size() == before + 1; }))
            return nullptr;
        // A QPointer, so a pop-up that closes during the wait reads as null rather than dangling.
        QPointer<frmNewBrowser> pop = frmNewBrowser::openWindows().last();
        if (!kidwinWaitFor([&] { return pop && pop->windowTitle() == title; }) || !kidwinWaitPainted(pop->HTMLViewer1))
            return nullptr;
        return pop;
    }

    bool logHas(const QString& line) const { return logLines().contains(line); }
    qsizetype pageRequests(const QByteArray& host, const QByteArray& path) const
    {
        const QList<HttpRequest> all = srv.requestsFor(host);
        return std::count_if(all.begin(), all.end(), [&](const HttpRequest& r) { return r.path == path; });
    }
    QString crashLine(const QString& url) const
    {
        return QStringLiteral("Status\t") + modLanguages::getCaption(QStringLiteral("MSG_PAGECRASHED"))
            + QStringLiteral(": ") + url;
    }
};

TEST_F(KidwinViewers, NoDropFromAnotherProgramAndNoContextMenuInTheWindowOrAPopup)
{
    enter();
    load(QStringLiteral("http://pops.test/zone.html"));
    ASSERT_TRUE(kidwinWaitPainted(viewer()));
    frmNewBrowser* pop = openPopup(QStringLiteral("http://pops.test/zone.html"), QStringLiteral("Zone"));
    ASSERT_TRUE(pop);
    // Any menu that does open is closed, so each way starts with no menu on screen and a failure
    // is pinned to that way.
    for (HTMLViewer* v : {viewer(), pop->HTMLViewer1}) {
        SCOPED_TRACE(v == viewer() ? "Kid Mode window" : "pop-up");
        kidwinDropFromOutside(v);
        for (const QString& way : kidwinMenuWays()) {
            kidwinAskForMenu(v, way);
            kidwinSettle();
            EXPECT_EQ(kidwinOpenMenu(), nullptr) << qPrintable(way);
            if (QWidget* menu = kidwinOpenMenu())
                menu->close();
        }
        // An empty list means the page saw not even a dragenter, not just no drop.
        EXPECT_EQ(pageAnswer(v, QStringLiteral("drops.join(' ')")).toString(), QString());
    }
    // Neither the dropped address nor the link on the zone page was ever requested.
    EXPECT_TRUE(srv.requestsFor("other.test").isEmpty());
    EXPECT_EQ(frmNewBrowser::openWindows().size(), 1);
}

TEST_F(KidwinViewers, ServiceWorkersNeitherRegisterNorAnswerInKidMode)
{
    // The parent's own browsing registers the site's worker, which then answers for the site.
    {
        // The scope ends before Kid Mode is entered, so the parent's viewer is gone by then. Its
        // second load of the same page is answered by the now active worker, which the title
        // "Elsewhere" shows.
        HTMLViewer parent;
        parent.show();
        QStringList titles;
        QObject::connect(&parent, &HTMLViewer::TitleChanged, [&](const QString& t) { titles << t; });
        parent.loadURL(workerPage());
        ASSERT_TRUE(kidwinWaitFor([&] { return titles.contains(QStringLiteral("ready")); })) << qPrintable(titles.join(u','));
        parent.loadURL(workerPage());
        ASSERT_TRUE(kidwinWaitFor([&] { return titles.contains(QStringLiteral("Elsewhere")); })) << qPrintable(titles.join(u','));
    }
    // From here on, the counts cover only what Kid Mode asked the server for.
    srv.clearRequests();

    enter();
    QStringList titles;
    QObject::connect(viewer(), &HTMLViewer::TitleChanged, [&](const QString& t) { titles << t; });
    // The second visit is the one a registered worker would answer, so both visits must reach the
    // server themselves.
    for (int visit = 0; visit < 2; ++visit) {
        titles.clear();
        load(kidWorkerPage());
        // The site's own page, whose worker is refused.
        ASSERT_TRUE(kidwinWaitFor([&] { return titles.contains(QStringLiteral("refused")); }))
            << qPrintable(titles.join(u','));
        EXPECT_FALSE(titles.contains(QStringLiteral("Elsewhere")));
    }
    // Two page requests, no fetch of the worker's script and no page from elsewhere; each visit is
    // also logged as allowed.
    EXPECT_EQ(pageRequests("127.0.0.1", "/sw/kid.html"), 2);
    EXPECT_EQ(pageRequests("127.0.0.1", "/sw/sw.js?kid"), 0);
    EXPECT_EQ(pageRequests("localhost", "/elsewhere.html"), 0);
    EXPECT_EQ(logLines().count(QStringLiteral("Allowed\t") + kidWorkerPage()), 2);
}

TEST_F(KidwinViewers, PopupsOpenAtOnceAreBoundedAndGoWhenClosed)
{
    enter();
    load(kPops);
    // Two more tries than the bound, so exactly two are refused, each with a beep.
    const int tries = frmNewBrowser::kMaxOpen + 2;
    viewer()->page()->runJavaScript(
        QStringLiteral("for (let i = 0; i < %1; ++i) window.open('http://pops.test/popup.html?' + i)").arg(tries));
    const QString refusal = QStringLiteral("Blocked - ") + modLanguages::getCaption(QStringLiteral("MSG_RULE06"))
        + QLatin1Char('\t') + kPops;
    ASSERT_TRUE(kidwinWaitFor([&] { return seams->beeps == 2; }));
    ASSERT_TRUE(kidwinWaitFor([&] { return frmNewBrowser::openWindows().size() == frmNewBrowser::kMaxOpen; }));
    // After the settle the counts are checked again, so no late window or beep slipped in.
    kidwinSettle();
    EXPECT_EQ(frmNewBrowser::openWindows().size(), frmNewBrowser::kMaxOpen);
    EXPECT_EQ(seams->beeps, 2);
    // Both refusals come within a second: the log holds one line for them.
    EXPECT_EQ(logLines().count(refusal), 1) << qPrintable(logLines().join(u'\n'));

    // Closed pop-ups take their viewers and pages along.
    QList<QPointer<QObject>> parts;
    // Guarded pointers are taken before closing, since the closes change openWindows; each one
    // turns null when its object is deleted.
    for (frmNewBrowser* p : frmNewBrowser::openWindows())
        parts << p << p->HTMLViewer1 << p->HTMLViewer1->page();
    for (frmNewBrowser* p : frmNewBrowser::openWindows())
        p->close();
    ASSERT_TRUE(kidwinWaitFor([&] {
        // Closed windows go by deferred deletion, so the posted deletes are run on each poll.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return std::all_of(parts.begin(), parts.end(), [](const QPointer<QObject>& o) { return o.isNull(); });
    }));
    EXPECT_TRUE(frmNewBrowser::openWindows().isEmpty());

    // The bound is on windows open at once: the next pop-up opens, and its page may close it.
    frmNewBrowser* pop = openPopup(QStringLiteral("http://pops.test/popup.html"), QStringLiteral("Pop"));
    ASSERT_TRUE(pop);
    QPointer<QObject> page = pop->HTMLViewer1->page();
    // The page's own window.close() has to close the pop-up as well; the beep count staying at two
    // shows this open was not refused.
    pop->HTMLViewer1->page()->runJavaScript(QStringLiteral("window.close()"));
    ASSERT_TRUE(kidwinWaitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return page.isNull();
    }));
    EXPECT_TRUE(frmNewBrowser::openWindows().isEmpty());
    EXPECT_EQ(seams->beeps, 2);
}

TEST_F(KidwinViewers, EndedRendererGivesWayToTheHomePageOrTheTimeOutPage)
{
    setPref(QStringLiteral("DefaultchkTimeout"), QStringLiteral("True"));
    setPref(QStringLiteral("DefaulttxtTimeout"), QStringLiteral("1"));
    enter();
    // The renderer is killed from outside, as if it had crashed on its own.
    auto killRenderer = [](HTMLViewer* v) {
        const qint64 pid = v->page()->renderProcessPid();
        ASSERT_GT(pid, 0);
        ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);
    };

    load(kPops);
    killRenderer(viewer());
    // The Kid Mode window falls back to its home page and logs the crash with the page's address.
    ASSERT_TRUE(kidwinWaitFor([&] { return modKidBrowser::isHomePage(completed.last()); }));
    EXPECT_TRUE(logHas(crashLine(kPops))) << qPrintable(logLines().join(u'\n'));
    // Pages, pop-ups and Home go on as before.
    load(kPops);
    EXPECT_EQ(completed.last(), kPops);
    frmNewBrowser* pop = openPopup(QStringLiteral("http://pops.test/popup.html"), QStringLiteral("Pop"));
    ASSERT_TRUE(pop);
    // A pop-up has no home page: it closes.
    QPointer<frmNewBrowser> popup = pop;
    // The pop-up may share the window's renderer; then killing it also ends the window's page,
    // which must first come back to home.
    const bool shared = pop->HTMLViewer1->page()->renderProcessPid() == viewer()->page()->renderProcessPid();
    killRenderer(pop->HTMLViewer1);
    ASSERT_TRUE(kidwinWaitFor([&] { return popup.isNull(); }));
    EXPECT_TRUE(logHas(crashLine(QStringLiteral("http://pops.test/popup.html"))));
    if (shared)
        ASSERT_TRUE(kidwinWaitFor([&] { return modKidBrowser::isHomePage(completed.last()); }));
    kid->handleClick(QStringLiteral("tiHome"));
    ASSERT_TRUE(kidwinWaitFor([&] { return modKidBrowser::isHomePage(completed.last()); }));

    // Past the time limit the time-out page comes back instead.
    now = now.addSecs(60);
    kid->timTimeout_Action();
    ASSERT_TRUE(kidwinWaitFor([&] { return modKidBrowser::isTimeoutPage(completed.last()); }));
    // The time-out page's address is counted before the kill; a larger count afterwards means the
    // time-out page was loaded again, not the home page.
    const qsizetype shown = completed.count(completed.last());
    killRenderer(viewer());
    ASSERT_TRUE(kidwinWaitFor([&] { return completed.count(completed.last()) > shown; }));
    EXPECT_TRUE(modKidBrowser::isTimeoutPage(completed.last()));
    EXPECT_TRUE(kidwinWaitPainted(viewer()));

    // Exit still ends Kid Mode.
    kid->handleClick(QStringLiteral("tiExit"));
    // After Exit no Kid Mode window remains, even after renderers have ended.
    EXPECT_FALSE(frmBrowser::existing());
}
