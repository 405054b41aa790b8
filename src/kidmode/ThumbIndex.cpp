#include "kidmode/ThumbIndex.h"

#include "platform/WriteAtomic.h"

#include <QFile>
#include <QImageReader>
#include <QList>
#include <QUrl>

#include <sys/stat.h>

namespace modKidBrowser {

namespace {

const QByteArray kHeader = "kbthumbs 1";
// An index of a few hundred thousand pictures; anything bigger is damage and is read as none.
constexpr qint64 kMaxIndexBytes = 64 * 1024 * 1024;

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

ThumbIndex::ThumbIndex(const QString& folder) : m_folder(folder)
{
    if (m_folder.isEmpty())
        return;
    QFile f(m_folder + QLatin1Char('/') + fileName());
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxIndexBytes)
        return;
    const QByteArray all = f.read(kMaxIndexBytes);
    const QList<QByteArray> lines = all.split('\n');
    if (lines.isEmpty() || lines.first() != kHeader)
        return;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // kind, name, width, height, stamp, source; a damaged line is left out.
        const QList<QByteArray> f6 = lines.at(i).split('\t');
        if (f6.size() != 6)
            continue;
        Entry e;
        bool okKind = false, okW = false, okH = false;
        const int kind = f6[0].toInt(&okKind);
        const int w = f6[2].toInt(&okW);
        const int h = f6[3].toInt(&okH);
        if (!okKind || kind < BuiltIn || kind > Resized || !okW || !okH || !parseStamp(f6[4], e.stamp))
            continue;
        e.kind = Kind(kind);
        e.size = QSize(w, h);
        e.source = decoded(f6[5]);
        const QString name = decoded(f6[1]);
        if (!name.isEmpty())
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
    if (m_folder.isEmpty())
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
    if (platform::writeAtomic(m_folder + QLatin1Char('/') + fileName(), out))
        m_changed = false;
}

} // namespace modKidBrowser
