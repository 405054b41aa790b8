// The viewer control on real WebEngine: which hooks fire for which loads.
#include "kidwin_WebFixture.h"
#include "platform/HTMLViewer.h"

#include <QFileInfo>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

using platform::HTMLViewer;

namespace {

// Records every event of one viewer.
struct ViewerLog {
    // Each list is in arrival order. cancelledMain runs in step with cancelled and is true where
    // the cancelled load was the main frame's.
    QStringList begun, complete, titles, cancelled;
    QList<bool> cancelledMain;
    // Events are recorded only from construction on, so a log made after loading begins misses the
    // earlier ones.
    explicit ViewerLog(HTMLViewer& v)
    {
        QObject::connect(&v, &HTMLViewer::DocumentBegin, [this](const QString& u) { begun << u; });
        QObject::connect(&v, &HTMLViewer::DocumentComplete, [this](const QString& u) { complete << u; });
        QObject::connect(&v, &HTMLViewer::TitleChanged, [this](const QString& t) { titles << t; });
        QObject::connect(&v, &HTMLViewer::LoadCancelled, [this](const QString& u, bool main) {
            cancelled << u;
            cancelledMain << main;
        });
    }
};

} // namespace

// Uses a temporary data home and one local HTTP server shared by all tests. SetUp clears the
// server's requests so that counts cover only the current test.
class KidwinViewer : public TempDataHome {
protected:
    LocalHttpServer& srv = kidwinServer();
    // Requests for one page (the viewer also asks each host for its icon).
    qsizetype pageRequests(const QByteArray& host, const QByteArray& path) const
    {
        // Filters the host's requests down to one path, so the viewer's icon requests to the same
        // host do not change the count.
        const QList<HttpRequest> all = srv.requestsFor(host);
        return std::count_if(all.begin(), all.end(), [&](const HttpRequest& r) { return r.path == path; });
    }
    void SetUp() override
    {
        TempDataHome::SetUp();
        srv.clearRequests();
    }
};

// The host site.test resolves nowhere. The page loads only because the viewer's requests reach the
// local server, which answers by host. The cancel handler is asked once, for the top-level
// address, and returning false lets the load go on. The link to other.test is never followed.
TEST_F(KidwinViewer, LoadsThroughProxyAndReportsEvents)
{
    srv.route("/a.html", kidwinPage("<a id='l' href='http://other.test/b.html'>b</a>", "Title A"), "site.test");
    HTMLViewer v;
    v.resize(400, 300);
    v.show();
    ViewerLog log(v);
    QStringList asked;
    v.setCancelLoadHandler([&](const QString& u, bool) { asked << u; return false; });
    v.loadURL(QStringLiteral("http://site.test/a.html"));
    ASSERT_TRUE(kidwinWaitFor([&] { return !log.complete.isEmpty(); }));
    EXPECT_EQ(log.complete.first(), QStringLiteral("http://site.test/a.html"));
    EXPECT_EQ(asked, QStringList{QStringLiteral("http://site.test/a.html")});
    EXPECT_EQ(log.begun, QStringList{QStringLiteral("http://site.test/a.html")});
    EXPECT_TRUE(kidwinWaitFor([&] { return log.titles.contains(QStringLiteral("Title A")); }));
    // One request shows the page was fetched once, not once to check it and again to load it.
    EXPECT_EQ(pageRequests("site.test", "/a.html"), 1);
}

