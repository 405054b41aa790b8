#pragma once
// A small HTTP/1.1 server on 127.0.0.1 with an ephemeral port, run on its own threads so that
// blocking fetches on the test's main thread and the HTML viewer's network process both reach it.
// It also answers as an HTTP proxy: an absolute-URI request line ("GET http://host/path HTTP/1.1")
// is answered like any other, with host and path split out, so any host name reaches it.
#include "support/QtPrinters.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

struct HttpRequest {
    QByteArray method;
    QByteArray target;        // as on the request line (absolute URI when sent to a proxy)
    QByteArray host;          // lower-cased, without port
    QByteArray path;          // path and query, starting with "/"
    QMap<QByteArray, QByteArray> headers;  // names lower-cased
    bool viaProxy = false;    // the request line carried an absolute URI
};

struct HttpResponse {
    int status = 200;
    QByteArray contentType = "text/html; charset=utf-8";
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int delayMs = 0;          // wait before answering (time-out tests)
    // Bytes sent after body, made as they go and never held whole: an answer of any size.
    qint64 fillBytes = 0;
    // How the body's end is told: its length in Content-Length, chunks, or only the closing
    // of the connection.
    enum class Framing { Length, Chunked, Close } framing = Framing::Length;
};

class LocalHttpServer {
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    // Answers every request whose path (query excluded) equals path; host "" matches any host.
    void route(const QByteArray& path, Handler handler, const QByteArray& host = {});
    void route(const QByteArray& path, const HttpResponse& fixed, const QByteArray& host = {});
    // Answers requests no route matched (default: 404).
    void fallback(Handler handler);

    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>" + path
    QString url(const QString& path = QStringLiteral("/")) const;
    // "127.0.0.1:<port>", for --proxy-server or a proxy setting.
    QString hostPort() const;

    QList<HttpRequest> requests() const;
    // Body bytes written to clients so far (chunk framing not counted).
    qint64 bodyBytesSent() const { return m_bodySent; }
    // Requests whose host equals host (lower-cased), in arrival order.
    QList<HttpRequest> requestsFor(const QByteArray& host) const;
    void clearRequests();

private:
    void acceptLoop();
    void serve(int fd);
    HttpResponse answer(const HttpRequest& req);

    int m_listenFd = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_bodySent{0};
    std::thread m_acceptThread;
    mutable std::mutex m_mutex;
    std::vector<std::thread> m_workers;
    struct Route { QByteArray host; QByteArray path; Handler handler; };
    std::vector<Route> m_routes;
    Handler m_fallback;
    QList<HttpRequest> m_requests;
};

// A proxy that wants Basic credentials ("user:password"): body for a request that sends them, 407
// asking for them otherwise.
LocalHttpServer::Handler proxyWanting(const QByteArray& credentials, const QByteArray& body);
