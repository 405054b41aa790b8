#pragma once
// One local server per test process, installed as the application proxy before the first
// viewer starts, so that every host name a page asks for reaches it.
#include "support/LocalHttpServer.h"
#include "support/TempDataHome.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QNetworkProxy>
#include <QThread>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <functional>
#include <memory>

// Runs the event loop until pred holds or ms pass; answers pred's last value.
inline bool kidwinWaitFor(const std::function<bool()>& pred, int ms = 15000)
{
    QDeadlineTimer deadline(ms);
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// Runs the event loop for ms (used only to give a load that must not happen a chance to show up).
inline void kidwinSettle(int ms)
{
    kidwinWaitFor([] { return false; }, ms);
}

// Waits until the page in view has painted twice, so that input events reach its content.
inline bool kidwinWaitPainted(QWebEngineView* view)
{
    view->page()->runJavaScript(QStringLiteral(
        "window.__painted = 0; requestAnimationFrame(() => requestAnimationFrame(() => { window.__painted = 1; }));"));
    // Answers may arrive after this returns: they write to shared state, not to this frame.
    auto painted = std::make_shared<bool>(false);
    return kidwinWaitFor([&] {
        view->page()->runJavaScript(QStringLiteral("window.__painted"),
                                    [painted](const QVariant& v) { *painted = v.toInt() == 1; });
        return *painted;
    }, 5000);
}

inline LocalHttpServer& kidwinServer()
{
    static std::unique_ptr<LocalHttpServer> server;
    if (!server) {
        server = std::make_unique<LocalHttpServer>();
        QNetworkProxy::setApplicationProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), server->port()));
    }
    return *server;
}

inline HttpResponse kidwinPage(const QByteArray& body, const QByteArray& title = "Page")
{
    HttpResponse r;
    r.body = "<html><head><title>" + title + "</title></head><body>" + body + "</body></html>";
    return r;
}