// Returning true from the cancel handler stops a load before any request goes out. A frame's
// address is reported with main false, and a redirect of the main page with main true.
TEST_F(KidwinViewer, CancelStopsFramesAndRedirects)
{
    HttpResponse redirect;
    redirect.status = 302;
    redirect.headers = {{"Location", "http://bad.test/x.html"}};
    srv.route("/r.html", redirect, "site.test");
    srv.route("/f.html", kidwinPage("<iframe src='http://bad.test/frame.html'></iframe>"), "site.test");
    srv.route("/x.html", kidwinPage("bad"), "bad.test");
    srv.route("/frame.html", kidwinPage("bad frame"), "bad.test");
    HTMLViewer v;
    v.show();
    ViewerLog log(v);
    v.setCancelLoadHandler([&](const QString& u, bool) { return u.contains(QLatin1String("bad.test")); });

    v.loadURL(QStringLiteral("http://site.test/f.html"));
    ASSERT_TRUE(kidwinWaitFor([&] { return log.cancelled.size() >= 1; }));
    EXPECT_EQ(log.cancelled.last(), QStringLiteral("http://bad.test/frame.html"));
    EXPECT_FALSE(log.cancelledMain.last());

    v.loadURL(QStringLiteral("http://site.test/r.html"));
    ASSERT_TRUE(kidwinWaitFor([&] { return log.cancelled.size() >= 2; }));
    EXPECT_EQ(log.cancelled.last(), QStringLiteral("http://bad.test/x.html"));
    EXPECT_TRUE(log.cancelledMain.last());
    // Gives late loads time to run, so the empty request list means nothing was fetched afterwards
    // either.
    kidwinSettle();
    EXPECT_TRUE(srv.requestsFor("bad.test").isEmpty());
    EXPECT_FALSE(log.begun.contains(QStringLiteral("http://bad.test/x.html")));
}

// The request blocker drops sub-resources without asking the cancel handler or raising
// LoadCancelled. The allowed image on site.test is still fetched, once.
TEST_F(KidwinViewer, BlockerDropsSubresourcesSilently)
{
    srv.route("/p.html", kidwinPage("<img src='http://ads.example/banner.gif'><img src='http://site.test/ok.gif'>"), "site.test");
    HttpResponse gif;
    gif.contentType = "image/gif";
    gif.body = QByteArray::fromBase64("R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7");
    srv.route("/ok.gif", gif, "site.test");
    srv.route("/banner.gif", gif, "ads.example");
    HTMLViewer v;
    v.show();
    ViewerLog log(v);
    // The blocker reads the program's own state, so it must run on the main thread.
    bool offThread = false;
    v.setRequestBlocker([&](const QUrl& u) {
        // The flag latches, so a single call off the main thread is enough to fail the check
        // below.
        offThread = offThread || QThread::currentThread() != qApp->thread();
        return u.host() == QLatin1String("ads.example");
    });
    v.loadURL(QStringLiteral("http://site.test/p.html"));
    ASSERT_TRUE(kidwinWaitFor([&] { return !log.complete.isEmpty(); }));
    ASSERT_TRUE(kidwinWaitFor([&] { return pageRequests("site.test", "/ok.gif") == 1; }));
    EXPECT_TRUE(srv.requestsFor("ads.example").isEmpty());
    EXPECT_TRUE(log.cancelled.isEmpty());
    EXPECT_FALSE(offThread);
}

// window.open asks the new-window handler once for a viewer. The popup's load then goes through
// that viewer's own cancel handler, not the opener's.
TEST_F(KidwinViewer, NewWindowGoesToTheHandlersViewer)
{
    srv.route("/opener.html", kidwinPage(""), "site.test");
    srv.route("/popup.html", kidwinPage("pop", "Pop"), "site.test");
    HTMLViewer v;
    v.show();
    ViewerLog log(v);
    // Held by the test so the popup viewer lives until the test ends.
    std::unique_ptr<HTMLViewer> receiver;
    QStringList popupAsked;
    int asks = 0;
    v.setNewWindowHandler([&]() -> HTMLViewer* {
        ++asks;
        receiver = std::make_unique<HTMLViewer>();
        receiver->setCancelLoadHandler([&](const QString& u, bool) { popupAsked << u; return false; });
        receiver->show();
        return receiver.get();
    });
    v.loadURL(QStringLiteral("http://site.test/opener.html"));
    ASSERT_TRUE(kidwinWaitFor([&] { return !log.complete.isEmpty(); }));
    v.page()->runJavaScript(QStringLiteral("window.open('http://site.test/popup.html')"));
    ASSERT_TRUE(kidwinWaitFor([&] { return asks == 1; }));
    ASSERT_TRUE(kidwinWaitFor([&] { return popupAsked.contains(QStringLiteral("http://site.test/popup.html")); }));
}

