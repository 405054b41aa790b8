#pragma once
// One local server per test process, installed as the application proxy before the first
// viewer starts, so that every host name a page asks for reaches it.
#include "support/EngineWait.h"
#include "support/LocalHttpServer.h"
#include "support/TempDataHome.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QNetworkProxy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <functional>
#include <memory>
#include <optional>

// The names the Kid Mode and main window web tests wait by; see support/EngineWait.h.
inline bool kidwinWaitFor(const std::function<bool()>& pred)
{
    return engineWaitFor(pred);
}

// What a script run in the view's page gave back; "<no answer>" when nothing came.
inline QVariant kidwinRunScript(QWebEngineView* view, const QString& script)
{
    auto out = std::make_shared<std::optional<QVariant>>();
    view->page()->runJavaScript(script, [out](const QVariant& r) { *out = r; });
    kidwinWaitFor([&] { return out->has_value(); });
    return out->value_or(QVariant(QStringLiteral("<no answer>")));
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

// Files, an address and a text dragged in from another program (no drag of this program is
// under way, so the events have no source) and dropped on the middle of view's page.
inline void kidwinDropFromOutside(QWebEngineView* view)
{
    QWidget* surface = view->focusProxy() ? view->focusProxy() : view;
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/etc/hostname")), QUrl(QStringLiteral("http://other.test/x.html"))});
    data.setText(QStringLiteral("dropped text"));
    const QPointF at = surface->rect().center();
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(surface, &enter);
    for (int i = 0; i < 2; ++i) {
        QDragMoveEvent move(at.toPoint() + QPoint(i, i), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data,
                            Qt::LeftButton, {});
        QCoreApplication::sendEvent(surface, &move);
    }
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(surface, &drop);
}

// A page whose whole surface is a drop zone: window.drops lists the drag events it saw, a drop
// as "drop:<files>:<text>".
// A service worker at /sw/sw.js whose scope's pages are all answered with elsewhere, a page
// from a host off the list.
inline void kidwinRouteRedirectingWorker(LocalHttpServer& srv, const QByteArray& elsewhere)
{
    HttpResponse worker;
    worker.contentType = "text/javascript";
    worker.body = "self.addEventListener('install', () => self.skipWaiting());"
                  "self.addEventListener('activate', e => e.waitUntil(clients.claim()));"
                  "self.addEventListener('fetch', e => { if (e.request.mode === 'navigate')"
                  "  e.respondWith(fetch('" + elsewhere + "', {mode: 'cors'})); });";
    srv.route("/sw/sw.js", worker);
}

inline QByteArray kidwinDropZone()
{
    return "<div id='zone' style='position:fixed;left:0;top:0;width:100%;height:100%'>drop here</div><script>"
           "window.drops = [];"
           "const zone = document.getElementById('zone');"
           "for (const t of ['dragenter', 'dragover'])"
           "  zone.addEventListener(t, e => { e.preventDefault(); if (!drops.includes(t)) drops.push(t); });"
           "zone.addEventListener('drop', e => { e.preventDefault();"
           "  drops.push('drop:' + e.dataTransfer.files.length + ':' + e.dataTransfer.getData('text/plain')); });"
           "</script>";
}

// The ways a child opens a page's context menu: the right mouse button, the menu key, Shift+F10.
inline const QStringList& kidwinMenuWays()
{
    static const QStringList ways{QStringLiteral("right click"), QStringLiteral("menu key"), QStringLiteral("Shift+F10")};
    return ways;
}

inline void kidwinAskForMenu(QWebEngineView* view, const QString& way)
{
    QWidget* surface = view->focusProxy() ? view->focusProxy() : view;
    const QPoint at = surface->rect().center();
    if (way == kidwinMenuWays().at(0)) {
        QTest::mouseClick(surface, Qt::RightButton, {}, at);
        return;
    }
    surface->setFocus();
    if (way == kidwinMenuWays().at(1))
        QTest::keyClick(surface, Qt::Key_Menu);
    else
        QTest::keyClick(surface, Qt::Key_F10, Qt::ShiftModifier);
}

// A menu of the program's own on screen (a context menu), or nullptr.
inline QWidget* kidwinOpenMenu()
{
    if (QWidget* p = QApplication::activePopupWidget())
        return p;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowType() == Qt::Popup)
            return w;
    }
    return nullptr;
}
