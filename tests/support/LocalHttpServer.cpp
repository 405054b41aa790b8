/*
 * Serves each accepted connection on its own thread. The accept thread polls the listening socket,
 * and each worker reads one request head, records it, picks a handler and writes one response
 * before closing. Routes, the fallback, the worker list and the recorded requests all share
 * m_mutex, while m_stop and the body byte count are atomics read without it. The destructor sets
 * m_stop first, which both loops check at least every 100 ms poll, then joins the accept thread
 * before the workers so that no worker is added after the list is taken.
 */
#include "LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace {

// Gives the reason phrase for the status line; any status not listed gets the generic phrase, so
// any status code can still be sent.
QByteArray reasonFor(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 404: return "Not Found";
    case 407: return "Proxy Authentication Required";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

// Loops because send may write only part of the buffer, and returns false on an error or a closed
// peer. MSG_NOSIGNAL keeps a client that hung up from raising SIGPIPE, which would otherwise end
// the test program.
bool sendAll(int fd, const QByteArray& data)
{
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::send(fd, p, size_t(left), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

} // namespace

// Binding port 0 lets the system pick a free port, which getsockname then reads back into m_port.
// The accept thread starts last, after m_port and the fallback are set.
LocalHttpServer::LocalHttpServer()
{
    m_fallback = [](const HttpRequest&) {
        HttpResponse r;
        r.status = 404;
        r.body = "<html><body>Not found</body></html>";
        return r;
    };
    m_listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    // SO_REUSEADDR lets the bind succeed while connections of an earlier run still linger on the
    // address.
    int one = 1;
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    ::bind(m_listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(m_listenFd, 64);
    socklen_t len = sizeof addr;
    ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    m_acceptThread = std::thread([this] { acceptLoop(); });
}

// Shutting down the listening socket wakes the poll in acceptLoop, and m_stop then ends it.
// Workers are swapped out under the lock and joined outside it, because a worker takes m_mutex
// itself to record its request and would block against a join held under the lock.
LocalHttpServer::~LocalHttpServer()
{
    m_stop = true;
    ::shutdown(m_listenFd, SHUT_RDWR);
    ::close(m_listenFd);
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        workers.swap(m_workers);
    }
    for (auto& t : workers)
        if (t.joinable())
            t.join();
}

// Routes keep their order of registration and answer takes the first match, so an earlier route
// for the same path and host wins over a later one. The host is lower-cased here to compare with
// HttpRequest::host.
void LocalHttpServer::route(const QByteArray& path, Handler handler, const QByteArray& host)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_routes.push_back({host.toLower(), path, std::move(handler)});
}

// Each request gets its own copy of the response captured by value.
void LocalHttpServer::route(const QByteArray& path, const HttpResponse& fixed, const QByteArray& host)
{
    route(path, [fixed](const HttpRequest&) { return fixed; }, host);
}

void LocalHttpServer::fallback(Handler handler)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fallback = std::move(handler);
}

QString LocalHttpServer::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

QString LocalHttpServer::hostPort() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

QList<HttpRequest> LocalHttpServer::requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

QList<HttpRequest> LocalHttpServer::requestsFor(const QByteArray& host) const
{
    // Works on the copy returned by requests(), so the lock is not held while filtering; the
    // argument is lower-cased to compare with the stored host.
    QList<HttpRequest> out;
    for (const auto& r : requests())
        if (r.host == host.toLower())
            out.append(r);
    return out;
}

void LocalHttpServer::clearRequests()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.clear();
}

// The 100 ms poll timeout bounds how long the loop takes to see m_stop. Each accepted socket gets
// a new worker thread, and threads are joined only in the destructor, so the list grows by one per
// connection.
void LocalHttpServer::acceptLoop()
{
    while (!m_stop) {
        pollfd p{m_listenFd, POLLIN, 0};
        const int ready = ::poll(&p, 1, 100);
        if (ready <= 0)
            continue;
        const int fd = ::accept(m_listenFd, nullptr, nullptr);
        if (fd < 0)
            continue;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_workers.emplace_back([this, fd] { serve(fd); });
    }
}

