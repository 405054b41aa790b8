// Worthiness, the ad-server list and test, and the refusal beep.
#include "engine_Fixture.h"

#include "support/SeamRecorder.h"

#include "kidmode/modKidBrowser_p.h"
#include "foundation/modUsefulFunctions.h"

using namespace modKidBrowser;

// Adds nothing to EngineTest; HostsFileLines and MissingAdListAddsNothing rely on each test
// beginning with an empty ad-server list, since a load only appends.
class JudgesTest : public EngineTest {};

TEST_F(JudgesTest, Worthiness)
{
    struct Case { const char* url; const char* domain; bool worthy; };
    // Rows expect an http or https scheme in any letter case, an ending judged on the last path
    // segment alone, the ad marker refused in the path or the query, and a first host label of
    // ads, analytics or advertisements refused.
    const Case cases[] = {
        {"www.example.com/a.html", "", false},                 // no scheme
        {"ftp://www.example.com/a.html", "", false},
        {"file:///tmp/a.html", "", false},
        {"about:blank", "", false},
        {"HTTPS://www.example.com/a.html", "", true},
        {"http://example.com", "", true},
        {"http://www.example.com", "", true},
        {"http://localhost:8766/", "", true},
        {"http://127.0.0.1:8766/games", "", true},
        {"http://www.example.com/kids/", "", true},
        {"http://www.example.com/INDEX.PHP", "", true},
        {"http://www.example.com/default.aspx", "", true},
        {"http://www.example.com/games", "", true},            // pages without an ending
        {"http://www.example.com/games/rocket", "", true},
        {"http://www.example.com/shows/name?season=2.jpg", "", true},   // the query does not count
        {"http://www.example.com/shows/name#top.png", "", true},        // nor the fragment
        {"http://www.example.com/v1.2/play", "", true},        // a "." before the last segment
        {"http://www.example.com/watch?v=abc", "", true},
        {"http://www.example.com/page.php?x=1.5", "", true},
        {"http://cdn.example.com/pic.PNG", "", false},         // what is plainly no page
        {"http://www.example.com/a/photo.jpeg?w=200", "", false},
        {"http://www.example.com/app.js", "", false},
        {"http://www.example.com/style.css#x", "", false},
        {"http://www.example.com/font.woff2", "", false},
        {"http://www.example.com/song.mp3", "", false},
        {"http://www.example.com/clip.webm", "", false},
        {"http://www.example.com/all.zip", "", false},
        {"http://www.example.com/book.pdf", "", false},
        {"http://www.example.com/pyv_watch_request_ad", "", false},
        {"http://www.example.com/x?pyv_watch_request_ad=1", "", false},
        {"http://ads.example.com/a.html", "", false},
        {"http://Analytics.example.com/games", "", false},
        {"http://advertisements.example.com/a.html", "", false},
        {"http://abcdefghijk.example.com/a.html", "", true},   // a long first label alone is no ad
        {"http://example.com/a.html", "", true},               // two labels: "www"
        {"http://www.example.com/a.html", "EXAMPLE.com", true},
        {"http://www.example.com/a.html", "other.com", false},
        {"", "", false},
    };
    // The streamed address and domain name the failing row, since the loop reports no index of its
    // own.
    for (const Case& c : cases)
        EXPECT_EQ(isURLHistoryWorthy(QLatin1String(c.url), QLatin1String(c.domain)), c.worthy)
            << c.url << " / " << c.domain;
}

TEST_F(JudgesTest, HostsFileLines)
{
    writeResource(QStringLiteral("adservers.txt.txt"),
                  "# ad hosts\n"
                  "127.0.0.1 ads.example.net\n"
                  "127.0.0.1\tdoubleclick.test\r\n"
                  "x\n"
                  "\n"
                  "127.0.0.1\n"
                  "127.0.0.1 localhostish\n"
                  "tracker.example.org\n"
                  "   # indented comment\n"
                  "0.0.0.0 other.example\n");
    loadAdServers();
    EXPECT_EQ(aAdServers, QStringList({"ads.example.net", "doubleclick.test", "localhostish", "tracker.example.org",
                                       "# indented comment", "0.0.0.0 other.example"}));
    // Filled once per run: a second call appends again, never clears.
    loadAdServers();
    // Six entries loaded twice give 6 × 2 = 12, so every host is now listed twice.
    EXPECT_EQ(aAdServers.size(), 12);
}

