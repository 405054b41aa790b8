// The generated pages in a real viewer: the addresses Chromium reports for them are recognised
// as the program's own pages, and site names holding markup show as plain text.
#include "../engine_Fixture.h"

#include "platform/HTMLViewer.h"
#include "kidwin_WebFixture.h"

#include <QCoreApplication>
#include <QNetworkProxy>
#include <QWebEngineSettings>

using namespace modKidBrowser;

namespace {

QString runJs(platform::HTMLViewer& v, const QString& script)
{
    QString result = QStringLiteral("<pending>");
    v.page()->runJavaScript(script, [&](const QVariant& r) { result = r.toString(); });
    kidwinWaitFor([&] { return result != QLatin1String("<pending>"); });
    return result;
}

// One proxy server per test process, shared with the other viewer tests of this executable.
LocalHttpServer& server()
{
    return kidwinServer();
}

} // namespace

class EngineWebTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // A data folder whose path needs percent-encoding in a file address.
        qputenv("XDG_DATA_HOME", (dataHome() + QStringLiteral("/with space ü")).toUtf8());
        modVaultmere::setPrefsPath();
        modVaultmere::createDatabase();
    }
};

TEST_F(EngineWebTest, HomePageLoadsAsAGeneratedPageAndShowsNamesAsText)
{
    server().route("/", [](const HttpRequest&) {
        HttpResponse r;
        r.body = "<html><head><title>Site</title></head><body>site</body></html>";
        return r;
    }, "www.cartoons.test");
    modDefaults::strDefaultWebsites = modDefaults::defaultWebsites();
    LoadPages();
    ASSERT_EQ(aClsWebsites.size(), 13u);
    aClsWebsites[0]->URL = QStringLiteral("http://www.cartoons.test");   // a host only the proxy knows
    aClsWebsites[1]->Name = QStringLiteral("<b>Bold</b> & <script>document.title='owned'</script>");
    aClsWebsites[2]->Name = QStringLiteral("Spiele f\u00fcr Kinder");

    platform::HTMLViewer viewer;
    viewer.resize(1280, 800);
    // The home page is a local file whose links lead to web sites: Chromium follows them only
    // with this switch on (the viewers of the program need it as well).
    viewer.settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    viewer.show();
    QStringList judged;
    QStringList refused;
    viewer.setCancelLoadHandler([&](const QString& url, bool) {
        judged << url;
        const bool ok = isGeneratedPage(url) || isWebsiteAccepted(url);
        if (!ok)
            refused << url;
        return !ok;
    });
    QStringList completed;
    QObject::connect(&viewer, &platform::HTMLViewer::DocumentComplete, [&](const QString& u) { completed << u; });

    MakeHomePage(&viewer);
    EXPECT_TRUE(modGlobals::bLoadingHomePage);
    ASSERT_TRUE(kidwinWaitFor([&] { return !completed.isEmpty(); }));
    ASSERT_FALSE(judged.isEmpty());
    EXPECT_TRUE(isHomePage(judged.first())) << judged.first().toStdString();
    EXPECT_TRUE(refused.isEmpty());
    EXPECT_TRUE(judged.first().contains(QStringLiteral("with%20space"))) << judged.first().toStdString();

    EXPECT_EQ(runJs(viewer, QStringLiteral("document.title")), QStringLiteral("Wimblo Homepage"));
    EXPECT_EQ(runJs(viewer, QStringLiteral("getComputedStyle(document.body).backgroundColor")), QStringLiteral("rgb(0, 0, 0)"));
    EXPECT_EQ(runJs(viewer, QStringLiteral("String(document.getElementById('bg').naturalWidth)")), QStringLiteral("64"));
    EXPECT_EQ(runJs(viewer, QStringLiteral("String(document.querySelectorAll('b, script').length)")), QStringLiteral("0"));
    EXPECT_TRUE(runJs(viewer, QStringLiteral("document.body.innerText")).contains(QStringLiteral("<b>Bold</b> & <script>")));
    EXPECT_TRUE(runJs(viewer, QStringLiteral("document.body.innerText")).contains(QStringLiteral("Spiele f\u00fcr Kinder")))
        << runJs(viewer, QStringLiteral("document.body.innerText")).toStdString();
    EXPECT_EQ(runJs(viewer, QStringLiteral("String(document.querySelectorAll('td a[href] img').length)")), QStringLiteral("13"));
    EXPECT_EQ(runJs(viewer, QStringLiteral("String(Array.from(document.images).filter(i => i.id != 'bg' && i.naturalWidth > 0).length)")),
              QStringLiteral("13"));

    if (qEnvironmentVariableIsSet("WIMBLO_SHOT"))
        viewer.grab().save(qEnvironmentVariable("WIMBLO_SHOT"));

    // A click on a site's picture is judged like any other load and admitted by the site rules.
    completed.clear();
    runJs(viewer, QStringLiteral("document.querySelectorAll('td a[href]')[0].click(); 'ok'"));
    ASSERT_TRUE(kidwinWaitFor([&] { return !completed.isEmpty(); }));
    EXPECT_EQ(judged.last(), QStringLiteral("http://www.cartoons.test/"));
    EXPECT_TRUE(refused.isEmpty());
    EXPECT_FALSE(server().requestsFor("www.cartoons.test").isEmpty());
}

TEST_F(EngineWebTest, TimeoutPageLoadsAsAGeneratedPage)
{
    setPref(QStringLiteral("Defaultbgtype"), QStringLiteral("1"));
    setPref(QStringLiteral("Defaultr"), QStringLiteral("10"));
    setPref(QStringLiteral("Defaultg"), QStringLiteral("20"));
    setPref(QStringLiteral("Defaultb"), QStringLiteral("30"));
    platform::HTMLViewer viewer;
    viewer.resize(800, 600);
    viewer.show();
    QStringList judged;
    viewer.setCancelLoadHandler([&](const QString& url, bool) {
        judged << url;
        return !isTimeoutPage(url);
    });
    QStringList completed;
    QObject::connect(&viewer, &platform::HTMLViewer::DocumentComplete, [&](const QString& u) { completed << u; });
    MakeTimeoutPage(&viewer);
    ASSERT_TRUE(kidwinWaitFor([&] { return !completed.isEmpty(); }));
    ASSERT_FALSE(judged.isEmpty());
    EXPECT_TRUE(isTimeoutPage(judged.first())) << judged.first().toStdString();
    EXPECT_FALSE(isHomePage(judged.first()));
    EXPECT_EQ(runJs(viewer, QStringLiteral("document.querySelector('h1').innerText")), QStringLiteral("Time's Up!"));
    // The background shows the chosen colour.
    EXPECT_EQ(runJs(viewer, QStringLiteral("getComputedStyle(document.body).backgroundColor")),
              QStringLiteral("rgb(10, 20, 30)"));
    if (qEnvironmentVariableIsSet("WIMBLO_SHOT"))
        viewer.grab().save(qEnvironmentVariable("WIMBLO_SHOT") + QStringLiteral(".timeout.png"));
}
