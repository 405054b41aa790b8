// The site rules (isWebsiteAccepted) and the pop-up rule.
#include "engine_Fixture.h"

#include "foundation/modUsefulFunctions.h"

#include <QRandomGenerator>
#include <QUrl>

using namespace modKidBrowser;

namespace {

// These are bit flags naming the switches that ruled turns off. They combine with |, so Pre | Dom
// is 24 and turns off both parent directories and sub-domains.
enum Off { None = 0, Page = 1, Sub = 2, Par = 4, Pre = 8, Dom = 16 };

// Every switch starts on, and each flag set in off turns one switch off. For example, off = Par |
// Page (5) leaves AllowParallel and AllowPageChange false and the other three true. Name and
// AllowPopups keep clsWebsite's values.
std::shared_ptr<clsWebsite> ruled(const QString& url, int off)
{
    auto s = std::make_shared<clsWebsite>();
    s->URL = url;
    s->AllowPageChange = !(off & Page);
    s->AllowSubDirs = !(off & Sub);
    s->AllowParallel = !(off & Par);
    s->AllowPreDirs = !(off & Pre);
    s->AllowSubDomains = !(off & Dom);
    return s;
}

struct RuleCase {
    const char* site;
    int off;
    const char* visit;
    bool admitted;
    const char* reason;   // English reason left in sCancelReason; nullptr: the old text stays
};

// This is put into sCancelReason before each judgement, so a check can tell a reason the engine
// left alone from one it wrote.
const QString kOld = QStringLiteral("<earlier reason>");

} // namespace

class RulesTest : public EngineTest {};

TEST_F(RulesTest, WorkedExamples)
{
    const char* g = "http://www.example.com/kids/games/";
    const RuleCase cases[] = {
        {g, Page, "http://WWW.example.com/kids/games/", true, nullptr},
        {g, Page, "http://www.example.com/kids/games/a.html", false, "Page Change"},
        {g, Sub, "http://www.example.com/kids/games/a.html", true, nullptr},
        {g, Sub, "http://www.example.com/kids/games/x/a.html", false, "Sub Directory"},
        {g, Pre, "http://www.example.com/kids/a.html", false, "Parent Directory"},
        {g, Pre, "http://shop.example.com/a.html", true, nullptr},
        {g, Pre | Dom, "http://shop.example.com/a.html", false, "Sub Domain"},
        {g, Dom, "https://www.example.com/kids/games/", false, "Sub Domain"},
        {g, Par, "http://www.example.com/kids/music/", true, nullptr},
        {g, Par, "http://www.example.com/kids/games/a.html", false, "Parallel Directory"},
        {"http://www.example.com/games", Par, "http://www.example.com/music", false, "Parallel Directory"},
        // An earlier refusal of the same site keeps its own reason; a later one replaces it.
        {"http://www.example.com/games", Par | Page, "http://www.example.com/music", false, "Page Change"},
        {"http://www.example.com/a/games", Par | Dom, "http://shop.example.com/a/music", false, "Sub Domain"},
        {"http://www.example.com/", None, "http://a.b.example.com/", false, "Not in Allowed List"},
        {"http://www.example.com/", None, "ftp://www.example.com/", false, "Not in Allowed List"},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(std::string(c.site) + " visit " + c.visit);
        // The list is replaced for every row, so no site from an earlier row can admit or refuse
        // the visit.
        aClsWebsites = {ruled(QLatin1String(c.site), c.off)};
        sCancelReason = kOld;
        EXPECT_EQ(isWebsiteAccepted(QLatin1String(c.visit)), c.admitted);
        EXPECT_EQ(sCancelReason, c.reason ? QLatin1String(c.reason) : kOld);
    }

    // Two sites of one domain: the second admits, the first one's reason stays.
    aClsWebsites = {ruled(QLatin1String(g), Sub), ruled(QStringLiteral("http://www.example.com/kids/"), None)};
    // The first site refuses the deeper address and writes its reason. The second site, with every
    // switch on, then admits it, but the first site's reason is not cleared.
    sCancelReason = kOld;
    EXPECT_TRUE(isWebsiteAccepted(QStringLiteral("http://www.example.com/kids/games/x/a.html")));
    EXPECT_EQ(sCancelReason, QStringLiteral("Sub Directory"));
}