// Without a new-window handler the window is refused. The trailing 1 gives the script a result so
// its callback fires, and the popup page is never requested.
TEST_F(KidwinViewer, NoHandlerRefusesNewWindows)
{
    srv.route("/opener.html", kidwinPage(""), "site.test");
    srv.route("/popup.html", kidwinPage("pop"), "site.test");
    HTMLViewer v;
    v.show();
    ViewerLog log(v);
    v.loadURL(QStringLiteral("http://site.test/opener.html"));
    ASSERT_TRUE(kidwinWaitFor([&] { return !log.complete.isEmpty(); }));
    bool ran = false;
    v.page()->runJavaScript(QStringLiteral("window.open('http://site.test/popup.html'); 1"),
                            [&](const QVariant&) { ran = true; });
    ASSERT_TRUE(kidwinWaitFor([&] { return ran; }));
    kidwinSettle();
    EXPECT_EQ(pageRequests("site.test", "/popup.html"), 0);
}

// A javascript: address handed to loadURL reaches the cancel handler before loadURL returns, since
// no event loop runs between the call and the check.
TEST_F(KidwinViewer, JavascriptAddressGoesToTheHandler)
{
    HTMLViewer v;
    QStringList asked;
    v.setCancelLoadHandler([&](const QString& u, bool) { asked << u; return true; });
    v.loadURL(QStringLiteral("javascript:document.title='ran'"));
    EXPECT_EQ(asked, QStringList{QStringLiteral("javascript:document.title='ran'")});
}

// ---------------------------------------------------------------- what reaches a Kid Mode page

namespace {

// The page's answer to a script.
QVariant pageAnswer(HTMLViewer& v, const QString& script)
{
    // Shared with the callback so it can still write a result that arrives after this function has
    // returned on a timeout.
    auto out = std::make_shared<std::optional<QVariant>>();
    v.page()->runJavaScript(script, [out](const QVariant& r) { *out = r; });
    kidwinWaitFor([&] { return out->has_value(); });
    // On a timeout the marker "<no answer>" is returned, so a failed comparison shows why.
    return out->value_or(QVariant(QStringLiteral("<no answer>")));
}

// Waits for both DocumentComplete and a first paint before returning, so that drop and menu input
// is aimed at a view that is already drawn.
void loadAndPaint(HTMLViewer& v, const QString& url)
{
    // The context object drops the connection when this function returns, so the lambda's
    // reference to done never outlives it.
    QObject until;
    bool done = false;
    QObject::connect(&v, &HTMLViewer::DocumentComplete, &until, [&] { done = true; });
    v.resize(400, 300);
    v.show();
    v.loadURL(url);
    ASSERT_TRUE(kidwinWaitFor([&] { return done; })) << qPrintable(url);
    ASSERT_TRUE(kidwinWaitPainted(&v));
}

} // namespace

// The same drop from another program reaches the page in a parent viewer, where the page records
// "drop:1". In Kid Mode the page's drops list stays empty.
TEST_F(KidwinViewer, KidModePageTakesNoDropFromAnotherProgram)
{
    srv.route("/drop.html", kidwinPage(kidwinDropZone()), "site.test");
    for (const bool kid : {false, true}) {
        SCOPED_TRACE(kid ? "Kid Mode" : "parent");
        HTMLViewer v;
        v.setKidMode(kid);
        loadAndPaint(v, QStringLiteral("http://site.test/drop.html"));
        kidwinDropFromOutside(&v);
        if (!kid) {
            // The parent's viewer takes it: the file reaches the page.
            EXPECT_TRUE(kidwinWaitFor([&] {
                return pageAnswer(v, QStringLiteral("drops.join(' ')")).toString().contains(QLatin1String("drop:1"));
            })) << qPrintable(pageAnswer(v, QStringLiteral("drops.join(' ')")).toString());
            continue;
        }
        kidwinSettle();
        EXPECT_EQ(pageAnswer(v, QStringLiteral("drops.join(' ')")).toString(), QString());
    }
}

