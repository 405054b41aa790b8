// Conversions, data folder, URL parts and pictures. The web fetch and window geometry
// live in their own files.
#include "foundation/modUsefulFunctions.h"

#include "foundation/Captions.h"
#include "platform/Seams.h"
#include "platform/WriteAtomic.h"
#include "foundation/modGlobals.h"
#include "foundation/modTessaro.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QStandardPaths>

#include <algorithm>
#include <climits>
#include <cmath>

namespace modUsefulFunctions {

// --- conversions and data folder ---

QDateTime Now()
{
    return QDateTime::currentDateTime();
}

QString sqlDateTime(const QDateTime& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

int cInt(const QString& s)
{
    // The decimal number the text begins with; the fraction is dropped and the value is
    // clamped to the Int32 range rather than wrapping.
    qsizetype i = 0;
    const qsizetype n = s.size();
    bool negative = false;
    if (i < n && (s[i] == u'-' || s[i] == u'+')) {
        negative = s[i] == u'-';
        ++i;
    }
    qint64 value = 0;
    bool any = false;
    for (; i < n && s[i] >= u'0' && s[i] <= u'9'; ++i) {
        any = true;
        if (value <= qint64(INT_MAX) + 1)
            value = value * 10 + (s[i].unicode() - u'0');
    }
    if (!any)
        return 0;
    if (negative)
        value = -value;
    return int(std::clamp<qint64>(value, INT_MIN, INT_MAX));
}

bool isNumericText(const QString& s)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    if (i < n && (s[i] == u'-' || s[i] == u'+'))
        ++i;
    qsizetype digits = 0;
    for (; i < n && s[i] >= u'0' && s[i] <= u'9'; ++i)
        ++digits;
    if (i < n && s[i] == u'.') {
        ++i;
        for (; i < n && s[i] >= u'0' && s[i] <= u'9'; ++i)
            ++digits;
    }
    return digits > 0 && i == n;
}

QString arrowStep(const QString& text, bool up, int floor)
{
    const qint64 v = qint64(cInt(text)) + (up ? 1 : -1);
    return QString::number(std::clamp<qint64>(v, std::max<qint64>(floor, INT_MIN), INT_MAX));
}

bool cBool(const QString& s)
{
    return s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s == QLatin1String("1")
        || s == QLatin1String("-1");
}

QString lcase(const QString& s)
{
    return s.toLower();
}

void AdjustButtons(QWidget*)
{
}

QString getApplicationData()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString getPreferences()
{
    return getApplicationData();
}

QString getProgramFolder()
{
    const QString base = getApplicationData();
    if (base.isEmpty() || modTessaro::rbProgName.isEmpty())
        return {};
    const QString folder = base + QLatin1Char('/') + modTessaro::rbProgName;
    if (!QFileInfo(folder).isDir())
        QDir().mkpath(folder); // a failure shows up in the caller's file operation
    return folder;
}

// --- URL parts ---

namespace {
const QString kSep = QStringLiteral("://");

// The host: the text between the first and the second "://" (or the whole address when it
// has none), up to its first "/".
QString urlHost(const QString& url, QString* scheme)
{
    QString rest = url;
    scheme->clear();
    const qsizetype at = url.indexOf(kSep);
    if (at >= 0) {
        *scheme = url.left(at);
        rest = url.mid(at + kSep.size());
        const qsizetype second = rest.indexOf(kSep);
        if (second >= 0)
            rest.truncate(second);
    }
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    return slash >= 0 ? rest.left(slash) : rest;
}

QString urlRemainder(const QString& url)
{
    const qsizetype n = url.size() - getURLBase(url).size();
    return n > 0 ? url.right(n) : QString();
}

QString hostOfBase(const QString& url)
{
    QString host = getURLBase(url);
    const qsizetype at = host.indexOf(kSep);
    if (at >= 0)
        host = host.mid(at + kSep.size());
    return host;
}
} // namespace

QString getURLBase(const QString& url)
{
    QString scheme;
    const QString host = urlHost(url, &scheme);
    return scheme.isEmpty() ? host : scheme + kSep + host;
}

QString getURLDirectory(const QString& url)
{
    const QString rem = urlRemainder(url);
    return rem.size() < 2 ? QStringLiteral("/") : rem;
}

QString getURLFile(const QString& url)
{
    return urlRemainder(url);
}

QString getURLDomain(const QString& url)
{
    const QString host = hostOfBase(url);
    if (host.count(QLatin1Char('.')) < 2)
        return host;
    return host.mid(host.indexOf(QLatin1Char('.')) + 1);
}

QString getURLSubDomain(const QString& url)
{
    const QString host = hostOfBase(url);
    const qsizetype dots = host.count(QLatin1Char('.'));
    if (dots == 0)
        return host;
    if (dots == 1)
        return QStringLiteral("www");
    return host.left(host.indexOf(QLatin1Char('.')));
}

QString getURLExtension(const QString& url)
{
    QString ext = url.mid(url.lastIndexOf(QLatin1Char('.')) + 1);
    for (QChar stop : {u'?', u'#', u'&'}) {
        const qsizetype at = ext.indexOf(stop);
        if (at >= 0)
            ext.truncate(at);
    }
    if (ext.endsWith(QLatin1Char('/')))
        return QStringLiteral("directory");
    return ext.toLower();
}

// --- pictures ---

QImage resizeImage(const QImage& pic, int width, int height, bool keepAspect, int maxWidth, int maxHeight)
{
    if (pic.isNull() || pic.width() <= 0 || pic.height() <= 0)
        return {};

    double f = 0;
    qint64 w = width;
    qint64 h = height;
    if (keepAspect) {
        f = pic.height() < pic.width() ? double(width) / pic.width() : double(height) / pic.height();
        w = qint64(std::clamp(pic.width() * f, 0.0, double(INT_MAX)));
        h = qint64(std::clamp(pic.height() * f, 0.0, double(INT_MAX)));
    }
    w = std::max<qint64>(w, 0);
    h = std::max<qint64>(h, 0);

    if (maxWidth > 0 || maxHeight > 0) {
        while (w > maxWidth || h > maxHeight) {
            const qint64 dw = std::max<qint64>(0, qint64(double(w) / 50 * f));
            const qint64 dh = std::max<qint64>(0, qint64(double(h) / 50 * f));
            if (dw == 0 && dh == 0) {
                // The steps no longer shrink anything: one-pixel steps would end exactly at
                // the bounds, so go there at once.
                w = std::min<qint64>(w, std::max(maxWidth, 0));
                h = std::min<qint64>(h, std::max(maxHeight, 0));
                break;
            }
            w = std::max<qint64>(0, w - dw);
            h = std::max<qint64>(0, h - dh);
        }
    }

    if (w <= 0 || h <= 0)
        w = h = 1; // a side of nothing: the smallest picture there is
    QImage out(int(std::min<qint64>(w, INT_MAX)), int(std::min<qint64>(h, INT_MAX)), QImage::Format_RGB32);
    if (out.isNull())
        return {}; // too large to allocate
    out.fill(Qt::white);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(0, 0, out.width(), out.height()), pic);
    p.end();
    return out;
}