TEST_F(RulesTest, JudgingNeverRewritesStoredAddresses)
{
    // The stored address mixes letter case and sits between null slots. Judging must skip the
    // empty slots and leave the stored text exactly as it was.
    auto s = ruled(QStringLiteral("http://www.Example.com/Kids/Games.HTML"), None);
    aClsWebsites = {nullptr, s, nullptr};
    EXPECT_TRUE(isWebsiteAccepted(QStringLiteral("http://www.example.com/kids/x.html")));
    EXPECT_TRUE(isWebsitePopupAllowed(QStringLiteral("http://www.example.com/a.html")));
    EXPECT_EQ(s->URL, QStringLiteral("http://www.Example.com/Kids/Games.HTML"));
    // Step 7: an address differing only in letter case is admitted even with every switch off.
    s->AllowPageChange = s->AllowPreDirs = s->AllowParallel = s->AllowSubDirs = s->AllowSubDomains = false;
    EXPECT_TRUE(isWebsiteAccepted(QStringLiteral("HTTP://WWW.EXAMPLE.COM/KIDS/GAMES.html")));
    EXPECT_FALSE(isWebsiteAccepted(QStringLiteral("http://www.example.com/kids/other.html")));
}

TEST_F(RulesTest, ChangedAddressIsJudgedByItsNewParts)
{
    // After URL is reassigned, the old domain must be refused and the new one admitted, so nothing
    // worked out from the earlier text may be reused.
    auto s = ruled(QStringLiteral("http://www.alpha.com/"), Dom);
    aClsWebsites = {s};
    EXPECT_TRUE(isWebsiteAccepted(QStringLiteral("http://www.alpha.com/a.html")));
    s->URL = QStringLiteral("http://www.beta.com/");
    EXPECT_FALSE(isWebsiteAccepted(QStringLiteral("http://www.alpha.com/a.html")));
    EXPECT_TRUE(isWebsiteAccepted(QStringLiteral("http://www.beta.com/a.html")));
    // An edit in place (the record is the only owner of its text) is seen as well.
    s->URL.replace(QStringLiteral("beta"), QStringLiteral("gamma"));
    EXPECT_FALSE(isWebsiteAccepted(QStringLiteral("http://www.beta.com/a.html")));
    EXPECT_TRUE(isWebsiteAccepted(QStringLiteral("http://www.gamma.com/a.html")));
    s->URL[11] = QLatin1Char('G');   // same length, same data if nobody shared it
    EXPECT_TRUE(isWebsiteAccepted(QStringLiteral("http://www.gamma.com/b.html")));
    s->URL[11] = QLatin1Char('x');
    EXPECT_FALSE(isWebsiteAccepted(QStringLiteral("http://www.gamma.com/b.html")));
}

