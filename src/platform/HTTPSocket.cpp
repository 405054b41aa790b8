#include "platform/HTTPSocket.h"

#include <QFile>

#include <curl/curl.h>

#include <climits>
#include <mutex>

namespace platform {

namespace {

void ensureCurlInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

QByteArray oneLine(QByteArray s)
{
    s.replace('\r', QByteArray());
    s.replace('\n', QByteArray());
    return s;
}

struct Transfer {
    QFile* file = nullptr;
    qint64 maxBytes = 0;
    qint64 received = 0;
    bool writeFailed = false;
    bool tooLarge = false;
    bool hasLocation = false;
    QByteArray location;
};

size_t writeBody(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const qint64 n = qint64(size * count);
    // Counted here too: a body without Content-Length (or with a false one) is only known as
    // it arrives.
    t->received += n;
    if (t->maxBytes > 0 && t->received > t->maxBytes) {
        t->tooLarge = true;
        return 0;
    }
    if (t->file->write(data, n) != n) {
        t->writeFailed = true;
        return 0; // makes libcurl stop with a write error
    }
    return size_t(n);
}

size_t readHeader(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const QByteArray line(data, qsizetype(size * count));
    // A new status line starts a new answer (a proxy's CONNECT reply, "100 Continue"):
    // only the last answer's headers count.
    if (line.startsWith("HTTP/")) {
        t->hasLocation = false;
        t->location.clear();
    } else {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "location") {
            t->hasLocation = true;
            t->location = line.mid(colon + 1).trimmed();
        }
    }
    return size * count;
}

} // namespace

void HTTPSocket::setProxy(ProxyMode mode, const QString& host, int port)
{
    m_proxyMode = mode;
    m_proxyHost = host;
    m_proxyPort = port;
}

void HTTPSocket::setRequestHeader(const QByteArray& name, const QByteArray& value)
{
    m_headers.append({oneLine(name), oneLine(value)});
}

bool HTTPSocket::isUsableProxy(const QString& host, int port)
{
    if (port < 1 || port > 65535)
        return false;
    QString h = host.trimmed();
    const qsizetype sep = h.indexOf(QLatin1String("://"));
    if (sep >= 0) {
        // Any other scheme (socks4, socks5, https...) is a proxy that "Proxy-..." headers
        // never reach: the server would get them instead.
        if (h.left(sep).compare(QLatin1String("http"), Qt::CaseInsensitive) != 0)
            return false;
        h = h.mid(sep + 3);
    }
    return !h.isEmpty();
}

bool HTTPSocket::get(const QString& url, QFile& file, int timeoutSeconds)
{
    return get(url, file, timeoutSeconds > 0 ? QDeadlineTimer(qint64(timeoutSeconds) * 1000) : QDeadlineTimer::Forever);
}

bool HTTPSocket::get(const QString& url, QFile& file, const QDeadlineTimer& deadline)
{
    ensureCurlInit();
    m_status = 0;
    m_hasLocation = false;
    m_location.clear();
    m_error.clear();
    m_tooLarge = false;

    if (m_proxyMode == ProxyMode::Manual && !isUsableProxy(m_proxyHost, m_proxyPort)) {
        m_error = QStringLiteral("unusable proxy setting");
        return false;
    }
    long timeoutMs = 0;
    if (!deadline.isForever()) {
        const qint64 left = deadline.remainingTime();
        if (left <= 0) {
            m_error = QStringLiteral("time-out");
            return false;
        }
        timeoutMs = long(qMin<qint64>(left, LONG_MAX));
    }

    CURL* curl = curl_easy_init();
    if (!curl) {
        m_error = QStringLiteral("libcurl could not start");
        return false;
    }

    Transfer t;
    t.file = &file;
    t.maxBytes = m_maxBytes;
    const QByteArray urlBytes = url.toUtf8();
    const QByteArray proxyHost = oneLine(m_proxyHost.trimmed().toUtf8());
    // Headers meant for the proxy ("Proxy-...") go in libcurl's proxy list, which it sends only
    // to an HTTP proxy: in the request itself for plain http, in the CONNECT request for https.
    // A direct request or a request through a SOCKS proxy never carries them.
    curl_slist* headers = nullptr;
    curl_slist* proxyHeaders = nullptr;
    for (const auto& h : m_headers) {
        const QByteArray line = h.first + ": " + h.second;
        if (h.first.toLower().startsWith("proxy-"))
            proxyHeaders = curl_slist_append(proxyHeaders, line.constData());
        else
            headers = curl_slist_append(headers, line.constData());
    }

    curl_easy_setopt(curl, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
#else
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
    if (m_maxBytes > 0)
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(m_maxBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, readHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
    if (headers)
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_HEADEROPT, long(CURLHEADER_SEPARATE));
    if (proxyHeaders)
        curl_easy_setopt(curl, CURLOPT_PROXYHEADER, proxyHeaders);

    switch (m_proxyMode) {
    case ProxyMode::None:
        // An empty proxy turns off the environment's proxy variables as well.
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
        break;
    case ProxyMode::System:
        break;
    case ProxyMode::Manual:
        curl_easy_setopt(curl, CURLOPT_PROXY, proxyHost.constData());
        curl_easy_setopt(curl, CURLOPT_PROXYTYPE, long(CURLPROXY_HTTP));
        curl_easy_setopt(curl, CURLOPT_PROXYPORT, long(m_proxyPort));
        break;
    }

    const CURLcode rc = curl_easy_perform(curl);
    long code = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    long connectCode = 0;
    curl_easy_getinfo(curl, CURLINFO_HTTP_CONNECTCODE, &connectCode);
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);
    curl_slist_free_all(proxyHeaders);

    if (rc == CURLE_OK) {
        m_status = int(code);
        m_hasLocation = t.hasLocation;
        m_location = t.location;
        return true;
    }
    // A proxy refusing the tunnel of an https request still gave an answer.
    if (connectCode == 407) {
        m_status = 407;
        return true;
    }
    m_tooLarge = t.tooLarge || rc == CURLE_FILESIZE_EXCEEDED;
    if (m_tooLarge)
        m_error = QStringLiteral("the answer is larger than %1 bytes").arg(m_maxBytes);
    else if (t.writeFailed)
        m_error = QStringLiteral("could not write the answer to its file");
    else
        m_error = QString::fromUtf8(curl_easy_strerror(rc));
    return false;
}

} // namespace platform
