// The blocking web fetch: proxy settings, the temporary file "temp.txt", redirects, 407.
#include "foundation/modUsefulFunctions.h"
#include "foundation/PrefKeys.h"

#include "foundation/Captions.h"
#include "platform/HTTPSocket.h"
#include "foundation/modVaultmere.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QUrl>

#include <cerrno>
#include <optional>
#include <fcntl.h>
#include <unistd.h>

namespace modUsefulFunctions {

namespace {

constexpr int kMaxRedirects = 10;

// The fetch's own file in the data folder. A link planted in its place is removed, never
// followed; the file is readable by its owner alone.
class TempFile {
public:
    TempFile()
    {
        const QString folder = getProgramFolder();
        if (folder.isEmpty())
            return;
        m_path = folder + QStringLiteral("/temp.txt");
        const QByteArray native = QFile::encodeName(m_path);
        if (::unlink(native.constData()) != 0 && errno != ENOENT)
            return;
        const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        if (!m_file.open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            return;
        }
        m_ok = true;
    }
    ~TempFile() { remove(); }

    bool isOk() const { return m_ok; }
    QFile& file() { return m_file; }

    bool readAll(QByteArray& out)
    {
        if (!m_file.flush() || !m_file.seek(0))
            return false;
        out = m_file.readAll();
        return m_file.error() == QFileDevice::NoError;
    }

