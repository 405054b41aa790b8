#pragma once
// One local server per test process, installed as the application proxy before the first
// viewer starts, so that every host name a page asks for reaches it.
#include "support/EngineWait.h"
#include "support/LocalHttpServer.h"
#include "support/TempDataHome.h"

#include <QCoreApplication>
#include <QNetworkProxy>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <functional>
#include <memory>

// The names the Kid Mode and main window web tests wait by; see support/EngineWait.h.
inline bool kidwinWaitFor(const std::function<bool()>& pred)
{
    return engineWaitFor(pred);
}

// Only for checks that something does not happen.
inline void kidwinSettle(int ms = kAbsentMs)
{
    engineSettle(ms);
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
    });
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
