// Entering Kid Mode from the opened main window, on real viewers (headless), with the packaged
// default sites plus sites whose pictures Add Website saved.
//   BM_EnterKidMode/N: what entering holds the window's thread for: the entry itself (home page,
//     site list, the Kid Mode window) and the Kid Mode window's 250 ms timer, run at once here
//     instead of waiting for it. Counters: builds = home pages built per entry.
//   BM_StayMemory: resident memory of the whole process tree (this process and the engine's
//     helper processes) with the main window shown on its home page, then during a stay; ratio =
//     stay / main window, in one run; d_<kind> = stay less main window for each kind of process;
//     builds = home pages built by the entry.
// Run: wimblo_kidmode_bench (QT_QPA_PLATFORM=offscreen and the engine flags are set when unset).
#include "StayBenchMain.h"

#include "kidmode/KidSession.h"
#include "kidmode/frmBrowser.h"
#include "kidmode/modKidBrowser.h"
#include "localization/modLanguages.h"
#include "mainwindow/frmMain.h"
#include "platform/HTMLViewer.h"
#include "platform/Seams.h"
#include "startup/Wiring.h"
#include "kidmode/modDefaults.h"
#include "foundation/modTessaro.h"
#include "foundation/modVaultmere.h"

#include <QApplication>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWebEnginePage>

#include <benchmark/benchmark.h>

#include <functional>
#include <map>

#include <unistd.h>