    void remove()
    {
        if (m_file.isOpen())
            m_file.close();
        if (m_ok)
            ::unlink(QFile::encodeName(m_path).constData());
        m_ok = false;
    }

private:
    QString m_path;
    QFile m_file;
    bool m_ok = false;
};

bool isWebScheme(const QUrl& u)
{
    const QString s = u.scheme().toLower();
    return s == QLatin1String("http") || s == QLatin1String("https");
}

// The address a "Location" sends us to: as given when absolute, else resolved against the request.
QString redirectTarget(const QString& requested, const QByteArray& location)
{
    const QString loc = QString::fromUtf8(location);
    const QUrl u(loc);
    if (!u.isRelative())
        return loc;
    return QUrl(requested).resolved(u).toString(QUrl::FullyEncoded);
}

void proxyAuthenticationRequired(bool passwordSent)
{
    if (passwordSent)
        proxyPasswordRefused();
    modLanguages::myMsgBox(QStringLiteral("CONNECTION03"));
    if (showConnectionWindowHook)
        showConnectionWindowHook();
}

// Why nothing was fetched: in the connection test's area, else in a box, unless the caller waits
// quietly for its next fetch (the banner list). A keyring that did not give the password, or holds
// none, is told of once an action, however many fetches the action makes; a password it holds
// none of, or whose mark is damaged, is to be typed in the connection window, which then opens.
void proxySettingsUnread(const ProxySettings& proxy, QPlainTextEdit* area, bool tell)
{
    const bool keyring = proxy.keyringUnread || proxy.keyringMissing || proxy.markDamaged;
    const bool typeIt = proxy.keyringMissing || proxy.markDamaged;
    const QString key = proxy.markDamaged     ? QStringLiteral("PROXYPASSMARK")
                        : proxy.keyringMissing ? QStringLiteral("KEYRINGNOPASS")
                        : proxy.keyringUnread ? QStringLiteral("KEYRINGNOTREAD")
                                              : QStringLiteral("PROXYNOTREAD");
    if (area) {
        outputToTextarea(modLanguages::getCaption(QStringLiteral("MSG_") + key), area);
    } else if (tell && (!keyring || tellKeyringUnread())) {
        modLanguages::myMsgBox(key);
        if (typeIt && showConnectionWindowHook)
            showConnectionWindowHook();
    }
}

// One time budget for a whole redirect chain: each hop gets what is left of it.
QDeadlineTimer budgetFor(int timeoutSeconds)
{
    return QDeadlineTimer(qint64(timeoutSeconds > 0 ? timeoutSeconds : kDefaultFetchSeconds) * 1000);
}

// deadline: the budget of the chain this hop belongs to; none for its first hop, whose budget of
// timeoutSeconds begins once the proxy settings are read. A keyring's prompt for its own password
// is the parent's time, not the server's: an unlock typed late still serves the fetch.
FetchResult fetch(const QString& requested, QPlainTextEdit* area, int redirects, std::optional<QDeadlineTimer> deadline,
                  int timeoutSeconds, bool picture, bool tellUnread = true)
{
    QString url = requested;
    if (!picture)
        url.replace(QLatin1Char(' '), QLatin1String("%20"));

    FetchResult r;
    r.url = url;
    const ProxySettings proxy = readProxySettings(PasswordNeed::WhenSent);
    if (!proxy.read) {
        // Settings that could not be read are never taken for no proxy, nor a password that could
        // not be read for an empty one: nothing goes out.
        proxySettingsUnread(proxy, area, tellUnread);
        outputToTextarea(QString(), area);
        outputToTextarea(QString(), area);
        outputToTextarea(fetchResultText(r), area);
        return r;
    }
    if (!deadline)
        deadline = budgetFor(timeoutSeconds);
    platform::HTTPSocket socket;
    socket.setMaxBytes(picture ? kMaxPictureBytes : kMaxTextBytes);
    if (!proxy.useProxy) {
        socket.setProxy(proxy.automatic ? platform::HTTPSocket::ProxyMode::System : platform::HTTPSocket::ProxyMode::None);
        outputToTextarea(QStringLiteral("Proxy: None"), area);
    } else {
        socket.setProxy(platform::HTTPSocket::ProxyMode::Manual, proxy.server, proxy.port);
        outputToTextarea(QStringLiteral("Proxy Server: ") + proxy.server, area);
        outputToTextarea(QStringLiteral("Proxy Port: ") + QString::number(proxy.port), area);
        if (proxy.useAuth) {
            // One line: a header value never carries a line break.
            const QByteArray credentials = (proxy.user + QLatin1Char(':') + proxy.password).toUtf8().toBase64();
            socket.setRequestHeader("Proxy-Authorization", "Basic " + credentials);
            // Neither the password nor its Base64 is ever shown.
            outputToTextarea(QStringLiteral("Proxy Authorization: Basic (hidden)"), area);
        }
    }

    bool complete = false;
    bool readOk = false;
    QByteArray body;
    int status = 0;
    bool hasLocation = false;
    QByteArray location;
    {
        TempFile temp;
        if (!temp.isOk()) {
            r.outcome = FetchResult::Outcome::FileError;
        } else {
            complete = socket.get(url, temp.file(), *deadline);
            status = socket.status();
            hasLocation = socket.hasLocation();
            location = socket.location();
            if (complete)
                readOk = temp.readAll(body);
        }
        // The temporary file is gone before anything else happens, also before a redirect.
    }

    bool followed = false;
    if (r.outcome == FetchResult::Outcome::FileError) {
        // nothing more to decide
    } else if (!complete) {
        r.outcome = FetchResult::Outcome::ConnectionError;
    } else if (status == 301 || status == 302) {
        const QString target = hasLocation ? redirectTarget(url, location) : QString();
        if (!hasLocation || !isWebScheme(QUrl(target))) {
            r.outcome = FetchResult::Outcome::ConnectionError;
        } else if (target.compare(url, Qt::CaseInsensitive) == 0) {
            r.outcome = FetchResult::Outcome::InfiniteRedirects;
        } else if (redirects >= kMaxRedirects) {
            r.outcome = FetchResult::Outcome::TooManyRedirects;
        } else {
            r = fetch(target, area, redirects + 1, deadline, timeoutSeconds, picture, tellUnread);
            followed = true;
        }
    } else if (status == 407) {
        r.outcome = FetchResult::Outcome::AuthenticationRequired;
        proxyAuthenticationRequired(proxy.useProxy && proxy.useAuth);
    } else if (!readOk) {
        r.outcome = FetchResult::Outcome::FileError;
    } else {
        r.outcome = FetchResult::Outcome::Answer;
        r.status = status;
        r.body = body;
    }

    outputToTextarea(QString(), area);
    outputToTextarea(QString(), area);
    outputToTextarea(picture && followed ? QString() : fetchResultText(r), area);
    return r;
}

} // namespace

namespace {

// Fills p from the store. Its mode, host and port keep what the caller gave them under a mode
// other than "0", "1" and "3".
void readSettings(ProxySettings& p, PasswordNeed need)
{
    // Before the snapshot: the load may wait for the keyring, which no read transaction should.
    if (need == PasswordNeed::Always)
        takeProxyPassword();
    QString mode;
    {
        modVaultmere::PrefsSnapshot read;
        auto value = [&read](QLatin1StringView key, const QString& def) { return read.value(key, def).value_or(def); };
        p.useAuth = value(prefKeys::bProxyAuth, QStringLiteral("False")).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
        p.user = value(prefKeys::sProxyUser, QString());
        mode = value(prefKeys::iProxy, QStringLiteral("1"));
        if (mode == QLatin1String("0") || mode == QLatin1String("1")) {
            p.useProxy = false;
        } else if (mode == QLatin1String("3")) {
            p.useProxy = true;
            p.server = value(prefKeys::sProxyServer, QString());
            p.port = cInt(value(prefKeys::iProxyPort, QStringLiteral("80")));
            p.useAuth = cBool(value(prefKeys::bProxyAuth, QStringLiteral("False")));
        }
        p.read = !read.failed();
    }
    p.automatic = mode == QLatin1String("1");
    if (!p.read) {
        p = ProxySettings();
        p.read = false;
        p.passwordRead = false;
        return;
    }
    const bool sent = p.useProxy && p.useAuth;
    if (need == PasswordNeed::WhenSent && sent)
        takeProxyPassword();
    p.passwordRead = proxyPasswordTaken();
    p.password = p.passwordRead ? getProxyPassword() : QString();
    p.keyringUnread = !p.passwordRead && proxyPasswordKeyringUnread();
    p.keyringMissing = !p.passwordRead && proxyPasswordNotInKeyring();
    p.markDamaged = !p.passwordRead && proxyPasswordMarkDamaged();
    // A window shows the rest of what it read; a fetch that would send the password sends nothing.
    if (need == PasswordNeed::WhenSent && sent && !p.passwordRead)
        p.read = false;
}

} // namespace

bool getProxySettings(bool& useProxy, QString& server, int& port, bool& useAuth, QString& user, QString& password)
{
    ProxySettings p;
    p.useProxy = useProxy;
    p.server = server;
    p.port = port;
    readSettings(p, PasswordNeed::Always);
    if (!p.read || !p.passwordRead)
        p = ProxySettings();
    useProxy = p.useProxy;
    server = p.server;
    port = p.port;
    useAuth = p.useAuth;
    user = p.user;
    password = p.password;
    return p.read && p.passwordRead;
}

ProxySettings readProxySettings(PasswordNeed need)
{
    ProxySettings p;
    readSettings(p, need);
    return p;
}

void outputToTextarea(const QString& text, QPlainTextEdit* area)
{
    if (!area)
        return;
    QTextCursor c(area->document());
    c.movePosition(QTextCursor::End);
    c.insertText(text + QLatin1Char('\n'));
}

QString fetchResultText(const FetchResult& r)
{
    switch (r.outcome) {
    case FetchResult::Outcome::Answer:
        return QString::fromUtf8(r.body);
    case FetchResult::Outcome::ConnectionError:
        return QStringLiteral("Connection Error");
    case FetchResult::Outcome::TooManyRedirects:
        return modLanguages::getCaption(QStringLiteral("MSG_CONNECTION01"));
    case FetchResult::Outcome::InfiniteRedirects:
        return modLanguages::getCaption(QStringLiteral("MSG_CONNECTION02"));
    case FetchResult::Outcome::AuthenticationRequired:
        return modLanguages::getCaption(QStringLiteral("MSG_CONNECTION04"));
    case FetchResult::Outcome::FileError:
        break;
    }
    return QString();
}

FetchResult fetchURL(const QString& url, QPlainTextEdit* area, int timeout, bool tellUnread)
{
    return fetch(url, area, 0, std::nullopt, timeout, false, tellUnread);
}

QString getURLSource(const QString& url, QPlainTextEdit* area, int redirects, int timeout)
{
    return fetchResultText(fetch(url, area, redirects, std::nullopt, timeout, false));
}

QImage getPictureSource(const QString& url, QPlainTextEdit* area, int redirects, int timeout)
{
    const FetchResult r = fetch(url, area, redirects, std::nullopt, timeout, true);
    // Only a successful answer is a picture: an error page never is, whatever it holds.
    if (!r.isSuccess())
        return QImage();
    return readPictureBytes(r.body);
}

} // namespace modUsefulFunctions
