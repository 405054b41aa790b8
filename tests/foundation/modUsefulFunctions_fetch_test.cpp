// The blocking web fetch against a real local server and proxy, through real libcurl.
#include "support/EngineWait.h"
#include "support/FakeKeyring.h"
#include "support/LocalHttpServer.h"
#include "support/SeamRecorder.h"
#include "support/StoreTrouble.h"
#include "support/TempDataHome.h"

#include "localization/modLanguages.h"
#include "settings/frmProxy.h"
#include "foundation/modTessaro.h"
#include "foundation/modUsefulFunctions.h"
#include "foundation/modVaultmere.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

using namespace modUsefulFunctions;

namespace {

const char* const kProxyVars[] = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                                  "all_proxy",  "ALL_PROXY",  "no_proxy",    "NO_PROXY"};

QByteArray pngBytes(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::red);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

HttpResponse redirectTo(const QByteArray& location, int status = 302)
{
    HttpResponse r;
    r.status = status;
    if (!location.isNull())
        r.headers.append({"Location", location});
    r.body = "moved";
    return r;
}

class FetchTest : public TempDataHome {
protected:
    void SetUp() override
    {
        TempDataHome::SetUp();
        for (const char* v : kProxyVars) {
            m_savedEnv.append({v, qgetenv(v)});
            qunsetenv(v);
        }
        openFreshStore();
        // Hops: /hop/N redirects to /hop/N-1 until /hop/0, which answers.
        server.fallback([this](const HttpRequest& req) {
            if (req.path.startsWith("/hop/")) {
                const int n = req.path.mid(5).toInt();
                if (n > 0)
                    return redirectTo(server.url(QStringLiteral("/hop/%1").arg(n - 1)).toUtf8());
                HttpResponse r;
                r.body = "arrived";
                return r;
            }
            HttpResponse r;
            r.status = 404;
            r.body = "not here";
            return r;
        });
    }
    void TearDown() override
    {
        for (const auto& [name, value] : m_savedEnv) {
            if (value.isEmpty())
                qunsetenv(name); // also what a test set
            else
                qputenv(name, value);
        }
        delete frmProxy::existing();
        TempDataHome::TearDown();
    }

    void setManualProxy(bool auth, const QString& user = {}, const QString& pass = {})
    {
        modVaultmere::savePrefsData("iProxy", "3");
        modVaultmere::savePrefsData("sProxyServer", "127.0.0.1");
        modVaultmere::savePrefsData("iProxyPort", QString::number(server.port()));
        modVaultmere::savePrefsData("bProxyAuth", auth ? "True" : "False");
        modVaultmere::savePrefsData("sProxyUser", user);
        storeProxyPassword(pass);
    }
    QString tempPath() const { return dataFolder() + "/temp.txt"; }
    // The server as a proxy that asks for these credentials; the page answers directly as well,
    // so that a fetch that went around the proxy shows.
    void proxyAskingFor(const QByteArray& userColonPassword)
    {
        const QByteArray credentials = "Basic " + userColonPassword.toBase64();
        server.fallback([credentials](const HttpRequest& req) {
            HttpResponse r;
            if (!req.viaProxy)
                r.body = "reached directly";
            else if (req.headers.value("proxy-authorization") != credentials)
                r.status = 407;
            else
                r.body = "through the proxy";
            return r;
        });
    }

    LocalHttpServer server;
    SeamRecorder seams;

private:
    QList<QPair<const char*, QByteArray>> m_savedEnv;
};

} // namespace

TEST_F(FetchTest, AnswersOfAnyStatusComeBackAsTextAndApartInTheResult)
{
    HttpResponse ok;
    ok.body = "<html>hello \xc3\xa9</html>";
    server.route("/page", ok);
    EXPECT_EQ(getURLSource(server.url("/page")), QString::fromUtf8("<html>hello \xc3\xa9</html>"));
    EXPECT_EQ(getURLSource(server.url("/missing")), "not here"); // a 404 page reads like any page

    const FetchResult missing = fetchURL(server.url("/missing"));
    EXPECT_EQ(missing.outcome, FetchResult::Outcome::Answer);
    EXPECT_EQ(missing.status, 404);
    EXPECT_FALSE(missing.isSuccess());
    const FetchResult page = fetchURL(server.url("/page"));
    EXPECT_TRUE(page.isSuccess());
    EXPECT_EQ(page.body, ok.body);
    EXPECT_FALSE(QFile::exists(tempPath()));

    // Only GET, and no headers of the program's own.
    const HttpRequest req = server.requests().last();
    EXPECT_EQ(req.method, "GET");
    EXPECT_FALSE(req.headers.contains("proxy-authorization"));
    EXPECT_FALSE(req.headers.contains("user-agent"));
}