TEST_F(JudgesTest, AdServerMatchesWholeDomainsOnly)
{
    // Nothing is loaded yet, so even a host that the file below lists is no ad server.
    EXPECT_FALSE(isURLAdServer(QStringLiteral("http://doubleclick.test/")));   // empty list
    writeResource(QStringLiteral("adservers.txt.txt"),
                  "127.0.0.1 doubleclick.test\n127.0.0.1 ads.example.net\n127.0.0.1 Localhostish\n");
    loadAdServers();
    struct Case { const char* url; bool ad; };
    // How far a listed host reaches depends on its label count: a two-label host matches itself or
    // one label more, a three-label host matches with one label in front but not alone, and a
    // one-label host matches itself; letter case never matters.
    const Case cases[] = {
        {"http://doubleclick.test/x.js", true},
        {"https://AD.DoubleClick.TEST/pixel?x=1", true},   // two labels: one more label in front
        {"http://a.b.doubleclick.test/", false},
        {"http://ads.example.net/", false},                 // three labels: not that host itself
        {"http://x.ads.example.net/banner.gif", true},
        {"http://localhostish/", true},
        {"http://www.example.net/", false},
        {"about:blank", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isURLAdServer(QLatin1String(c.url)), c.ad) << c.url;

    // The index follows entries appended to the list, and a rebuilt list.
    aAdServers.append(QStringLiteral("late.test"));
    // No rebuild call comes first: an entry appended straight to aAdServers is already found, here
    // with one label in front of it.
    EXPECT_TRUE(isURLAdServer(QStringLiteral("http://www.late.test/")));
    aAdServers = QStringList{QStringLiteral("only.test")};
    // The list was replaced by assignment, so the index is rebuilt explicitly before checking that
    // the old hosts are gone.
    rebuildAdServerIndex();
    EXPECT_FALSE(isURLAdServer(QStringLiteral("http://doubleclick.test/")));
    EXPECT_TRUE(isURLAdServer(QStringLiteral("http://only.test/")));
    // Clearing needs no rebuild either: the emptied list already stops matching.
    aAdServers.clear();
    EXPECT_FALSE(isURLAdServer(QStringLiteral("http://only.test/")));
}

TEST_F(JudgesTest, MissingAdListAddsNothing)
{
    // No resource file is written here, so loading finds nothing and must leave the list empty.
    loadAdServers();
    EXPECT_TRUE(aAdServers.isEmpty());
    EXPECT_FALSE(isURLAdServer(QStringLiteral("http://doubleclick.test/")));
}

TEST_F(JudgesTest, RefusalBeepFollowsTheSoundSwitch)
{
    // rec counts the beeps RejectPage emits, so each step below checks whether the count moved.
    SeamRecorder rec;
    RejectPage();   // no stored value: "True"
    EXPECT_EQ(rec.beeps, 1);
    // False silences the refusal, so the count stays at 1.
    setPref(QStringLiteral("chkSound"), QStringLiteral("False"));
    RejectPage();
    EXPECT_EQ(rec.beeps, 1);
    // Letter case does not matter for True, so the count moves to 2.
    setPref(QStringLiteral("chkSound"), QStringLiteral("TRUE"));
    RejectPage();
    EXPECT_EQ(rec.beeps, 2);
    // 1 is not read as true: only True, in any letter case, beeps, so the count stays at 2.
    setPref(QStringLiteral("chkSound"), QStringLiteral("1"));
    RejectPage();
    EXPECT_EQ(rec.beeps, 2);
}

TEST_F(JudgesTest, FastDomainAgreesWithURLParts)
{
    // Besides plain addresses, the list holds doubled schemes, empty labels, ports, uppercase, a
    // missing scheme, a missing host and the empty string, each of which must give the same text
    // from both implementations.
    const char* urls[] = {
        "http://www.example.com/a/b.html?x=1", "http://www.example.com", "http://www.example.com/",
        "https://example.com:8080/path/", "http://shop.example.com/a/b.html", "http://a.b.example.com/index.php#top",
        "http://example.com?x=1", "www.example.com/a/b.html", "HTTP://WWW.Example.COM/Page.HTML",
        "http://localhost/test", "file:///tmp/page.html", "about:blank", "", "http://example.com://b/c",
        "://abc", "://a.b.c/d", "http://a.b.c.d.e/", "http://.../", "http://x..y/", "ftp://h.example.org://x.y.z/",
        "a.b", "a.b.c", "/x/y.z", "http:foo/bar.html", "http:x://y.z/w", "https:/a.b.c/", "http://ads.example.net", "http://cdn.n1-2.adnet3.test/banner.js?slot=3",
    };
    for (const char* u : urls) {
        const QString url = QLatin1String(u);
        EXPECT_EQ(modKidBrowser::domainOf(url).toString(), modUsefulFunctions::getURLDomain(url)) << u;
        // Addresses with no colon, or one at index 0 such as ://abc, compare only their domains,
        // because indexOf returns -1 or 0 for them.
        if (url.indexOf(QLatin1Char(':')) > 0)   // a scheme before the first ":"
            EXPECT_EQ(modKidBrowser::baseOf(url).toString(), modUsefulFunctions::getURLBase(url)) << u;
    }
}