TEST_F(RulesTest, GeneratedPagesAreAdmittedByTheirFileAddressOnly)
{
    aClsWebsites = {ruled(QStringLiteral("http://www.example.com/"), None)};
    const QString home = QUrl::fromLocalFile(homePagePath()).toString();
    const QString timeout = QUrl::fromLocalFile(timeoutPagePath()).toString();
    EXPECT_TRUE(isGeneratedPage(home));
    EXPECT_TRUE(isHomePage(home));
    EXPECT_TRUE(isTimeoutPage(timeout));
    EXPECT_TRUE(isWebsiteAccepted(home));
    EXPECT_TRUE(isWebsiteAccepted(timeout));

    // A pending generated-page flag admits nothing else and is cleared by the next judgement.
    modGlobals::bLoadingHomePage = true;
    EXPECT_TRUE(isWebsiteAccepted(QStringLiteral("about:blank")));
    EXPECT_TRUE(modGlobals::bLoadingHomePage);
    EXPECT_FALSE(isWebsiteAccepted(QStringLiteral("http://evil.example.org/a.html")));
    EXPECT_FALSE(modGlobals::bLoadingHomePage);

    // Look-alikes: another folder, a query, another file of the data folder, a web address.
    const QString other = QUrl::fromLocalFile(dataHome() + QStringLiteral("/kbhomepage.html")).toString();
    // Each look-alike must be refused both as a generated page and by the rules. Two differ in
    // folder or host, two add a query or fragment to the real address, one is another data-folder
    // file and one has no scheme.
    for (const QString& url : {other, home + QStringLiteral("?x=1"), home + QStringLiteral("#top"),
                               QUrl::fromLocalFile(dataFolder() + QStringLiteral("/log.txt")).toString(),
                               QStringLiteral("http://www.example.org/kbhomepage.html"),
                               QStringLiteral("kbhomepage.html")}) {
        SCOPED_TRACE(url.toStdString());
        EXPECT_FALSE(isGeneratedPage(url));
        EXPECT_FALSE(isWebsiteAccepted(url));
    }
}

TEST_F(RulesTest, EmptyListAndOtherSchemes)
{
    // With no sites at all, any web address is refused as not listed, while about:blank is
    // admitted in any letter case.
    EXPECT_FALSE(isWebsiteAccepted(QStringLiteral("http://www.example.com/")));
    EXPECT_EQ(sCancelReason, QStringLiteral("Not in Allowed List"));
    EXPECT_TRUE(isWebsiteAccepted(QStringLiteral("About:Blank")));

    aClsWebsites = {ruled(QStringLiteral("www.example.com/kids"), Page)};
    EXPECT_FALSE(isWebsiteAccepted(QStringLiteral("www.example.com/other")));
    EXPECT_TRUE(isWebsiteAccepted(QStringLiteral("WWW.example.com/KIDS")));
    EXPECT_FALSE(isWebsiteAccepted(QStringLiteral("javascript:alert(1)")));
    // Every switch on: any page, host or scheme of the domain.
    aClsWebsites = {ruled(QStringLiteral("http://www.example.com/"), None)};
    for (const char* u : {"https://shop.example.com/x/y/z.php", "http://example.com/", "HTTP://WWW.EXAMPLE.COM/a"})
        EXPECT_TRUE(isWebsiteAccepted(QLatin1String(u))) << u;
    // As in the worked table, a.b.example.com counts as another domain, so it is refused even
    // though every switch is on.
    EXPECT_FALSE(isWebsiteAccepted(QStringLiteral("http://a.b.example.com/")));
}

