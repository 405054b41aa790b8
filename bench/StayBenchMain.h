#pragma once
// The main of a benchmark of Kid Mode stays: the engine and the program's wiring before the
// benchmarks, and after them the stay left and the windows and data folder gone.
#include "BenchSupport.h"

#include "kidmode/frmBrowser.h"
#include "kidmode/modKidBrowser.h"
#include "mainwindow/frmMain.h"
#include "platform/HTMLViewer.h"
#include "startup/Wiring.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>

namespace bench {

inline int runStayBenchmarks(int argc, char** argv, const std::function<void()>& setUp,
                             const std::function<void()>& leave, QTemporaryDir*& data)
{
    prepareEngine();
    QApplication app(argc, argv);
    platform::HTMLViewer::prepareRendering();
    startup::wireFloors();
    setUp();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (frmBrowser::existing())
        leave();
    delete frmMain::instance();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    modKidBrowser::aClsWebsites.clear();
    delete data;
    data = nullptr;
    return 0;
}

} // namespace bench
