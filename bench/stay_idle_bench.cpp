// What an idle stay in Kid Mode costs: the Kid Mode window on its home page, nothing on screen
// changing, on a real X display under a window manager, with the kiosk switch on (1) and off (0).
//   BM_IdleStay/kiosk: after the stay has settled, the event loop runs untouched for
//     BENCH_IDLE_SECONDS (default 15). Counters: main_ms_per_min = processor time of the main
//     (window) thread per idle minute; wakeups_per_s = its voluntary context switches a second
//     (each wait for the X server or the next timer is one); process_ms_per_min = every thread
//     of this process (the engine's among them); xserver_ms_per_min = the X server's, where
//     run_under_wm.sh names it (WIMBLO_XSERVER_PID).
// Run on a display of its own under openbox, one monitor or two (the second covered for the
// stay; two need root, as the desktop tests do):
//   tests/support/run_under_wm.sh build/bench/wimblo_stay_idle_bench
//   tests/support/run_under_wm.sh --two-monitors build/bench/wimblo_stay_idle_bench
#include "StayBenchMain.h"

#include "kidmode/KidSession.h"
#include "kidmode/frmBrowser.h"
#include "kidmode/modKidBrowser.h"
#include "mainwindow/frmMain.h"
#include "platform/HTMLViewer.h"
#include "platform/Seams.h"
#include "startup/Wiring.h"
#include "foundation/modVaultmere.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>

#include <benchmark/benchmark.h>

#include <ctime>
#include <sys/resource.h>
#include <unistd.h>

namespace {

QTemporaryDir* g_data = nullptr;
pid_t g_mainThread = 0;

using bench::waitFor;

double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

double processCpuMs()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(ru.ru_utime) + ms(ru.ru_stime);
}

// A field of the main thread's /proc status ("voluntary_ctxt_switches").
qlonglong mainThreadStatus(const char* field)
{
    QFile f(QStringLiteral("/proc/self/task/%1/status").arg(g_mainThread));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(QByteArray(field) + ':'))
            return line.mid(qsizetype(strlen(field)) + 1).trimmed().toLongLong();
    }
    return -1;
}

// The X server's processor time in ms (user and system), -1 where it is not known.
double xServerCpuMs()
{
    const QByteArray pid = qgetenv("WIMBLO_XSERVER_PID");
    QFile f(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid)));
    if (pid.isEmpty() || !f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray s = f.readAll();
    const QList<QByteArray> fields = s.mid(s.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return double(fields.at(11).toLongLong() + fields.at(12).toLongLong()) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

void idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void setUp()
{
    g_data = bench::startInFreshDataFolder();
    platform::hooks().messageBox = [](const QString&, platform::MsgButtons) { return platform::MsgResult::Ok; };
    platform::hooks().beep = [] {};
    platform::hooks().keyring = [](platform::KeyringOp, const QString&, QString&) {
        return platform::KeyringStatus::Unavailable;
    };
    bench::storeSiteList(15, [](int) { return QString(); });
    frmMain::instance()->show();
}

void BM_IdleStay(benchmark::State& state)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        state.SkipWithError("needs an X display with a window manager: run through tests/support/run_under_wm.sh");
        return;
    }
    const bool kiosk = state.range(0) != 0;
    const int seconds = qEnvironmentVariableIsSet("BENCH_IDLE_SECONDS") ? qEnvironmentVariableIntValue("BENCH_IDLE_SECONDS") : 15;
    modVaultmere::savePrefsData(QStringLiteral("DefaultchkKiosk"), kiosk ? QStringLiteral("True") : QStringLiteral("False"));
    for (auto _ : state) {
        modKidBrowser::FullscreenStart();
        QPointer<frmBrowser> kid = frmBrowser::existing();
        if (!kid) {
            state.SkipWithError("no Kid Mode window");
            break;
        }
        waitFor([&] { return !kid->Timer1->isActive(); });
        waitFor([&] { return modKidBrowser::isHomePage(kid->HTMLViewer1->currentURL()) && !kid->HTMLViewer1->page()->isLoading(); });
        // The manager and the engine done with the window's arrival.
        idle(3000);
        const double cpu0 = threadCpuMs();
        const double proc0 = processCpuMs();
        const double x0 = xServerCpuMs();
        const qlonglong switches0 = mainThreadStatus("voluntary_ctxt_switches");
        idle(seconds * 1000);
        const double cpu = threadCpuMs() - cpu0;
        const double proc = processCpuMs() - proc0;
        const double x = xServerCpuMs() - x0;
        const qlonglong switches = mainThreadStatus("voluntary_ctxt_switches") - switches0;
        state.SetIterationTime(seconds);
        state.counters["main_ms_per_min"] = cpu * 60.0 / seconds;
        state.counters["wakeups_per_s"] = double(switches) / seconds;
        state.counters["process_ms_per_min"] = proc * 60.0 / seconds;
        if (x0 >= 0)
            state.counters["xserver_ms_per_min"] = x * 60.0 / seconds;
        modKidBrowser::FullscreenEnd();
        waitFor([&] { return !kid; });
    }
}
BENCHMARK(BM_IdleStay)->ArgName("kiosk")->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    g_mainThread = gettid();
    return bench::runStayBenchmarks(argc, argv, setUp, modKidBrowser::FullscreenEnd, g_data);
}
