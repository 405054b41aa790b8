// Kid Mode engine timings: the ad-server test against a hosts list of 170,000 names, the site
// rules against 1,000 allowed sites, and a home-page build for the 13 default sites.
// Run: wimblo_bench --benchmark_repetitions=15 --benchmark_report_aggregates_only=true
#include "kidmode/modKidBrowser.h"
#include "localization/modLanguages.h"
#include "kidmode/modDefaults.h"
#include "foundation/Resources.h"
#include "foundation/modTessaro.h"
#include "foundation/modVaultmere.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QTemporaryDir* g_data = nullptr;
QTemporaryDir* g_res = nullptr;

QByteArray jpeg(int w, int h, QRgb c)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG");
    return bytes;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

// A hosts file of the size of the big public lists: 170,000 host names of two to four labels.
void makeAdList()
{
    QRandomGenerator rng(170000);
    QByteArray text = "# generated ad list\n";
    for (int i = 0; i < 170000; ++i) {
        QByteArray host = "n" + QByteArray::number(i) + "-" + QByteArray::number(rng.bounded(100000)) + ".adnet"
            + QByteArray::number(i % 997) + ".test";
        if (i % 3 == 0)
            host.prepend("ads" + QByteArray::number(i % 7) + ".");
        text += "127.0.0.1 " + host + "\n";
    }
    writeFile(g_res->path() + QStringLiteral("/adservers.txt.txt"), text);
}

void setUp()
{
    g_data = new QTemporaryDir;
    g_res = new QTemporaryDir;
    qputenv("XDG_DATA_HOME", g_data->path().toUtf8());
    modDoTessaro::doTessaro();
    modLanguages::initMessages();
    modVaultmere::setPrefsPath();
    modVaultmere::createDatabase();
    Resources::setFolderOverride(g_res->path());
    for (const char* t : {"THMCartoonNetwork", "THMCrayola", "THMDisney", "THMFunbrain", "THMKidMango",
                          "THMKidsVidz", "THMKidzui", "THMLeadingToReading", "THMNick", "THMPBSKids",
                          "THMPlayKidsGames", "THMPoptropica", "THMSesameStreet", "THMStarfall"})
        writeFile(g_res->path() + QLatin1Char('/') + QLatin1String(t) + QStringLiteral(".dat"), jpeg(400, 300, 0xff3366cc));
    for (int n = 1; n <= 12; ++n)
        writeFile(g_res->path() + QStringLiteral("/bkgPic%1.dat").arg(n, 2, 10, QLatin1Char('0')), jpeg(1024, 768, 0xff88cc44));
    makeAdList();
}

void BM_AdListLoad(benchmark::State& state)
{
    for (auto _ : state) {
        modKidBrowser::aAdServers.clear();
        modKidBrowser::rebuildAdServerIndex();
        modKidBrowser::loadAdServers();
    }
    state.counters["hosts"] = double(modKidBrowser::aAdServers.size());
}
BENCHMARK(BM_AdListLoad)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_AdCheck(benchmark::State& state)
{
    if (modKidBrowser::aAdServers.isEmpty())
        modKidBrowser::loadAdServers();
    // A hit (one label in front of a listed two-label host), a miss on an ordinary page.
    const QString hitEntry = modKidBrowser::aAdServers.at(123457);
    const QString hit = QStringLiteral("http://cdn.") + hitEntry + QStringLiteral("/banner.js?slot=3");
    const QString miss = QStringLiteral("http://www.example.com/kids/games/index.html");
    const bool wantHit = state.range(0) == 1;
    const QString& url = wantHit ? hit : miss;
    if (modKidBrowser::isURLAdServer(url) != wantHit)
        state.SkipWithError("unexpected answer");
    for (auto _ : state)
        benchmark::DoNotOptimize(modKidBrowser::isURLAdServer(url));
}
BENCHMARK(BM_AdCheck)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void makeSites(int n)
{
    QRandomGenerator rng(1000);
    modKidBrowser::aClsWebsites.clear();
    for (int i = 0; i < n; ++i) {
        auto s = std::make_shared<clsWebsite>();
        s->Name = QStringLiteral("Site %1").arg(i);
        s->URL = QStringLiteral("http://www.site%1.com/kids/games/").arg(i);
        s->AllowPageChange = rng.bounded(2);
        s->AllowPreDirs = rng.bounded(2);
        s->AllowParallel = rng.bounded(2);
        s->AllowSubDirs = rng.bounded(2);
        s->AllowSubDomains = rng.bounded(2);
        modKidBrowser::aClsWebsites.push_back(i % 50 == 49 ? nullptr : s);
    }
    // The site the visited pages belong to, all switches on, in the middle of the list.
    auto s = std::make_shared<clsWebsite>();
    s->URL = QStringLiteral("http://www.wanted.com/kids/");
    s->AllowPageChange = s->AllowPreDirs = s->AllowParallel = s->AllowSubDirs = s->AllowSubDomains = true;
    modKidBrowser::aClsWebsites[size_t(n / 2)] = s;
}

// 0: admitted by a site in the middle of the list; 1: admitted by exact address (last step);
// 2: refused, no site of the domain.
void BM_IsWebsiteAccepted(benchmark::State& state)
{
    makeSites(int(state.range(1)));
    const QString urls[] = {QStringLiteral("http://shop.wanted.com/kids/games/a.html"),
                            QStringLiteral("http://www.site%1.com/kids/games/").arg(state.range(1) - 2),
                            QStringLiteral("http://www.elsewhere.org/index.html")};
    const QString& url = urls[state.range(0)];
    const bool want = state.range(0) != 2;
    if (modKidBrowser::isWebsiteAccepted(url) != want)
        state.SkipWithError("unexpected answer");
    for (auto _ : state)
        benchmark::DoNotOptimize(modKidBrowser::isWebsiteAccepted(url));
}
BENCHMARK(BM_IsWebsiteAccepted)
    ->ArgsProduct({{0, 1, 2}, {1000}})
    ->Args({2, 2})   // the fixed cost: the same refusal with a list of two sites
    ->Unit(benchmark::kMicrosecond);

void BM_MakeHomePage(benchmark::State& state)
{
    modDefaults::strDefaultWebsites = modDefaults::defaultWebsites();
    modKidBrowser::LoadPages();   // thumbnails written at the user's size: the build only reads them
    modKidBrowser::writeHomePage(1280);
    for (auto _ : state)
        benchmark::DoNotOptimize(modKidBrowser::writeHomePage(1280));
    state.counters["sites"] = double(modKidBrowser::aClsWebsites.size());
}
BENCHMARK(BM_MakeHomePage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    setUp();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    modKidBrowser::aClsWebsites.clear();
    delete g_data;
    delete g_res;
    return 0;
}
