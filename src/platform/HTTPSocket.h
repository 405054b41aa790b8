#pragma once
// One blocking HTTP GET over libcurl: the body goes into a file the caller opened, the answer's
// status code and "Location" header come back. Redirects are never followed here; the caller
// decides what to do with them.
#include <QByteArray>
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

    void setProxy(ProxyMode mode, const QString& host = QString(), int port = 0);
    // Adds a request header; line breaks in name or value are dropped, so one header stays one line.
    void setRequestHeader(const QByteArray& name, const QByteArray& value);

    // GETs url (http or https only) into file, which must be open for writing. Returns true
    // when an answer arrived (any status), false on no connection, error or time-out.
    // timeoutSeconds <= 0 means no limit.
    bool get(const QString& url, QFile& file, int timeoutSeconds);

    int status() const { return m_status; }
    bool hasLocation() const { return m_hasLocation; }
    QByteArray location() const { return m_location; }
    // libcurl's reason when get() returned false.
    QString errorText() const { return m_error; }

private:
    ProxyMode m_proxyMode = ProxyMode::None;
    QString m_proxyHost;
    int m_proxyPort = 0;
    QList<QPair<QByteArray, QByteArray>> m_headers;

    int m_status = 0;
    bool m_hasLocation = false;
    QByteArray m_location;
    QString m_error;
};

} // namespace platform
