// The connection test end to end: a real fetch through the stored proxy settings against a
// local server, its diagnostic lines, and the result shown as a local page in a viewer that runs
// no script and loads nothing but that page.
#include "kidmode/web/kidwin_WebFixture.h"
#include "settings/proxy_Fixture.h"

#include "platform/HTMLViewer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpServer>
#include <QTest>
#include <QWebEngineScript>

#include <gtest/gtest.h>

namespace {

// Both spellings of each proxy variable are unset in SetUp, so only the stored and window settings
// choose the route. TearDown puts the saved values back.
const char* const kProxyVars[] = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                                  "all_proxy",  "ALL_PROXY",  "no_proxy",    "NO_PROXY"};

// Builds a response from a body and a content type. The status keeps HttpResponse's default unless
// a test sets it, as the 407 test does.
HttpResponse page(const QByteArray& body, const QByteArray& type = "text/html; charset=utf-8")
{
    HttpResponse r;
    r.body = body;
    r.contentType = type;
    return r;
}

class ProxyConnectionTest : public ProxyFixture {
protected:
    void SetUp() override
    {
        viewerProxy = &kidwinServer(); // every address the viewer might ask for ends up there
        ProxyFixture::SetUp();
        for (const char* v : kProxyVars) {
            m_savedEnv.append({v, qgetenv(v)});
            qunsetenv(v);
        }
        // Requests recorded on the shared viewer server by earlier tests are cleared, so the
        // emptiness check below covers only this test.
        viewerProxy->clearRequests();
    }
    void TearDown() override
    {
        for (const auto& [name, value] : m_savedEnv) {
            // An empty saved value is unset, not restored as empty.
            if (value.isEmpty())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
        ProxyFixture::TearDown();
    }
    // The manual proxy points at the local server itself, so server both proxies the request and
    // records it. The password holds a colon, so the credentials encoded below are "dad:Pw:4417".
    void storeManualProxy(bool auth)
    {
        setPref("iProxy", "3");
        setPref("sProxyServer", "127.0.0.1");
        setPref("iProxyPort", QString::number(server.port()));
        setPref("bProxyAuth", auth ? "True" : "False");
        setPref("sProxyUser", "dad");
        modUsefulFunctions::storeProxyPassword("Pw:4417");
    }

    // Presses Go on address and waits until the viewer has shown the test page.
    void runTest(frmProxy* w, const QString& address)
    {
        w->txtURL->setText(address);
        // The load handler is connected before the click, so a load that ends quickly is not
        // missed. It is disconnected afterwards because it captures the local flag by reference.
        bool loaded = false;
        const auto c = QObject::connect(w->HTMLViewer1->page(), &QWebEnginePage::loadFinished,
                                        [&](bool) { loaded = true; });
        QTest::mouseClick(w->cmdGO, Qt::LeftButton);
        EXPECT_TRUE(kidwinWaitFor([&] { return loaded; })) << "the test page never loaded";
        QObject::disconnect(c);
    }
    static QString viewerText(frmProxy* w)
    {
        QString text;
        bool done = false;
        // toPlainText answers through a callback, so the wait runs until the callback has set the
        // text.
        w->HTMLViewer1->page()->toPlainText([&](const QString& t) {
            text = t;
            done = true;
        });
        kidwinWaitFor([&] { return done; });
        return text;
    }
    QByteArray testPageBytes() const
    {
        QFile f(dataFolder() + "/temp.html");
        // Empty bytes when the page file cannot be opened.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    LocalHttpServer* viewerProxy = nullptr;
    LocalHttpServer server;

private:
    QList<QPair<const char*, QByteArray>> m_savedEnv;
};

} // namespace

// Modes 0 and 1 fetch the server's own address directly and report "Proxy: None". Mode 3 fetches
// kids.test, which reaches server only as proxy, so the recorded request must have viaProxy set.
// Authentication adds a hidden Basic line.
TEST_F(ProxyConnectionTest, DiagnosticLinesAndPageForEachMode)
{
    const QByteArray body = "<html><body>hello kids</body></html>";
    server.route("/hello", page(body));
    const QString port = QString::number(server.port());
    struct Case {
        const char* mode;
        bool auth;
        QString head;
    };
    const Case cases[] = {
        {"0", false, "Proxy: None\n"},
        {"1", false, "Proxy: None\n"},
        {"3", false, "Proxy Server: 127.0.0.1\nProxy Port: " + port + "\n"},
        {"3", true, "Proxy Server: 127.0.0.1\nProxy Port: " + port + "\nProxy Authorization: Basic (hidden)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + (c.auth ? " with authentication" : ""));
        storeManualProxy(c.auth);
        setPref("iProxy", c.mode);
        frmProxy* w = frmProxy::instance();
        server.clearRequests();
        const bool viaProxy = QByteArray(c.mode) == "3";
        runTest(w, viaProxy ? QStringLiteral("http://kids.test/hello") : server.url("/hello"));

        // The text area holds the settings lines, two blank lines, the body and a final newline,
        // with the cursor at the start.
        EXPECT_EQ(w->ta1->toPlainText(), c.head + "\n\n" + QString::fromUtf8(body) + "\n");
        EXPECT_EQ(w->ta1->textCursor().position(), 0);
        EXPECT_EQ(testPageBytes(), body);
        EXPECT_EQ(viewerText(w), "hello kids");
        ASSERT_EQ(server.requests().size(), 1);
        const HttpRequest req = server.requests()[0];
        EXPECT_EQ(req.viaProxy, viaProxy);
        EXPECT_EQ(req.headers.value("proxy-authorization"),
                  c.auth ? "Basic " + QByteArray("dad:Pw:4417").toBase64() : QByteArray());
        // The Basic credentials go out in the header but never appear in the text area.
        EXPECT_FALSE(w->ta1->toPlainText().contains(QByteArray("dad:Pw:4417").toBase64()));
        // The window is deleted, so the next case's instance() builds one that reads the changed
        // mode.
        delete w;
    }
}

// A 407 from the proxy brings one message and keeps the same window open. The text area and viewer
// both show "Authentication Required".
TEST_F(ProxyConnectionTest, ProxyAskingForAuthenticationAndUnreachableServer)
{
    storeManualProxy(false);
    HttpResponse deny = page("<html><body>proxy says no</body></html>");
    deny.status = 407;
    server.route("/", deny);
    frmProxy* w = frmProxy::instance();
    runTest(w, "http://kids.test/");
    ASSERT_EQ(seams.messages.size(), 1);
    EXPECT_EQ(seams.messages[0], modLanguages::getCaption("MSG_CONNECTION03"));
    EXPECT_EQ(frmProxy::existing(), w); // the same window, still open
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->ta1->toPlainText().endsWith("\n\n\nAuthentication Required\n"));
    EXPECT_EQ(viewerText(w), "Authentication Required");

    // Nothing listens on the address: the error is shown like a page.
    QTcpServer closed;
    // Listening and then closing yields a local port on which, for a moment, nothing listens.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 deadPort = closed.serverPort();
    closed.close();
    // The first proxy option is picked in the window while the store still holds mode 3. The
    // "Proxy: None" result shows the window's choice drives the fetch.
    QTest::mouseClick(w->rbProxy(0), Qt::LeftButton, {}, QPoint(6, 10));
    runTest(w, QStringLiteral("http://127.0.0.1:%1/").arg(deadPort));
    EXPECT_EQ(w->ta1->toPlainText(), "Proxy: None\n\n\nConnection Error\n");
    EXPECT_EQ(viewerText(w), "Connection Error");
}

// The page carries a refresh, a script, a frame onto a local file, and an image and stylesheet
// from another host. The viewer must keep the "Original" title, which shows no script ran, and
// stay on temp.html. It must send no request to viewerProxy, where all its network traffic would
// land.
TEST_F(ProxyConnectionTest, AHostilePageNeitherRunsNorLoadsAnything)
{
    const QString other = writeDataFile("other.html", "<html><body>OTHER FILE</body></html>");
    const QByteArray hostile = "<html><head><title>Original</title>"
                               "<meta http-equiv=\"refresh\" content=\"0;url=http://elsewhere.test/\">"
                               "<script>document.title = 'script ran';</script></head><body>"
                               "<iframe id=\"f\" src=\""
        + QUrl::fromLocalFile(other).toEncoded()
        + "\"></iframe><img src=\"http://tracker.test/pixel.png\">"
          "<link rel=\"stylesheet\" href=\"http://tracker.test/style.css\">visible text</body></html>";
    server.route("/hostile", page(hostile));
    setPref("iProxy", "0");
    frmProxy* w = frmProxy::instance();
    QStringList refused;
    QObject::connect(w->HTMLViewer1, &platform::HTMLViewer::LoadCancelled,
                     [&](const QString& url, bool) { refused << url; });
    runTest(w, server.url("/hostile"));
    const QString testPage = QUrl::fromLocalFile(dataFolder() + "/temp.html").toString(QUrl::FullyEncoded);
    kidwinSettle(1500); // time for a refresh, a frame or a script to act

    EXPECT_EQ(w->HTMLViewer1->page()->title(), "Original");
    EXPECT_EQ(w->HTMLViewer1->currentURL(), testPage);
    EXPECT_FALSE(viewerText(w).contains("OTHER FILE"));
    EXPECT_TRUE(viewerProxy->requests().isEmpty()) << "the viewer reached the network: "
                                                   << viewerProxy->requests().first().target.toStdString();
    // Refused loads are allowed, but the test page itself is never among them.
    for (const QString& url : refused)
        EXPECT_NE(url, testPage);

    // The frame stayed empty (looked at from the program's side; the page itself runs nothing).
    QVariant frameText;
    bool done = false;
    // The probe runs in the application's script world, apart from the page's own scripts. Either
    // "blocked" or an empty frame passes.
    w->HTMLViewer1->page()->runJavaScript(
        "(function(){ try { const d = document.getElementById('f').contentDocument;"
        " return d && d.body ? d.body.innerText : ''; } catch (e) { return 'blocked'; } })()",
        QWebEngineScript::ApplicationWorld, [&](const QVariant& v) {
            frameText = v;
            done = true;
        });
    kidwinWaitFor([&] { return done; });
    EXPECT_FALSE(frameText.toString().contains("OTHER FILE"));

    // A new window is refused.
    EXPECT_EQ(w->HTMLViewer1->fireNewWindow(), nullptr);
}

// text/plain content is written escaped: "<b>" becomes "&lt;b&gt;" and "&" becomes "&amp;", and
// the viewer shows the original text, including the two-byte UTF-8 character. HTML with capital
// tags is written byte for byte.
TEST_F(ProxyConnectionTest, TextIsShownEscapedAndAPageAsItIs)
{
    const QByteArray plain = "<b>bold</b> & <script>document.title='x'</script> \xc3\xa9";
    server.route("/plain", page(plain, "text/plain"));
    const QByteArray capitals = "<HTML><BODY>caps page</BODY></HTML>";
    server.route("/caps", page(capitals));
    setPref("iProxy", "0");
    frmProxy* w = frmProxy::instance();

    runTest(w, server.url("/plain"));
    EXPECT_FALSE(testPageBytes().contains("<b>"));
    EXPECT_TRUE(testPageBytes().contains("&lt;b&gt;bold&lt;/b&gt; &amp;"));
    EXPECT_EQ(viewerText(w), QString::fromUtf8(plain));

    runTest(w, server.url("/caps"));
    EXPECT_EQ(testPageBytes(), capitals);
    EXPECT_EQ(viewerText(w), "caps page");
}

TEST_F(ProxyConnectionTest, AnIncompleteManualProxyIsNotTried)
{
    setPref("iProxy", "3");
    frmProxy* w = frmProxy::instance();
    struct Case {
        QString host;
        QString port;
    };
    const QString good = QString::number(server.port());
    // The cases are a host that is empty or blank, a port that is 0, 65536, not a number or
    // negative, and a host with a scheme. Each must give only the message, with no request and the
    // fields left as typed.
    const Case cases[] = {{"", good}, {"   ", good}, {"127.0.0.1", "0"}, {"127.0.0.1", "65536"},
                          {"127.0.0.1", "abc"}, {"127.0.0.1", "-80"}, {"socks5://127.0.0.1", good}};
    const QString message = modLanguages::getCaption("MSG_PROXY05");
    ASSERT_EQ(message, "Enter a proxy server and a port from 1 to 65535.");
    for (const Case& c : cases) {
        SCOPED_TRACE((c.host + " / " + c.port).toStdString());
        server.clearRequests();
        w->txtServer->clear();
        // The values are typed into the window's fields, so the check reads the window, not the
        // store.
        QTest::keyClicks(w->txtServer, c.host);
        w->txtPort->clear();
        QTest::keyClicks(w->txtPort, c.port);
        runTest(w, "http://kids.test/");
        EXPECT_EQ(w->ta1->toPlainText(), message + "\n");
        EXPECT_EQ(viewerText(w), message);
        EXPECT_TRUE(server.requests().isEmpty());
        EXPECT_EQ(w->txtServer->text(), c.host);
        EXPECT_EQ(w->txtPort->text(), c.port);
    }
}

// A directory stands at the temp.html path, so the page cannot be written. The text area still
// shows the fetched body, but the viewer never starts a load and the directory is kept.
TEST_F(ProxyConnectionTest, APageThatCannotBeWrittenIsNotShown)
{
    server.route("/p", page("<html><body>fetched</body></html>"));
    setPref("iProxy", "0");
    // Something that is no file stands where the page goes: it is neither replaced nor shown.
    ASSERT_TRUE(QDir().mkpath(dataFolder() + "/temp.html/inside"));
    frmProxy* w = frmProxy::instance();
    bool started = false;
    QObject::connect(w->HTMLViewer1->page(), &QWebEnginePage::loadStarted, [&] { started = true; });
    w->txtURL->setText(server.url("/p"));
    QTest::mouseClick(w->cmdGO, Qt::LeftButton);
    EXPECT_EQ(w->ta1->toPlainText(), "Proxy: None\n\n\n<html><body>fetched</body></html>\n");
    // The pause gives any stray load time to start before "started" is checked.
    kidwinSettle(1000);
    EXPECT_FALSE(started);
    EXPECT_TRUE(QFileInfo(dataFolder() + "/temp.html/inside").isDir());
}