TEST_F(KidwinViewer, KidModePageShowsNoContextMenu)
{
    srv.route("/menu.html",
              kidwinPage("<a href='http://other.test/x.html' style='display:block;width:100%;height:280px'>link</a>"),
              "site.test");
    for (const bool kid : {false, true}) {
        SCOPED_TRACE(kid ? "Kid Mode" : "parent");
        HTMLViewer v;
        v.setKidMode(kid);
        loadAndPaint(v, QStringLiteral("http://site.test/menu.html"));
        for (const QString& way : kidwinMenuWays()) {
            SCOPED_TRACE(qPrintable(way));
            kidwinAskForMenu(&v, way);
            if (!kid) {
                // The parent keeps the menu (and the test knows how to open one).
                ASSERT_TRUE(kidwinWaitFor([] { return kidwinOpenMenu() != nullptr; }));
                kidwinOpenMenu()->close();
                ASSERT_TRUE(kidwinWaitFor([] { return kidwinOpenMenu() == nullptr; }));
                continue;
            }
            kidwinSettle();
            EXPECT_EQ(kidwinOpenMenu(), nullptr);
        }
    }
    EXPECT_TRUE(srv.requestsFor("other.test").isEmpty());
}

// The page registers a worker and sets its title to "ready" or "refused". In Kid Mode registration
// is refused and the reload shows the page's own "Own". In a parent viewer the reload is answered
// by the worker with "Elsewhere".
TEST_F(KidwinViewer, KidModeRegistersNoServiceWorker)
{
    // Loopback addresses are secure enough for a worker without https, and reach the server
    // without the proxy. The worker answers every page of its scope with a page from elsewhere.
    const QByteArray elsewhere = "http://localhost:" + QByteArray::number(srv.port()) + "/elsewhere.html";
    kidwinRouteRedirectingWorker(srv, elsewhere);
    srv.route("/sw/page.html",
              kidwinPage("<script>navigator.serviceWorker.register('/sw/sw.js')"
                         ".then(() => navigator.serviceWorker.ready).then(() => { document.title = 'ready'; },"
                         " e => { document.title = 'refused'; });</script>", "Own"));
    HttpResponse other = kidwinPage("from elsewhere", "Elsewhere");
    other.headers = {{"Access-Control-Allow-Origin", "*"}};
    srv.route("/elsewhere.html", other);
    const QString page = srv.url(QStringLiteral("/sw/page.html"));

    // Kid Mode first: no worker of the parent's viewer is about yet.
    for (const bool kid : {true, false}) {
        SCOPED_TRACE(kid ? "Kid Mode" : "parent");
        // Cleared on each pass so the Kid Mode counts cover only that pass.
        srv.clearRequests();
        HTMLViewer v;
        v.setKidMode(kid);
        v.show();
        ViewerLog log(v);
        v.loadURL(page);
        ASSERT_TRUE(kidwinWaitFor([&] { return log.titles.contains(QLatin1String(kid ? "refused" : "ready")); }))
            << qPrintable(log.titles.join(u','));
        // Cleared so the wait below sees only titles from the second load.
        log.titles.clear();
        v.loadURL(page);
        // The parent's page is the worker's from now on; a Kid Mode page is its own.
        ASSERT_TRUE(kidwinWaitFor([&] { return log.titles.contains(QLatin1String(kid ? "Own" : "Elsewhere")); }))
            << qPrintable(log.titles.join(u','));
        if (kid) {
            // With no request for the script or for the elsewhere page, the worker was neither
            // fetched nor used.
            EXPECT_EQ(pageRequests("127.0.0.1", "/sw/sw.js"), 0);
            EXPECT_EQ(pageRequests("localhost", "/elsewhere.html"), 0);
        }
    }
}