namespace {

QImage readLimited(QImageReader& reader)
{
    // The header tells the size before any pixel is allocated; a picture that claims more
    // than the limit is refused without decoding.
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() * 4 > qint64(kPictureDecodeLimitMiB) * 1024 * 1024)
        return {};
    reader.setAutoTransform(true);
    QImage pic;
    if (!reader.read(&pic))
        return {};
    return pic;
}

} // namespace

QImage readPictureFile(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    QImageReader reader(path);
    return readLimited(reader);
}

QImage readPictureBytes(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);   // shares the bytes, no copy
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    return readLimited(reader);
}

QString choosePictureFile(QWidget* parent)
{
    auto caption = [](const char* key) { return modLanguages::getCaption(QLatin1String(key)); };
    platform::OpenFileRequest request;
    request.prompt = caption("MSG_SELECT") + QLatin1Char(' ') + caption("MSG_IMAGE") + QLatin1Char(':');
    request.actionLabel = caption("MSG_OPEN") + QLatin1Char(' ') + caption("MSG_IMAGE");
    request.cancelLabel = caption("MSG_CANCEL");
    request.title = request.actionLabel;
    if (!modGlobals::lastFolder.isEmpty() && QFileInfo(modGlobals::lastFolder).isDir())
        request.initialFolder = modGlobals::lastFolder;
    const QString chosen = platform::chooseOpenFile(request, parent);
    if (!chosen.isEmpty())
        modGlobals::lastFolder = QFileInfo(chosen).absolutePath();
    return chosen;
}

QImage StringToPicture(const QByteArray& data, const QString& fileName)
{
    // The cache name is one file in the data folder, never a path.
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName == QLatin1String(".")
        || fileName == QLatin1String(".."))
        return {};
    const QString folder = getProgramFolder();
    if (folder.isEmpty())
        return {};
    const QString path = folder + QLatin1Char('/') + fileName;

    if (QFileInfo::exists(path)) {
        QImage cached(path);
        if (!cached.isNull())
            return cached;
        // A cache file that does not decode is replaced, but only by data that does.
        if (QImage::fromData(data).isNull())
            return {};
    }

    if (!platform::writeAtomic(path, data))
        return {};
    return QImage(path);
}

} // namespace modUsefulFunctions
