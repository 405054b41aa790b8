#pragma once
// What each picture the site list and the home page make in the data folder was made from, so
// that a load or a build makes a picture again only when it is missing or its source changed.
// Each user's index is a file ("kbthumbs.idx") in the folder of that user's thumbnails; a
// missing or damaged index only means that the pictures are made again.
#include <QHash>
#include <QSize>
#include <QString>

namespace modKidBrowser {

// What identifies one version of a file: its size, change times and file number. An atomic
// replace gives a new file number, an edit in place new times.
struct FileStamp {
    qint64 size = -1;       // -1: not a regular file
    qint64 mtimeNs = 0;
    qint64 ctimeNs = 0;
    quint64 inode = 0;

    bool isFile() const { return size >= 0; }
    QString text() const;
    bool operator==(const FileStamp&) const = default;
};
// The stamp of a regular file; !isFile() for anything else (missing, a folder, a pipe).
FileStamp stampOf(const QString& path);

class ThumbIndex {
public:
    // The kinds of entries: each pass owns one or two and drops its own entries it did not use.
    enum Kind { BuiltIn, Probe, Resized };

    // Reads the index kept in the folder indexFolder inside the data folder folder; the names it
    // holds are relative to folder ("" for either reads and writes nothing). Reading stops at the
    // first line that is no entry, and after as many entries as sites sites can use.
    ThumbIndex(const QString& folder, const QString& indexFolder, qsizetype sites);

    // Is the file name in the data folder the one recorded as made from source (and untouched since)?
    bool current(const QString& name, const QString& source);
    // Records the file name, just written from source, with its picture size.
    void record(const QString& name, Kind kind, const QString& source, QSize size);
    // The picture size of the data-folder file name whose stamp is stamp: from the index while
    // the file is unchanged, else read from the file's header (and recorded). Invalid when the
    // file is no picture.
    QSize pictureSize(const QString& name, const FileStamp& stamp);
    // Drops the entries of kinds (a mask of 1 << Kind) not asked about or recorded since the
    // index was read, then writes the index when anything changed.
    void save(int kinds);

    static QString fileName();

private:
    struct Entry {
        Kind kind = Probe;
        FileStamp stamp;
        QSize size;
        QString source;
        bool used = false;
    };
    QString m_folder;
    QString m_indexPath;
    QHash<QString, Entry> m_entries;
    bool m_changed = false;
};

} // namespace modKidBrowser