// A page the program shows from memory (its file could not be written) is judged and reported by
// its file's address, and only the program's own call is: a page that navigates to the same
// content itself is judged by the data: address it asked for.
TEST_F(KidwinViewer, PageShownFromMemoryIsJudgedByItsFileAddressOnly)
{
    // The space in the name checks that the reported address is the fully encoded form, with the
    // space as %20.
    const QString path = dataHome() + QStringLiteral("/own page.html");
    const QString html = QStringLiteral("<html><head><title>Own</title></head><body><p id='p'>own page</p></body></html>");
    const QString file = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    HTMLViewer v;
    v.resize(400, 300);
    v.show();
    ViewerLog log(v);
    QStringList asked;
    // As in Kid Mode: web pages and the one file address pass, nothing else.
    v.setCancelLoadHandler([&](const QString& u, bool) {
        asked << u;
        // Cancels anything that is neither an http: address nor exactly the file address, so data:
        // addresses are refused.
        return !(u.startsWith(QLatin1String("http:")) || u == file);
    });
    auto script = [&v](const QString& js) {
        auto out = std::make_shared<std::optional<QVariant>>();
        v.page()->runJavaScript(js, [out](const QVariant& r) { *out = r; });
        kidwinWaitFor([&] { return out->has_value(); });
        return out->value_or(QVariant()).toString();
    };

    // showPage shows html under the file address of path without writing the file. The cancel
    // handler is asked once with that address, events report it, and the file does not exist
    // afterwards.
    v.showPage(html, path);
    ASSERT_TRUE(kidwinWaitFor([&] { return !log.complete.isEmpty(); }));
    EXPECT_EQ(asked, QStringList{file});
    EXPECT_EQ(log.begun, QStringList{file});
    EXPECT_EQ(log.complete.last(), file);
    EXPECT_EQ(v.currentURL(), file);
    EXPECT_EQ(script(QStringLiteral("document.getElementById('p').innerText")), QStringLiteral("own page"));
    EXPECT_FALSE(QFileInfo::exists(path));
    // A reload shows it again.
    asked.clear();
    // The completion count is taken first, so the wait needs a new completion from the reload.
    const qsizetype done = log.complete.size();
    v.reloadPage();
    ASSERT_TRUE(kidwinWaitFor([&] { return log.complete.size() > done; }));
    EXPECT_EQ(asked, QStringList{file});

    // A web page asks for the same content in a frame and in the top frame.
    srv.route("/a.html", kidwinPage("web page", "Web"), "site.test");
    v.loadURL(QStringLiteral("http://site.test/a.html"));
    ASSERT_TRUE(kidwinWaitFor([&] { return log.complete.last() == QStringLiteral("http://site.test/a.html"); }));
    asked.clear();
    // Builds a JavaScript expression for a data: URL holding the same html. The html uses only
    // single quotes, so it fits inside the double-quoted string.
    const QString data = QStringLiteral("'data:text/html;charset=UTF-8,' + encodeURIComponent(\"%1\")").arg(html);
    script(QStringLiteral("const f = document.createElement('iframe'); f.src = %1; document.body.appendChild(f); 'ok'").arg(data));
    // The frame's data: load is cancelled by the handler. The top-frame navigation that follows is
    // not awaited, and the later showPage replaces it.
    ASSERT_TRUE(kidwinWaitFor([&] { return !log.cancelled.isEmpty(); }));
    script(QStringLiteral("location.href = %1; 'ok'").arg(data));
    // The same content again, from the program, is its own page.
    v.showPage(html, path);
    ASSERT_TRUE(kidwinWaitFor([&] { return log.complete.last() == file; }));
    // Only the program's showPage call is asked under the file address. The page's own data: loads
    // are asked, and cancelled, under their data: addresses.
    EXPECT_EQ(asked.count(file), 1) << qPrintable(asked.join(QLatin1Char(' ')));
    for (const QString& u : log.cancelled)
        EXPECT_TRUE(u.startsWith(QLatin1String("data:"))) << qPrintable(u);
}
