// A long site list: the list load (LoadPages) plus the home page build, as Apply, the program's
// start and a user switch run them. The list holds the 13 default sites and sites with pictures
// as Add Website saves them (200 x 200 PNG files in the data folder). The thumbnails of an
// earlier start are in place, as they are at every start but the first.
// Run each size alone, so that its peak memory is its own:
//   wimblo_sites_bench --benchmark_filter=/1000/
//   wimblo_sites_bench --benchmark_filter=/10000/
// Counters: load_ms and page_ms split the time; rss_MiB is the memory held after the build
// (the records included), peak_MiB the process's peak, both resident.
#include "BenchSupport.h"

#include "kidmode/modKidBrowser.h"
#include "localization/modLanguages.h"
#include "kidmode/modDefaults.h"
#include "foundation/Resources.h"
#include "foundation/modTessaro.h"
#include "foundation/modUsefulFunctions.h"
#include "foundation/modVaultmere.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <unistd.h>

namespace {

QTemporaryDir* g_data = nullptr;
QTemporaryDir* g_res = nullptr;
int g_pictures = 0;   // saved pictures present in the data folder

QByteArray encoded(const QImage& img, const char* format)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return bytes;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

// A picture with the detail of a page capture, so that decoding costs what a real one costs.
QImage capture(int w, int h, quint32 seed)
{
    QImage img(w, h, QImage::Format_RGB32);
    QRandomGenerator rng(seed);
    img.fill(QColor(240, 240, 250));
    QPainter p(&img);
    for (int i = 0; i < 60; ++i) {
        p.fillRect(int(rng.bounded(w)), int(rng.bounded(h)), int(rng.bounded(w / 2)) + 4, int(rng.bounded(h / 6)) + 2,
                   QColor(int(rng.bounded(256)), int(rng.bounded(256)), int(rng.bounded(256))));
    }
    p.end();
    for (int y = 0; y < h; y += 2) {
        QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] ^= rng.bounded(24);
    }
    return img;
}

QString picturePath(int i)
{
    return g_data->path() + QStringLiteral("/Wimblo/httpwwwsite%1com20240101120000.png").arg(i);
}

// Pictures 0..n-1: one file, hard-linked under each name (the same bytes to decode, little disk).
void ensurePictures(int n)
{
    if (g_pictures >= n)
        return;
    QDir().mkpath(g_data->path() + QStringLiteral("/Wimblo"));
    const QString first = picturePath(0);
    if (g_pictures == 0) {
        writeFile(first, encoded(capture(200, 200, 7), "PNG"));
        g_pictures = 1;
    }
    for (int i = g_pictures; i < n; ++i) {
        const QByteArray to = QFile::encodeName(picturePath(i));
        if (::link(QFile::encodeName(first).constData(), to.constData()) != 0)
            writeFile(picturePath(i), encoded(capture(200, 200, 7), "PNG"));
    }
    g_pictures = n;
}

void storeList(int sites)
{
    bench::storeSiteList(sites, picturePath);
}

double statusMiB(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

void setUp()
{
    g_res = new QTemporaryDir;
    g_data = bench::startInFreshDataFolder();
    Resources::setFolderOverride(g_res->path());
    quint32 seed = 1;
    for (const char* t : {"THMCartoonNetwork", "THMCrayola", "THMDisney", "THMFunbrain", "THMKidMango",
                          "THMKidsVidz", "THMKidzui", "THMLeadingToReading", "THMNick", "THMPBSKids",
                          "THMPlayKidsGames", "THMPoptropica", "THMSesameStreet", "THMStarfall"})
        writeFile(g_res->path() + QLatin1Char('/') + QLatin1String(t) + QStringLiteral(".dat"),
                  encoded(capture(400, 300, seed++), "JPG"));
    for (int n = 1; n <= 12; ++n)
        writeFile(g_res->path() + QStringLiteral("/bkgPic%1.dat").arg(n, 2, 10, QLatin1Char('0')),
                  encoded(capture(1024, 768, 100 + quint32(n)), "JPG"));
    modDefaults::strDefaultWebsites = modDefaults::defaultWebsites();
}

void BM_LoadPagesAndHomePage(benchmark::State& state)
{
    const int sites = int(state.range(0));
    ensurePictures(sites - 13);
    storeList(sites);
    // An earlier start: the thumbnails are in place.
    modKidBrowser::LoadPages();
    modKidBrowser::writeHomePage(1280);

    double loadMs = 0, pageMs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        modKidBrowser::LoadPages();
        const qint64 loaded = t.nsecsElapsed();
        benchmark::DoNotOptimize(modKidBrowser::writeHomePage(1280));
        const qint64 built = t.nsecsElapsed();
        loadMs += double(loaded) / 1e6;
        pageMs += double(built - loaded) / 1e6;
    }
    const double n = double(state.iterations());
    state.counters["load_ms"] = loadMs / n;
    state.counters["page_ms"] = pageMs / n;
    state.counters["rss_MiB"] = statusMiB("VmRSS:");
    state.counters["peak_MiB"] = statusMiB("VmHWM:");
    state.counters["sites"] = double(modKidBrowser::aClsWebsites.size());
}
BENCHMARK(BM_LoadPagesAndHomePage)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LoadPagesAndHomePage)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2);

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