// The rules written out plainly, recomputing every part per call: the engine must answer alike.
namespace {
// Holds the verdict and the language key of the reason the plain rules would write; an empty key
// means the reason is left as it was.
struct Reference {
    bool verdict;
    QString reasonKey;
};
// about:blank is admitted at once. For an http or https address, each non-null site of the same
// domain is tried in order using lower-cased copies; a switch that is off may refuse and overwrite
// the reason, and the first site that admits ends the loop. A stored address equal to the visit
// apart from letter case admits it at the end.
Reference referenceRules(const QString& url, const std::vector<std::shared_ptr<clsWebsite>>& list)
{
    using namespace modUsefulFunctions;
    if (url.compare(QLatin1String("about:blank"), Qt::CaseInsensitive) == 0)
        return {true, {}};
    bool verdict = true, found = false;
    QString reason;
    const int colon = int(url.indexOf(QLatin1Char(':')));
    const QString scheme = colon < 0 ? QString() : url.left(colon).toLower();
    if (colon >= 0 && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))) {
        const QString u = url.toLower();
        for (const auto& r : list) {
            if (!r)
                continue;
            const QString ru = r->URL.toLower();
            if (getURLDomain(ru) != getURLDomain(u))
                continue;
            // Each site of the domain starts from an admitted verdict, so an earlier site's
            // refusal does not carry over, though its reason stays.
            verdict = found = true;
            if (!r->AllowPageChange && u != ru) { verdict = false; reason = QStringLiteral("MSG_RULE01"); }
            if (!r->AllowSubDirs && ru.count(QLatin1Char('/')) < u.count(QLatin1Char('/'))) { verdict = false; reason = QStringLiteral("MSG_RULE02"); }
            if (!r->AllowParallel) {
                const QStringList a = getURLDirectory(u).split(QLatin1Char('/'));
                const QStringList b = getURLDirectory(ru).split(QLatin1Char('/'));
                // Parallel means the same number of '/'-separated parts in getURLDirectory but a
                // different last part. The reason is written only if this site has not already
                // refused, so with Par | Page the Page Change reason stays.
                if (a.size() == b.size() && a.last() != b.last()) {
                    if (verdict)
                        reason = QStringLiteral("MSG_RULE07");
                    verdict = false;
                }
            }
            // With PreDirs off, a shallower address is refused only when SubDomains is off or
            // getURLBase matches. This is why the table admits a shallower page on
            // shop.example.com with only Pre off.
            if (!r->AllowPreDirs && u.count(QLatin1Char('/')) < ru.count(QLatin1Char('/'))
                && (!r->AllowSubDomains || getURLBase(u) == getURLBase(ru))) { verdict = false; reason = QStringLiteral("MSG_RULE03"); }
            if (!r->AllowSubDomains && getURLBase(u) != getURLBase(ru)) { verdict = false; reason = QStringLiteral("MSG_RULE04"); }
            if (verdict)
                break;
        }
    }
    // found stays false for schemes other than http and https and for domains no site shares,
    // which gives MSG_RULE05 even when the list is empty.
    if (!found) { verdict = false; reason = QStringLiteral("MSG_RULE05"); }
    // This pass runs after every refusal and reverses it for a stored address equal to the visit
    // apart from letter case. The reason already written is kept.
    for (const auto& r : list)
        if (r && r->URL.toLower() == url.toLower())
            verdict = true;
    return {verdict, reason};
}
} // namespace

TEST_F(RulesTest, AnswersMatchThePlainRulesOnGeneratedCases)
{
    // A fixed seed makes every run draw the same 300 lists and 3000 visits, so a reported round
    // can be repeated.
    QRandomGenerator rng(20240607);
    const QStringList hosts = {"www.example.com", "shop.example.com", "example.com", "a.b.example.com",
                               "www.other.org", "WWW.Example.COM", "kids.example.com:8080"};
    const QStringList paths = {"", "/", "/kids/", "/kids/games/", "/kids/games/a.html", "/kids/a.html",
                               "/music", "/games", "/kids/music/", "/x/y/z.php?q=a/b", "/Kids/Games/"};
    const QStringList schemes = {"http://", "https://", "HTTP://", "ftp://", ""};
    auto pick = [&](const QStringList& l) { return l.at(int(rng.bounded(int(l.size())))); };
    auto randomUrl = [&] { return pick(schemes) + pick(hosts) + pick(paths); };

    for (int round = 0; round < 300; ++round) {
        std::vector<std::shared_ptr<clsWebsite>> list;
        const int n = int(rng.bounded(5));
        for (int i = 0; i < n; ++i)
            list.push_back(rng.bounded(6) == 0 ? nullptr : ruled(randomUrl(), int(rng.bounded(32))));
        aClsWebsites = list;
        for (int k = 0; k < 10; ++k) {
            const QString visit = randomUrl();
            const Reference ref = referenceRules(visit, list);
            sCancelReason = kOld;
            const bool got = isWebsiteAccepted(visit);
            ASSERT_EQ(got, ref.verdict) << visit.toStdString() << " round " << round;
            // An empty key means the engine must have left kOld; otherwise the reason must equal
            // the current language's caption for that key.
            const QString wantReason = ref.reasonKey.isEmpty() ? kOld : modLanguages::getCaption(ref.reasonKey);
            ASSERT_EQ(sCancelReason, wantReason) << visit.toStdString() << " round " << round;
        }
    }
}

