#include "kidmode/ThumbIndex.h"

#include "platform/WriteAtomic.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QList>
#include <QUrl>

#include <algorithm>

#include <sys/stat.h>

namespace modKidBrowser {

namespace {

const QByteArray kHeader = "kbthumbs 1";
// Far more than an entry takes (names of at most 255 bytes, percent-encoded, and a short source).
constexpr qint64 kMaxLineBytes = 8192;

QByteArray encoded(const QString& text)
{
    return QUrl::toPercentEncoding(text);
}

QString decoded(const QByteArray& bytes)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(bytes));
}

bool parseStamp(const QByteArray& text, FileStamp& out)
{
    const QList<QByteArray> parts = text.split(':');
    if (parts.size() != 4)
        return false;
    bool ok[4] = {};
    out.size = parts[0].toLongLong(&ok[0]);
    out.mtimeNs = parts[1].toLongLong(&ok[1]);
    out.ctimeNs = parts[2].toLongLong(&ok[2]);
    out.inode = parts[3].toULongLong(&ok[3]);
    return ok[0] && ok[1] && ok[2] && ok[3] && out.isFile();
}

} // namespace

QString FileStamp::text() const
{
    return QStringLiteral("%1:%2:%3:%4").arg(size).arg(mtimeNs).arg(ctimeNs).arg(inode);
}

FileStamp stampOf(const QString& path)
{
    FileStamp s;
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return s;
    s.size = qint64(st.st_size);
    s.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.ctimeNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    s.inode = quint64(st.st_ino);
    return s;
}

QString ThumbIndex::fileName()
{
    return QStringLiteral("kbthumbs.idx");
}

ThumbIndex::ThumbIndex(const QString& folder, const QString& indexFolder, qsizetype sites)
    : m_folder(folder)
{
    if (m_folder.isEmpty() || indexFolder.isEmpty())
        return;
    m_indexPath = m_folder + QLatin1Char('/') + indexFolder + QLatin1Char('/') + fileName();
    // A regular file only: opening a pipe could wait forever.
    QFile f(m_indexPath);
    if (!QFileInfo(m_indexPath).isFile() || !f.open(QIODevice::ReadOnly))
        return;
    // Each site has at most its picture and a resized copy; more lines than that are damage,
    // and a damaged index is read no further than its first line that is no entry.
    const qsizetype maxEntries = 2 * std::max<qsizetype>(sites, 0) + 16;
    auto nextLine = [&f](QByteArray& line) {
        line = f.readLine(kMaxLineBytes + 1);
        if (!line.endsWith('\n'))
            return false;   // the end, a line too long, or a line cut short
        line.chop(1);
        return true;
    };
    QByteArray line;
    if (!nextLine(line) || line != kHeader)
        return;
    for (qsizetype n = 0; n < maxEntries && nextLine(line); ++n) {
        // kind, name, width, height, stamp, source
        const QList<QByteArray> f6 = line.split('\t');
        if (f6.size() != 6)
            break;
        Entry e;
        bool okKind = false, okW = false, okH = false;
        const int kind = f6[0].toInt(&okKind);
        const int w = f6[2].toInt(&okW);
        const int h = f6[3].toInt(&okH);
        if (!okKind || kind < BuiltIn || kind > Resized || !okW || !okH || !parseStamp(f6[4], e.stamp))
            break;
        const QString name = decoded(f6[1]);
        if (name.isEmpty())
            break;
        e.kind = Kind(kind);
        e.size = QSize(w, h);
        e.source = decoded(f6[5]);
        m_entries.insert(name, std::move(e));
    }
}

bool ThumbIndex::current(const QString& name, const QString& source)
{
    auto it = m_entries.find(name);
    if (it == m_entries.end() || it->source != source)
        return false;
    if (stampOf(m_folder + QLatin1Char('/') + name) != it->stamp)
        return false;
    it->used = true;
    return true;
}

void ThumbIndex::record(const QString& name, Kind kind, const QString& source, QSize size)
{
    if (m_folder.isEmpty())
        return;
    const FileStamp stamp = stampOf(m_folder + QLatin1Char('/') + name);
    if (!stamp.isFile()) {
        m_changed = m_entries.remove(name) > 0 || m_changed;
        return;
    }
    Entry& e = m_entries[name];
    e.kind = kind;
    e.stamp = stamp;
    e.size = size;
    e.source = source;
    e.used = true;
    m_changed = true;
}

QSize ThumbIndex::pictureSize(const QString& name, const FileStamp& stamp)
{
    auto it = m_entries.find(name);
    if (it != m_entries.end() && it->stamp == stamp) {
        it->used = true;
        return it->size;
    }
    QImageReader reader(m_folder + QLatin1Char('/') + name);
    const QSize size = reader.size();
    if (!size.isValid())
        return {};
    // A probe stands beside no source: it only spares the next build reading the header.
    Entry& e = m_entries[name];
    e = Entry{Probe, stamp, size, QString(), true};
    m_changed = true;
    return size;
}

void ThumbIndex::save(int kinds)
{
    if (m_indexPath.isEmpty())
        return;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if ((kinds & (1 << it->kind)) && !it->used) {
            it = m_entries.erase(it);
            m_changed = true;
        } else {
            ++it;
        }
    }
    if (!m_changed)
        return;
    QByteArray out = kHeader + '\n';
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        out += QByteArray::number(int(it->kind)) + '\t' + encoded(it.key()) + '\t' + QByteArray::number(it->size.width())
            + '\t' + QByteArray::number(it->size.height()) + '\t' + it->stamp.text().toLatin1() + '\t'
            + encoded(it->source) + '\n';
    }
    // A failed write leaves the old index: pictures it no longer describes are only made again.
    if (platform::writeAtomic(m_indexPath, out))
        m_changed = false;
}

} // namespace modKidBrowser