// Reads until the blank line that ends the head, or until 1 MiB (1 << 20) has arrived, and closes
// without an answer if no head came. Lines are split on LF and trimmed, so both CR-LF and bare LF
// lines parse.
void LocalHttpServer::serve(int fd)
{
    QByteArray buf;
    char chunk[4096];
    // Read the head of the request; bodies are not used by any client here.
    while (!buf.contains("\r\n\r\n") && buf.size() < 1 << 20 && !m_stop) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            break;
        buf.append(chunk, n);
    }
    const qsizetype headEnd = buf.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        ::close(fd);
        return;
    }
    const QList<QByteArray> lines = buf.left(headEnd).split('\n');
    HttpRequest req;
    // The request line splits on spaces into method, target and version; a missing part comes back
    // empty from value().
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    req.method = first.value(0);
    req.target = first.value(1);
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        // colon > 0 skips lines without a name, such as one that starts with ':'.
        if (colon > 0)
            req.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    QByteArray hostPort;
    if (req.target.startsWith("http://") || req.target.startsWith("https://")) {
        req.viaProxy = true;
        const QByteArray rest = req.target.mid(req.target.indexOf("://") + 3);
        const qsizetype slash = rest.indexOf('/');
        hostPort = slash < 0 ? rest : rest.left(slash);
        req.path = slash < 0 ? QByteArray("/") : rest.mid(slash);
    } else {
        hostPort = req.headers.value("host");
        req.path = req.target;
    }
    const qsizetype colon = hostPort.lastIndexOf(':');
    req.host = (colon > 0 ? hostPort.left(colon) : hostPort).toLower();
    {
        // The request is recorded before the handler runs or any delay starts, so a test can see
        // that it arrived even while the answer is held back.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.append(req);
    }
    const HttpResponse resp = answer(req);
    // Sleeps in 20 ms steps so that m_stop set by the destructor cuts the delay short instead of
    // holding up the join.
    if (resp.delayMs > 0) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(resp.delayMs);
        while (!m_stop && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(resp.status) + ' ' + reasonFor(resp.status) + "\r\n";
    if (!resp.contentType.isEmpty())
        out += "Content-Type: " + resp.contentType + "\r\n";
    for (const auto& h : resp.headers)
        out += h.first + ": " + h.second + "\r\n";
    using Framing = HttpResponse::Framing;
    // Content-Length counts the body plus fillBytes, so a 10-byte body with fillBytes 100000
    // announces 100010. Close framing sends neither header, and the body ends only with the close
    // below.
    if (resp.framing == Framing::Length)
        out += "Content-Length: " + QByteArray::number(resp.body.size() + resp.fillBytes) + "\r\n";
    else if (resp.framing == Framing::Chunked)
        out += "Transfer-Encoding: chunked\r\n";
    out += "Connection: close\r\n\r\n";
    bool sending = sendAll(fd, out);
    // The body in pieces, so that a huge one is never held and a client that hangs up stops it.
    auto sendPiece = [&](const QByteArray& piece) {
        // Once a send fails, later pieces are skipped. Empty pieces are skipped too, because in
        // chunked framing an empty chunk would read as the end marker.
        if (!sending || piece.isEmpty() || m_stop)
            return;
        // The chunk size is in hex, so a 65536-byte piece goes out as "10000\r\n", then the data,
        // then "\r\n".
        const QByteArray framed = resp.framing == Framing::Chunked
            ? QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n"
            : piece;
        sending = sendAll(fd, framed);
        if (sending)
            m_bodySent += piece.size();
    };
    // A HEAD answer keeps the headers, including the Content-Length of the full body, but sends no
    // body.
    if (req.method != "HEAD") {
        sendPiece(resp.body);
        // Fill goes out in 64 KiB pieces of 'x' and the last piece is trimmed, so fillBytes 70000
        // sends 65536 and then 4464.
        const QByteArray fill(64 * 1024, 'x');
        for (qint64 left = resp.fillBytes; left > 0 && sending && !m_stop; left -= fill.size())
            sendPiece(left >= fill.size() ? fill : fill.left(left));
        // The zero-length chunk ends a chunked body; it is left out when an earlier send failed.
        if (sending && resp.framing == Framing::Chunked)
            sendAll(fd, "0\r\n\r\n");
    }
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
}

// The query is cut off before matching, so "/page?x=1" matches a route for "/page". Only the
// handler is copied under the lock, and it runs after the lock is released, so a slow handler does
// not hold up other workers or calls to route().
HttpResponse LocalHttpServer::answer(const HttpRequest& req)
{
    Handler handler;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        QByteArray pathOnly = req.path;
        const qsizetype q = pathOnly.indexOf('?');
        if (q >= 0)
            pathOnly.truncate(q);
        for (const auto& r : m_routes) {
            if (r.path == pathOnly && (r.host.isEmpty() || r.host == req.host)) {
                handler = r.handler;
                break;
            }
        }
        if (!handler)
            handler = m_fallback;
    }
    return handler(req);
}

// Builds the expected header value once, so credentials "u:p" become "Basic dTpw". The comparison
// is exact, so any other value, including a missing header, gets 407 with a Proxy-Authenticate
// challenge.
LocalHttpServer::Handler proxyWanting(const QByteArray& credentials, const QByteArray& body)
{
    const QByteArray wanted = "Basic " + credentials.toBase64();
    return [wanted, body](const HttpRequest& r) {
        HttpResponse a;
        if (r.headers.value("proxy-authorization") != wanted) {
            a.status = 407;
            a.headers << qMakePair(QByteArray("Proxy-Authenticate"), QByteArray("Basic realm=\"p\""));
        } else {
            a.body = body;
        }
        return a;
    };
}