TEST_F(RulesTest, PopupRule)
{
    const QString page = QStringLiteral("http://games.example.com/play.html");
    sCancelReason = kOld;
    EXPECT_FALSE(isWebsitePopupAllowed(page));
    EXPECT_EQ(sCancelReason, QStringLiteral("Not in Allowed List"));

    auto on = ruled(QStringLiteral("http://www.Example.com/"), None);
    auto off = ruled(QStringLiteral("http://www.example.com/kids/"), None);
    off->AllowPopups = false;
    // In both orders a page on games.example.com is refused with "Popup not allowed", so one site
    // with AllowPopups false is enough wherever it stands, and the null slot is skipped.
    for (const auto& order : {std::vector<std::shared_ptr<clsWebsite>>{on, off},
                              std::vector<std::shared_ptr<clsWebsite>>{off, nullptr, on}}) {
        aClsWebsites = order;
        sCancelReason = kOld;
        EXPECT_FALSE(isWebsitePopupAllowed(page));
        EXPECT_EQ(sCancelReason, QStringLiteral("Popup not allowed"));
    }
    aClsWebsites = {nullptr, on};
    sCancelReason = kOld;
    // With only a site that allows pop-ups, an ftp address with an upper-case host is allowed and
    // the reason is left alone. about:blank is refused without any reason being written.
    EXPECT_TRUE(isWebsitePopupAllowed(QStringLiteral("ftp://EXAMPLE.com/whatever")));
    EXPECT_EQ(sCancelReason, kOld);
    EXPECT_FALSE(isWebsitePopupAllowed(QStringLiteral("about:blank")));
    EXPECT_EQ(sCancelReason, kOld);
    EXPECT_FALSE(isWebsitePopupAllowed(QStringLiteral("http://www.other.com/")));
    EXPECT_EQ(sCancelReason, QStringLiteral("Not in Allowed List"));
    // Judging pop-ups must leave the stored mixed-case address as it was.
    EXPECT_EQ(on->URL, QStringLiteral("http://www.Example.com/"));
}

TEST_F(RulesTest, ReasonsFollowTheLoadedLanguage)
{
    EXPECT_FALSE(isWebsiteAccepted(QStringLiteral("http://www.example.com/")));
    EXPECT_EQ(sCancelReason, QStringLiteral("Not in Allowed List"));
    // A one-entry language table replaces the English text. The entry starts in lower case but the
    // expected reason starts with a capital letter.
    modLanguages::aLangData = QStringList{QStringLiteral("<MSG_RULE05>nicht in der Liste</MSG_RULE05>")};
    EXPECT_FALSE(isWebsiteAccepted(QStringLiteral("http://www.example.com/")));
    EXPECT_EQ(sCancelReason, QStringLiteral("Nicht in der Liste"));
    // Editing the table entry in place shows up on the next call, so the caption must be looked up
    // at each judgement and not kept from the first.
    modLanguages::aLangData[0] = QStringLiteral("<MSG_RULE05>pas permis</MSG_RULE05>");
    EXPECT_FALSE(isWebsitePopupAllowed(QStringLiteral("http://www.example.com/")));
    EXPECT_EQ(sCancelReason, QStringLiteral("Pas permis"));
    // An empty table brings back the English text.
    modLanguages::aLangData.clear();
    EXPECT_FALSE(isWebsiteAccepted(QStringLiteral("http://www.example.com/")));
    EXPECT_EQ(sCancelReason, QStringLiteral("Not in Allowed List"));
}