TEST_F(FetchTest, BlanksAreSentAsPercent20ByTheTextFetchOnly)
{
    HttpResponse ok;
    ok.body = "spaced";
    server.route("/a%20b", ok);
    EXPECT_EQ(getURLSource(server.url("/a b")), "spaced");
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].path, "/a%20b");

    // The picture fetch keeps the address as given, which is no valid request line.
    server.clearRequests();
    EXPECT_TRUE(getPictureSource(server.url("/a b"), nullptr, 0, 5).isNull());
    for (const HttpRequest& r : server.requests())
        EXPECT_FALSE(r.path.contains("%20"));
}

TEST_F(FetchTest, RedirectsAreFollowedUpToTenAndLoopsEnd)
{
    server.route("/self", redirectTo(server.url("/SELF").toUtf8()));
    server.route("/SELF", redirectTo(server.url("/self").toUtf8()));
    server.route("/nolocation", redirectTo(QByteArray()));
    server.route("/toftp", redirectTo("ftp://127.0.0.1/file"));
    server.route("/tofile", redirectTo("file:///etc/passwd"));
    server.route("/seeother", redirectTo(server.url("/hop/0").toUtf8(), 303));
    server.route("/permanent", redirectTo(server.url("/hop/0").toUtf8(), 301));

    const QString tooMany = modLanguages::getCaption("MSG_CONNECTION01");
    const QString infinite = modLanguages::getCaption("MSG_CONNECTION02");
    ASSERT_FALSE(tooMany.isEmpty());
    ASSERT_FALSE(infinite.isEmpty());

    struct Case { const char* path; QString expected; int requests; };
    const Case cases[] = {
        {"/hop/10", "arrived", 11},                 // ten redirects followed to the end
        {"/hop/11", tooMany, 11},                   // the eleventh is refused
        {"/self", infinite, 1},                     // back to itself, letter case aside
        {"/nolocation", "Connection Error", 1},
        {"/toftp", "Connection Error", 1},
        {"/tofile", "Connection Error", 1},
        {"/seeother", "moved", 1},                  // only 301 and 302 redirect
        {"/permanent", "arrived", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        server.clearRequests();
        EXPECT_EQ(getURLSource(server.url(c.path)), c.expected);
        EXPECT_EQ(server.requests().size(), c.requests);
        EXPECT_FALSE(QFile::exists(tempPath()));
    }

    // A relative Location is resolved against the request.
    server.route("/deep/relative", redirectTo("../hop/0"));
    server.clearRequests();
    EXPECT_EQ(getURLSource(server.url("/deep/relative")), "arrived");
    EXPECT_EQ(server.requests().last().path, "/hop/0");

    // The redirect limit counts what the caller says was followed already.
    EXPECT_EQ(getURLSource(server.url("/hop/1"), nullptr, 9), "arrived");
    EXPECT_EQ(getURLSource(server.url("/hop/1"), nullptr, 10), tooMany);
}

TEST_F(FetchTest, NoAnswerGivesConnectionError)
{
    HttpResponse slow;
    slow.body = "late";
    // Far beyond the one-second time-out, so that a busy machine cannot blur the two.
    slow.delayMs = 10000;
    server.route("/slow", slow);
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(getURLSource(server.url("/slow"), nullptr, 0, 1), "Connection Error");
    EXPECT_LT(t.elapsed(), 7000);
    EXPECT_EQ(fetchURL(server.url("/slow"), nullptr, 1).outcome, FetchResult::Outcome::ConnectionError);

    EXPECT_EQ(getURLSource("http://127.0.0.1:1/x"), "Connection Error"); // refused
    EXPECT_EQ(getURLSource("ftp://127.0.0.1:1/x"), "Connection Error");  // only http and https
    EXPECT_EQ(getURLSource("file:///etc/hostname"), "Connection Error");
    EXPECT_FALSE(QFile::exists(tempPath()));
}

TEST_F(FetchTest, ManualProxyGetsAbsoluteRequestAndOneLineAuthorization)
{
    // user ":" password is longer than 57 bytes: its Base64 is longer than 76 characters.
    const QString user = "parent";
    const QString pass = "a-rather-long-proxy-password-that-goes-on-and-on-1234567890";
    setManualProxy(true, user, pass);
    HttpResponse ok;
    ok.body = "via proxy";
    server.route("/page", ok, "kids.example");

    QPlainTextEdit area;
    EXPECT_EQ(getURLSource("http://kids.example/page", &area), "via proxy");
    ASSERT_EQ(server.requests().size(), 1);
    const HttpRequest req = server.requests()[0];
    EXPECT_TRUE(req.viaProxy);
    EXPECT_EQ(req.target, "http://kids.example/page");
    const QByteArray b64 = (user + ":" + pass).toUtf8().toBase64();
    ASSERT_GT(b64.size(), 76);
    EXPECT_EQ(req.headers.value("proxy-authorization"), "Basic " + b64);

    const QString diag = area.toPlainText();
    EXPECT_TRUE(diag.contains("Proxy Server: 127.0.0.1\n"));
    EXPECT_TRUE(diag.contains(QStringLiteral("Proxy Port: %1\n").arg(server.port())));
    EXPECT_TRUE(diag.contains("Proxy Authorization: Basic"));
    EXPECT_FALSE(diag.contains(pass));
    EXPECT_FALSE(diag.contains(QString::fromLatin1(b64.left(20))));
    EXPECT_TRUE(diag.endsWith("\n\nvia proxy\n"));

    // Without authentication: no header, no authorization line.
    setManualProxy(false, user, pass);
    server.clearRequests();
    area.clear();
    EXPECT_EQ(getURLSource("http://kids.example/page", &area), "via proxy");
    EXPECT_FALSE(server.requests()[0].headers.contains("proxy-authorization"));
    EXPECT_FALSE(area.toPlainText().contains("Proxy Authorization"));
}

TEST_F(FetchTest, ProxyModesNoneAutomaticAndUnknown)
{
    HttpResponse ok;
    ok.body = "ok";
    server.route("/m", ok);
    qputenv("http_proxy", ("http://" + server.hostPort()).toUtf8());

    struct Case { const char* mode; bool viaProxy; };
    const Case cases[] = {
        {"0", false},  // no proxy: the environment's proxy is ignored as well
        {"1", true},   // automatic: the environment's proxy is used
        {"2", false},  // any other value: no proxy
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        modVaultmere::savePrefsData("iProxy", c.mode);
        server.clearRequests();
        QPlainTextEdit area;
        EXPECT_EQ(getURLSource(server.url("/m"), &area), "ok");
        ASSERT_EQ(server.requests().size(), 1);
        EXPECT_EQ(server.requests()[0].viaProxy, c.viaProxy);
        EXPECT_TRUE(area.toPlainText().startsWith("Proxy: None\n"));
    }
}

TEST_F(FetchTest, GetProxySettingsFollowsTheStoredMode)
{
    modVaultmere::savePrefsData("sProxyServer", "proxy.lan");
    modVaultmere::savePrefsData("iProxyPort", "3128");
    modVaultmere::savePrefsData("bProxyAuth", "true");
    modVaultmere::savePrefsData("sProxyUser", "dad");
    storeProxyPassword("secret");
    struct Case { const char* mode; bool useProxy; QString server; int port; };
    const Case cases[] = {
        {"0", false, "caller", 7},
        {"1", false, "caller", 7},
        {"3", true, "proxy.lan", 3128},
        {"9", true, "caller", 7},  // unknown mode: the caller's values stay
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        modVaultmere::savePrefsData("iProxy", c.mode);
        bool useProxy = true;
        QString srv = "caller";
        int port = 7;
        bool useAuth = false;
        QString user, pass;
        getProxySettings(useProxy, srv, port, useAuth, user, pass);
        EXPECT_EQ(useProxy, c.useProxy);
        EXPECT_EQ(srv, c.server);
        EXPECT_EQ(port, c.port);
        EXPECT_TRUE(useAuth);
        EXPECT_EQ(user, "dad");
        EXPECT_EQ(pass, "secret");
    }
}

TEST_F(FetchTest, ProxyAuthenticationRequiredShowsMessageAndConnectionWindow)
{
    setManualProxy(false);
    HttpResponse deny;
    deny.status = 407;
    deny.body = "<html>proxy says no</html>";
    server.fallback([deny](const HttpRequest&) { return deny; });

    EXPECT_EQ(getURLSource("http://kids.example/page"), modLanguages::getCaption("MSG_CONNECTION04"));
    ASSERT_EQ(seams.messages.size(), 1);
    EXPECT_EQ(seams.messages[0], modLanguages::getCaption("MSG_CONNECTION03"));
    EXPECT_TRUE(frmProxy::instance()->isVisible());
    EXPECT_FALSE(frmProxy::instance()->isModal());
    EXPECT_FALSE(QFile::exists(tempPath()));

    // The picture fetch answers the same way and gives no picture.
    EXPECT_TRUE(getPictureSource("http://kids.example/pic.png", nullptr, 0, 5).isNull());
    EXPECT_EQ(seams.messages.size(), 2);

    // Already open behind another window: it comes to the front again.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other, kEngineWaitMs));
    EXPECT_EQ(getURLSource("http://kids.example/page"), modLanguages::getCaption("MSG_CONNECTION04"));
    EXPECT_TRUE(QTest::qWaitForWindowActive(frmProxy::instance(), kEngineWaitMs));
    EXPECT_EQ(QApplication::activeWindow(), frmProxy::instance());
}

// Proxy settings that cannot be read never stand for "no proxy": a fetch then sends nothing and
// says why. A password that a start could not read is loaded by the next fetch.
TEST_F(FetchTest, AManualProxyWhoseSettingsCannotBeReadIsNeverGoneAround)
{
    proxyAskingFor("dad:Lantern-77");
    setManualProxy(true, "dad", "Lantern-77");
    const QString page = server.url("/page");
    // Each as the click of a window would run it.
    const auto fetchText = [&](QPlainTextEdit* area) {
        QString result;
        asOneEvent([&] { result = getURLSource(page, area); });
        return result;
    };

    {
        ChangingHold busy(modVaultmere::prefsPath);
        ASSERT_TRUE(busy.held());
        EXPECT_FALSE(loadProxyPassword());
    }
    EXPECT_EQ(fetchText(nullptr), "through the proxy");
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(server.requests()[0].viaProxy);

    for (bool passwordTaken : {true, false}) {
        SCOPED_TRACE(passwordTaken ? "store held during the fetch" : "also the password unread");
        ChangingHold busy(modVaultmere::prefsPath);
        ASSERT_TRUE(busy.held());
        if (!passwordTaken)
            EXPECT_FALSE(loadProxyPassword());
        server.clearRequests();
        seams.messages.clear();

        // The connection test says why, in place of "Proxy: None".
        QPlainTextEdit area;
        EXPECT_EQ(fetchText(&area), "Connection Error");
        const QString unread = modLanguages::getCaption("MSG_PROXYNOTREAD");
        EXPECT_EQ(area.toPlainText(), unread + "\n\n\nConnection Error\n");
        // Another fetch of the parent's says it in a box; the banner list's waits quietly.
        QImage picture;
        asOneEvent([&] { picture = getPictureSource(page, nullptr, 0, 5); });
        EXPECT_TRUE(picture.isNull());
        EXPECT_EQ(seams.messages, QStringList{unread});
        FetchResult quiet;
        asOneEvent([&] { quiet = fetchURL(page, nullptr, 30, false); });
        EXPECT_EQ(quiet.outcome, FetchResult::Outcome::ConnectionError);
        EXPECT_EQ(seams.messages.size(), 1);
        EXPECT_TRUE(server.requests().isEmpty());
    }
}

// The connection window, opened after a start that could not read the password, loads it.
TEST_F(FetchTest, TheConnectionWindowTakesAPasswordTheStartCouldNotRead)
{
    setManualProxy(true, "dad", "Lantern-77");
    {
        ChangingHold busy(modVaultmere::prefsPath);
        ASSERT_TRUE(busy.held());
        EXPECT_FALSE(loadProxyPassword());
    }
    frmProxy::instance()->show();
    EXPECT_EQ(frmProxy::instance()->txtPass->text(), "Lantern-77");
    EXPECT_TRUE(proxyPasswordTaken());
    EXPECT_TRUE(seams.messages.isEmpty()) << seams.messages.join('|').toStdString();
}

// A keyring that did not give the proxy password (locked and its prompt cancelled, or silent), or
// that is open and holds none, is no empty password: the fetches of one action send nothing, ask
// the keyring once and say why once, never the proxy's 407 text; the next action asks again and
// is served once it gives.
TEST_F(FetchTest, AKeyringThatDidNotGiveThePasswordSendsNothingAndSaysWhyOnceAnAction)
{
    proxyAskingFor("dad:Lantern-77");
    const QString page = server.url("/page");
    enum class Trouble { Locked, Silent, NoEntry };
    const struct {
        const char* name;
        Trouble trouble;
        const char* why;
    } cases[] = {
        {"locked, the prompt cancelled", Trouble::Locked, "MSG_KEYRINGNOTREAD"},
        {"no answer within the wait", Trouble::Silent, "MSG_KEYRINGNOTREAD"},
        {"open, without the entry", Trouble::NoEntry, "MSG_KEYRINGNOPASS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString why = modLanguages::getCaption(c.why);
        ASSERT_FALSE(why.isEmpty());
        ASSERT_FALSE(why.startsWith("MSG_"));
        FakeKeyring keyring;
        loadProxyPassword();
        setManualProxy(true, "dad", "Lantern-77");
        ASSERT_EQ(keyring.held(), "Lantern-77");
        keyring.answering = c.trouble != Trouble::Silent;
        keyring.locked = c.trouble == Trouble::Locked;
        if (c.trouble == Trouble::NoEntry)
            keyring.entries.clear();
        // As an earlier action took it.
        EXPECT_FALSE(loadProxyPassword());
        server.clearRequests();
        seams.messages.clear();

        const int readsBefore = keyring.reads;
        asOneEvent([&] {
            EXPECT_EQ(getURLSource(page), "Connection Error");
            EXPECT_TRUE(getPictureSource(page, nullptr, 0, 5).isNull());
            EXPECT_EQ(fetchURL(page).outcome, FetchResult::Outcome::ConnectionError);
        });
        EXPECT_EQ(keyring.reads - readsBefore, 1);
        EXPECT_EQ(seams.messages, QStringList{why}) << "the window, opened after the box, says nothing more";
        EXPECT_TRUE(server.requests().isEmpty());
        // A password the keyring holds none of is typed in the connection window: it opens.
        const bool windowWanted = c.trouble == Trouble::NoEntry;
        EXPECT_EQ(frmProxy::existing() && frmProxy::existing()->isVisible(), windowWanted)
            << "a connection window for a proxy that asked nothing";
        delete frmProxy::existing();

        // The connection test's area says it too.
        QPlainTextEdit area;
        asOneEvent([&] { EXPECT_EQ(getURLSource(page, &area), "Connection Error"); });
        EXPECT_EQ(area.toPlainText(), why + "\n\n\nConnection Error\n");
        EXPECT_EQ(keyring.reads - readsBefore, 2) << "a new action asks again";

        // Unlocked late, or the entry back: the next fetch is served.
        keyring.answering = true;
        keyring.locked = false;
        keyring.entries.insert(modTessaro::rbProgName + "/sProxyPass", "Lantern-77");
        QString result;
        asOneEvent([&] { result = getURLSource(page); });
        EXPECT_EQ(result, "through the proxy");
        ASSERT_EQ(server.requests().size(), 1);
        EXPECT_TRUE(server.requests()[0].viaProxy);
        EXPECT_EQ(seams.messages.size(), 1);
        storeProxyPassword("");
    }
}

// The parent answering the keyring's prompt after the fetch's whole time-out still gets the fetch
// that asked: its time begins once the password is read.
TEST_F(FetchTest, APromptOfTheKeyringAnsweredLateServesTheFetchThatAskedForIt)
{
    proxyAskingFor("dad:Lantern-77");
    const QString page = server.url("/page");
    FakeKeyring keyring;
    loadProxyPassword();
    setManualProxy(true, "dad", "Lantern-77");
    // Memory holds nothing, as at a start: the fetch asks the keyring.
    {
        HeldStore held(modVaultmere::prefsPath);
        ASSERT_TRUE(held.held());
        ASSERT_FALSE(loadProxyPassword());
    }
    constexpr int timeout = 3;
    keyring.beforeRead = [] {
        QElapsedTimer answering;
        answering.start();
        while (answering.elapsed() <= timeout * 1000 + 200)
            QThread::msleep(20);
    };
    server.clearRequests();
    QString text;
    asOneEvent([&] { text = getURLSource(page, nullptr, 0, timeout); });
    EXPECT_EQ(text, "through the proxy");
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(server.requests()[0].viaProxy);
    EXPECT_TRUE(seams.messages.isEmpty());
    storeProxyPassword("");
}

TEST_F(FetchTest, HttpsThroughProxySendsAuthorizationOnlyInTheTunnelRequest)
{
    setManualProxy(true, "u", "p");
    HttpResponse deny;
    deny.status = 407;
    server.fallback([deny](const HttpRequest&) { return deny; });

    const FetchResult r = fetchURL("https://kids.example/secure");
    EXPECT_EQ(r.outcome, FetchResult::Outcome::AuthenticationRequired);
    ASSERT_FALSE(server.requests().isEmpty());
    const HttpRequest connect = server.requests()[0];
    EXPECT_EQ(connect.method, "CONNECT");
    EXPECT_EQ(connect.headers.value("proxy-authorization"), "Basic " + QByteArray("u:p").toBase64());
    EXPECT_EQ(seams.messages.size(), 1);
}

TEST_F(FetchTest, TempFileIsNeverFollowedThroughALinkAndAlwaysRemoved)
{
    HttpResponse ok;
    ok.body = "fresh";
    server.route("/page", ok);

    // A link planted where "temp.txt" goes: its target is left alone.
    const QString victim = dataHome() + "/victim.txt";
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    QDir().mkpath(dataFolder());
    ASSERT_TRUE(QFile::link(victim, tempPath()));
    EXPECT_EQ(getURLSource(server.url("/page")), "fresh");
    QFile f(victim);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "keep me");
    EXPECT_FALSE(QFileInfo(tempPath()).exists());
    EXPECT_FALSE(QFileInfo(tempPath()).isSymLink());

    // A leftover from an interrupted run is replaced and removed.
    writeDataFile("temp.txt", "stale stale stale stale");
    EXPECT_EQ(getURLSource(server.url("/page")), "fresh");
    EXPECT_FALSE(QFile::exists(tempPath()));

    // A "temp.txt" that cannot be replaced: no page, empty text, nothing requested.
    QDir().mkpath(tempPath());
    server.clearRequests();
    EXPECT_EQ(getURLSource(server.url("/page")), "");
    EXPECT_EQ(fetchURL(server.url("/page")).outcome, FetchResult::Outcome::FileError);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(FetchTest, PictureFetchGivesAPictureOnlyForASuccessfulAnswer)
{
    HttpResponse png;
    png.contentType = "image/png";
    png.body = pngBytes(7, 5);
    server.route("/pic.png", png);
    HttpResponse errorPng = png;
    errorPng.status = 404;
    server.route("/gone.png", errorPng);
    HttpResponse notPicture;
    notPicture.body = "<html>no</html>";
    server.route("/page.png", notPicture);
    server.route("/moved.png", redirectTo(server.url("/pic.png").toUtf8()));

    const QImage pic = getPictureSource(server.url("/pic.png"), nullptr, 0, 5);
    EXPECT_EQ(pic.size(), QSize(7, 5));
    EXPECT_EQ(getPictureSource(server.url("/moved.png"), nullptr, 0, 5).size(), QSize(7, 5));
    EXPECT_TRUE(getPictureSource(server.url("/gone.png"), nullptr, 0, 5).isNull());
    EXPECT_TRUE(getPictureSource(server.url("/page.png"), nullptr, 0, 5).isNull());
    EXPECT_FALSE(QFile::exists(tempPath()));

    // Diagnostics of a followed redirect: the nested call's result, then an empty text.
    QPlainTextEdit area;
    getPictureSource(server.url("/moved.png"), &area, 0, 5);
    EXPECT_TRUE(area.toPlainText().endsWith("\n\n\n"));
}

TEST_F(FetchTest, AnswersOverTheByteCapAreConnectionErrors)
{
    using Framing = HttpResponse::Framing;
    const qint64 huge = qint64(1) << 30;
    struct Case { const char* name; Framing framing; qint64 bytes; bool fits; };
    const Case cases[] = {
        {"exactly the cap", Framing::Length, kMaxTextBytes, true},
        {"one byte over", Framing::Length, kMaxTextBytes + 1, false},
        {"1 GiB with its length", Framing::Length, huge, false},
        {"1 GiB in chunks", Framing::Chunked, huge, false},
        {"1 GiB until the connection closes", Framing::Close, huge, false},
        {"over the cap in chunks", Framing::Chunked, kMaxTextBytes + 1, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpResponse r;
        r.fillBytes = c.bytes;
        r.framing = c.framing;
        const QByteArray path = "/big/" + QByteArray::number(++n);
        server.route(path, r);
        const qint64 sentBefore = server.bodyBytesSent();
        const FetchResult got = fetchURL(server.url(QString::fromLatin1(path)));
        if (c.fits) {
            EXPECT_TRUE(got.isSuccess());
            EXPECT_EQ(got.body.size(), c.bytes);
        } else {
            EXPECT_EQ(got.outcome, FetchResult::Outcome::ConnectionError);
            EXPECT_TRUE(got.body.isEmpty());
            // The transfer was stopped, not read to its end.
            EXPECT_LT(server.bodyBytesSent() - sentBefore, qint64(64) << 20);
        }
        EXPECT_FALSE(QFile::exists(tempPath()));
    }
    EXPECT_EQ(getURLSource(server.url("/big/2")), "Connection Error");
}

TEST_F(FetchTest, PicturesHaveTheirOwnLargerCap)
{
    // A small picture followed by filler that picture readers skip.
    HttpResponse between;
    between.contentType = "image/png";
    between.body = pngBytes(6, 4);
    between.fillBytes = kMaxTextBytes + 1024;
    server.route("/between.png", between);
    HttpResponse over = between;
    over.fillBytes = kMaxPictureBytes;
    over.framing = HttpResponse::Framing::Chunked;
    server.route("/over.png", over);

    EXPECT_EQ(getPictureSource(server.url("/between.png"), nullptr, 0, 5).size(), QSize(6, 4));
    EXPECT_EQ(getURLSource(server.url("/between.png")), "Connection Error");
    QPlainTextEdit area;
    EXPECT_TRUE(getPictureSource(server.url("/over.png"), &area, 0, 5).isNull());
    EXPECT_TRUE(area.toPlainText().endsWith("\n\nConnection Error\n"));
    EXPECT_FALSE(QFile::exists(tempPath()));
}

TEST_F(FetchTest, ARedirectChainSharesOneTimeBudget)
{
    // Every hop is well within the time-out; the ten together are not.
    server.fallback([this](const HttpRequest& req) {
        const int n = req.path.mid(QByteArray("/slow/").size()).toInt();
        HttpResponse r = n > 0 ? redirectTo(server.url(QStringLiteral("/slow/%1").arg(n - 1)).toUtf8()) : HttpResponse{};
        if (n == 0)
            r.body = "arrived";
        r.delayMs = 600;
        return r;
    });
    struct Case { const char* name; std::function<bool()> failed; };
    const Case cases[] = {
        {"text", [&] { return getURLSource(server.url("/slow/10"), nullptr, 0, 2) == "Connection Error"; }},
        {"picture", [&] { return getPictureSource(server.url("/slow/10"), nullptr, 0, 2).isNull(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        QElapsedTimer t;
        t.start();
        EXPECT_TRUE(c.failed());
        EXPECT_LT(t.elapsed(), 4000);
        EXPECT_LE(server.requests().size(), 5);
        EXPECT_FALSE(QFile::exists(tempPath()));
    }
    // A short chain within the budget still arrives.
    EXPECT_EQ(getURLSource(server.url("/slow/1"), nullptr, 0, 5), "arrived");
}

TEST_F(FetchTest, ProxyAuthorizationGoesToAnHttpProxyOrNowhere)
{
    HttpResponse ok;
    ok.body = "answered";
    server.fallback([ok](const HttpRequest&) { return ok; });
    const QByteArray auth = "Basic " + QByteArray("dad:secret").toBase64();
    const QString port = QString::number(server.port());

    struct Case { QString host; QString port; bool sent; };
    const Case cases[] = {
        {"", port, false},                         // no host: would go straight to the server
        {"   ", port, false},
        {"socks5://127.0.0.1", port, false},       // the server would see the header
        {"socks4a://127.0.0.1", port, false},
        {"https://127.0.0.1", port, false},
        {"http://", port, false},
        {"127.0.0.1", "0", false},                 // would quietly become port 1080
        {"127.0.0.1", "65536", false},
        {"127.0.0.1", "-80", false},
        {"127.0.0.1", "99999999999", false},
        {"127.0.0.1", port, true},
        {"HTTP://127.0.0.1", port, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.host + " port " + c.port).toStdString());
        setManualProxy(true, "dad", "secret");
        modVaultmere::savePrefsData("sProxyServer", c.host);
        modVaultmere::savePrefsData("iProxyPort", c.port);
        server.clearRequests();
        const QString got = getURLSource(server.url("/page"));
        if (!c.sent) {
            EXPECT_EQ(got, "Connection Error");
            EXPECT_TRUE(server.requests().isEmpty());
        } else {
            EXPECT_EQ(got, "answered");
            ASSERT_EQ(server.requests().size(), 1);
            EXPECT_TRUE(server.requests()[0].viaProxy);
            EXPECT_EQ(server.requests()[0].headers.value("proxy-authorization"), auth);
        }
        EXPECT_FALSE(QFile::exists(tempPath()));
    }

    // Without a manual proxy the header is never made, whatever is stored.
    for (const char* mode : {"0", "1"}) {
        SCOPED_TRACE(mode);
        modVaultmere::savePrefsData("iProxy", mode);
        server.clearRequests();
        EXPECT_EQ(getURLSource(server.url("/page")), "answered");
        ASSERT_EQ(server.requests().size(), 1);
        EXPECT_FALSE(server.requests()[0].headers.contains("proxy-authorization"));
    }
}

// A damaged mark of where the password is kept is mended by typing the password: the fetches of
// one action send nothing and say so once, the connection window opens for it, and says it too
// when the parent opens it later.
TEST_F(FetchTest, ADamagedMarkIsToldOnceAnActionWithTheConnectionWindowToTypeThePassword)
{
    proxyAskingFor("dad:Lantern-77");
    const QString page = server.url("/page");
    FakeKeyring keyring;
    loadProxyPassword();
    setManualProxy(true, "dad", "Lantern-77");
    ASSERT_TRUE(modVaultmere::savePrefsData("bProxyPassKeyring", "#ff8800"));
    ASSERT_FALSE(loadProxyPassword());
    endKeyringAction();
    server.clearRequests();
    seams.messages.clear();

    asOneEvent([&] {
        EXPECT_EQ(getURLSource(page), "Connection Error");
        EXPECT_TRUE(getPictureSource(page, nullptr, 0, 5).isNull());
    });
    EXPECT_EQ(seams.messages, QStringList{modLanguages::getCaption("MSG_PROXYPASSMARK")});
    EXPECT_TRUE(server.requests().isEmpty());
    ASSERT_TRUE(frmProxy::existing() && frmProxy::existing()->isVisible());
    delete frmProxy::existing();

    seams.messages.clear();
    asOneEvent([&] { frmProxy::instance()->show(); });
    EXPECT_EQ(seams.messages, QStringList{modLanguages::getCaption("MSG_PROXYPASSMARKHERE")});
    delete frmProxy::existing();

    ASSERT_TRUE(storeProxyPassword("Lantern-77"));
    QString result;
    asOneEvent([&] { result = getURLSource(page); });
    EXPECT_EQ(result, "through the proxy");
    storeProxyPassword("");
}

// Another copy stored a new password while this one held the old in memory: the proxy's refusal
// makes the next need read the stored one, so the fetch after the parent's answer is served.
TEST_F(FetchTest, APasswordTheProxyRefusedIsReadAgainFromWhereItIsStored)
{
    const QString page = server.url("/page");
    FakeKeyring keyring;
    loadProxyPassword();
    setManualProxy(true, "dad", "Old-1");
    ASSERT_EQ(getProxyPassword(), "Old-1");
    // The other copy's store: the keyring holds the new one, the mark stays.
    keyring.entries.insert(modTessaro::rbProgName + "/sProxyPass", "Lantern-77");
    proxyAskingFor("dad:Lantern-77");
    server.clearRequests();

    QString result;
    asOneEvent([&] { result = getURLSource(page); });
    EXPECT_EQ(result, modLanguages::getCaption("MSG_CONNECTION04"));
    delete frmProxy::existing();
    asOneEvent([&] { result = getURLSource(page); });
    EXPECT_EQ(result, "through the proxy");
    ASSERT_EQ(server.requests().size(), 2);
    storeProxyPassword("");
}
