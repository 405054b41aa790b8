// Idle cost of the opened main window: the CPU time of the whole process tree (this process and
// the engine's helper processes) over a stretch of idle time, with the caret left blinking in
// the address field, and with the focus in the page for comparison.
// Meant for a real display (software OpenGL on a machine without a graphics card), e.g.:
//   Xvfb :87 -screen 0 1920x1080x24 & DISPLAY=:87 QT_QPA_PLATFORM=xcb wimblo_mainwindow_bench
// QT_QUICK_BACKEND=rhi measures the window composed whole through OpenGL for comparison.
// IDLE_SECONDS sets the stretch (default 30).
#include "BenchSupport.h"

#include "localization/modLanguages.h"
#include "mainwindow/frmMain.h"
#include "platform/HTMLViewer.h"
#include "platform/Seams.h"
#include "foundation/modTessaro.h"
#include "foundation/modVaultmere.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWebEnginePage>

#include <benchmark/benchmark.h>

#include <functional>
#include <map>

#include <unistd.h>

namespace {

QTemporaryDir* g_data = nullptr;

using bench::waitFor;

// The event loop left to itself, as when nobody touches the window.
void idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// CPU milliseconds (user + system) used so far by this process and all its descendants.
double treeCpuMs()
{
    const double tick = double(sysconf(_SC_CLK_TCK));
    double total = 0;
    for (const auto& [pid, f] : bench::processTree())
        total += (f.at(11).toDouble() + f.at(12).toDouble()) * 1000.0 / tick;
    return total;
}

int idleMs()
{
    const int s = qEnvironmentVariableIntValue("IDLE_SECONDS");
    return (s > 0 ? s : 30) * 1000;
}

frmMain* openedWindow()
{
    frmMain* main = frmMain::instance();
    main->show();
    main->resize(1600, 1000);
    platform::HTMLViewer* v = main->HTMLViewer1;
    waitFor([v] { return !v->currentURL().isEmpty() && !v->page()->isLoading(); });
    idle(3000);
    return main;
}

void BM_IdleCaretInAddressField(benchmark::State& state)
{
    frmMain* main = openedWindow();
    for (auto _ : state) {
        main->activateWindow();
        main->txtURL->setFocus();
        QTest::keyClicks(main->txtURL, QStringLiteral("www.kids.test"));
        idle(1000);
        const double before = treeCpuMs();
        idle(idleMs());
        state.counters["cpu_ms"] = treeCpuMs() - before;
    }
}
BENCHMARK(BM_IdleCaretInAddressField)->Unit(benchmark::kSecond)->Iterations(1);

void BM_IdleFocusInPage(benchmark::State& state)
{
    frmMain* main = openedWindow();
    for (auto _ : state) {
        main->activateWindow();
        main->HTMLViewer1->setFocus();
        idle(1000);
        const double before = treeCpuMs();
        idle(idleMs());
        state.counters["cpu_ms"] = treeCpuMs() - before;
    }
}
BENCHMARK(BM_IdleFocusInPage)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    bench::prepareEngine();
    QApplication app(argc, argv);
    platform::HTMLViewer::prepareRendering();
    g_data = bench::startInFreshDataFolder();
    platform::hooks().messageBox = [](const QString&, platform::MsgButtons) { return platform::MsgResult::Ok; };
    platform::hooks().keyring = [](platform::KeyringOp, const QString&, QString&) {
        return platform::KeyringStatus::Unavailable;
    };
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete frmMain::instance();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete g_data;
    return 0;
}