namespace {

QTemporaryDir* g_data = nullptr;
int g_builds = 0;

using bench::waitFor;

void settle(int ms)
{
    waitFor([] { return false; }, ms);
}

QString picturePath(int i)
{
    return g_data->path() + QStringLiteral("/Wimblo/httpwwwsite%1com20240101120000.png").arg(i);
}

void makePictures(int n)
{
    QDir().mkpath(g_data->path() + QStringLiteral("/Wimblo"));
    QImage img(200, 200, QImage::Format_RGB32);
    QRandomGenerator rng(7);
    img.fill(QColor(240, 240, 250));
    QPainter p(&img);
    for (int i = 0; i < 60; ++i)
        p.fillRect(int(rng.bounded(200)), int(rng.bounded(200)), int(rng.bounded(100)) + 4, int(rng.bounded(30)) + 2,
                   QColor(int(rng.bounded(256)), int(rng.bounded(256)), int(rng.bounded(256))));
    p.end();
    img.save(picturePath(0), "PNG");
    for (int i = 1; i < n; ++i)
        ::link(QFile::encodeName(picturePath(0)).constData(), QFile::encodeName(picturePath(i)).constData());
}

void storeList(int sites)
{
    bench::storeSiteList(sites, picturePath);
}

// Resident memory of the process tree in MiB, in all and by kind: this process (the browser
// side), the engine's zygotes, and the processes they fork (renderers). BENCH_TREE=1 lists
// every process.
struct TreeRss {
    double total = 0;
    double browser = 0;
    double zygotes = 0;
    double renderers = 0;
    double other = 0;
};

TreeRss treeRss()
{
    const double page = double(sysconf(_SC_PAGESIZE)) / 1024.0 / 1024.0;
    const int self = int(getpid());
    const auto tree = bench::processTree();
    auto isZygote = [](int pid) {
        QFile c(QStringLiteral("/proc/%1/cmdline").arg(pid));
        return c.open(QIODevice::ReadOnly) && c.readAll().contains("--type=zygote");
    };
    TreeRss r;
    for (const auto& [pid, fields] : tree) {
        QFile statm(QStringLiteral("/proc/%1/statm").arg(pid));
        if (!statm.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> m = statm.readAll().split(' ');
        const double mib = m.size() > 1 ? double(m.at(1).toLong()) * page : 0;
        const int parent = fields.at(1).toInt();
        // A renderer forked by a zygote keeps the zygote's command line: tell them by parent.
        const char* kind = "other";
        double* slot = &r.other;
        if (pid == self) {
            kind = "browser";
            slot = &r.browser;
        } else if (parent == self && isZygote(pid)) {
            kind = "zygote";
            slot = &r.zygotes;
        } else if (isZygote(parent)) {
            kind = "renderer";
            slot = &r.renderers;
        }
        *slot += mib;
        r.total += mib;
        if (qEnvironmentVariableIsSet("BENCH_TREE"))
            fprintf(stderr, "  %d %-8s %.1f MiB\n", pid, kind, mib);
    }
    return r;
}

// Waits until the viewer has finished the generated home page and is still for a while.
bool homePageShown(platform::HTMLViewer* v)
{
    return waitFor([v] { return modKidBrowser::isHomePage(v->currentURL()) && !v->page()->isLoading(); });
}

void setUp()
{
    g_data = bench::startInFreshDataFolder();
    modVaultmere::savePrefsData(QStringLiteral("DefaultchkKiosk"), QStringLiteral("False"));
    platform::hooks().messageBox = [](const QString&, platform::MsgButtons) { return platform::MsgResult::Ok; };
    platform::hooks().beep = [] {};
    platform::hooks().keyring = [](platform::KeyringOp, const QString&, QString&) {
        return platform::KeyringStatus::Unavailable;
    };
    makePictures(1000);
    storeList(15);
    // Every home page build refreshes the title through this hook first: count the builds.
    // The main window is on screen, as the splash leaves it.
    frmMain::instance()->show();
    auto title = modKidBrowser::setCaptionHook;
    modKidBrowser::setCaptionHook = [title] {
        ++g_builds;
        if (title)
            title();
    };
    homePageShown(frmMain::instance()->HTMLViewer1);
}

void leave()
{
    QPointer<frmBrowser> kid = frmBrowser::existing();
    modKidBrowser::FullscreenEnd();
    waitFor([&] { return !kid; });
}

void BM_EnterKidMode(benchmark::State& state)
{
    storeList(int(state.range(0)));
    modKidBrowser::LoadPages();
    frmMain* main = frmMain::instance();
    modKidBrowser::MakeHomePage(main->HTMLViewer1);
    homePageShown(main->HTMLViewer1);
    int builds = 0;
    for (auto _ : state) {
        g_builds = 0;
        QElapsedTimer t;
        t.start();
        modKidBrowser::FullscreenStart();
        qint64 busy = t.nsecsElapsed();
        frmBrowser* kid = frmBrowser::existing();
        if (!kid) {
            state.SkipWithError("no Kid Mode window");
            break;
        }
        if (kid->Timer1->isActive()) {
            kid->Timer1->stop();
            t.restart();
            kid->Timer1_Action();
            busy += t.nsecsElapsed();
        }
        builds = g_builds;
        state.SetIterationTime(double(busy) / 1e9);
        state.PauseTiming();
        homePageShown(kid->HTMLViewer1);
        leave();
        homePageShown(main->HTMLViewer1);
        state.ResumeTiming();
    }
    state.counters["builds"] = builds;
    state.counters["sites"] = double(modKidBrowser::aClsWebsites.size());
}
BENCHMARK(BM_EnterKidMode)->Arg(15)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StayMemory(benchmark::State& state)
{
    storeList(15);
    modKidBrowser::LoadPages();
    frmMain* main = frmMain::instance();
    for (auto _ : state) {
        modKidBrowser::MakeHomePage(main->HTMLViewer1);
        homePageShown(main->HTMLViewer1);
        settle(4000);
        const TreeRss before = treeRss();
        g_builds = 0;
        modKidBrowser::FullscreenStart();
        frmBrowser* kid = frmBrowser::existing();
        if (!kid) {
            state.SkipWithError("no Kid Mode window");
            break;
        }
        waitFor([&] { return !kid->Timer1->isActive(); });
        homePageShown(kid->HTMLViewer1);
        settle(4000);
        const TreeRss during = treeRss();
        state.counters["builds"] = g_builds;
        leave();
        homePageShown(main->HTMLViewer1);
        state.counters["main_MiB"] = before.total;
        state.counters["stay_MiB"] = during.total;
        state.counters["ratio"] = during.total / before.total;
        // Stay less main window, by kind of process.
        state.counters["d_browser"] = during.browser - before.browser;
        state.counters["d_renderers"] = during.renderers - before.renderers;
        state.counters["d_zygotes"] = during.zygotes - before.zygotes;
        state.counters["d_other"] = during.other - before.other;
    }
}
BENCHMARK(BM_StayMemory)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return bench::runStayBenchmarks(argc, argv, setUp, leave, g_data);
}
