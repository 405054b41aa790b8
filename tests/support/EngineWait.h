#pragma once
// Waits for the HTML viewer's engine and for other work that finishes in the background.
// On a busy machine Chromium may take many seconds to start or to finish a page, so every wait
// for something that must happen has the one generous deadline below and returns as soon as its
// condition holds: a passing run is no slower for it. A check that something does NOT happen
// cannot wait for it; it lets the event loop run for a short, named while instead.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>

#include <functional>

// Deadline of every wait for something that must happen.
inline constexpr int kEngineWaitMs = 60000;
// Time given to something that must not happen (a load, a request, a window) to show up.
inline constexpr int kAbsentMs = 500;

namespace enginewait_detail {
inline bool pump(const std::function<bool()>& pred, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Conditions set by other threads (the local server) post no event: poll, but yield.
        QThread::msleep(5);
    }
    return true;
}
} // namespace enginewait_detail

// Runs the event loop until pred holds (true) or kEngineWaitMs pass (false).
inline bool engineWaitFor(const std::function<bool()>& pred)
{
    return enginewait_detail::pump(pred, kEngineWaitMs);
}

// Runs the event loop for ms, so that something that must not happen gets its chance to show up.
inline void engineSettle(int ms = kAbsentMs)
{
    enginewait_detail::pump([] { return false; }, ms);
}
