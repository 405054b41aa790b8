#pragma once
// One blocking HTTP GET over libcurl: the body goes into a file the caller opened, the answer's
// status code and "Location" header come back. Redirects are never followed here; the caller
// decides what to do with them.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QPair>
#include <QString>

class QFile;

namespace platform {

class HTTPSocket {
public:
    // None: direct, also when the environment names a proxy. System: libcurl's environment
    // proxy variables (http_proxy, https_proxy, no_proxy...). Manual: the given host and port.
    enum class ProxyMode { None, System, Manual };

    // A manual proxy must be a plain host (or "http://" and a host) with a port of 1 to 65535;
    // any other is refused by get() before anything is sent.
    void setProxy(ProxyMode mode, const QString& host = QString(), int port = 0);
    // Adds a request header; line breaks in name or value are dropped, so one header stays one line.
    // "Proxy-..." headers go to an HTTP proxy only, never to the server nor to another kind of proxy.
    void setRequestHeader(const QByteArray& name, const QByteArray& value);
    // Largest body taken, in bytes; a larger one stops the transfer and get() fails. 0: no cap.
    void setMaxBytes(qint64 maxBytes) { m_maxBytes = maxBytes; }

    // GETs url (http or https only) into file, which must be open for writing. Returns true
    // when an answer arrived (any status), false on no connection, error, time-out or a body
    // over the cap. timeoutSeconds <= 0 means no limit.
    bool get(const QString& url, QFile& file, int timeoutSeconds);
    // The same, ending at deadline (a deadline already passed sends nothing).
    bool get(const QString& url, QFile& file, const QDeadlineTimer& deadline);

    int status() const { return m_status; }
    bool hasLocation() const { return m_hasLocation; }
    QByteArray location() const { return m_location; }
    // libcurl's reason when get() returned false.
    QString errorText() const { return m_error; }
    // The last get() stopped because the body was over the cap.
    bool tooLarge() const { return m_tooLarge; }
    // Whether a manual proxy of this host and port can be used (see setProxy).
    static bool isUsableProxy(const QString& host, int port);

private:
    ProxyMode m_proxyMode = ProxyMode::None;
    QString m_proxyHost;
    int m_proxyPort = 0;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    qint64 m_maxBytes = 0;

    int m_status = 0;
    bool m_hasLocation = false;
    QByteArray m_location;
    QString m_error;
    bool m_tooLarge = false;
};

} // namespace platform
