#include "platform/WriteAtomic.h"

#include <QSaveFile>

#include <unistd.h>

namespace platform {

bool writeAtomic(const QString& path, const QByteArray& bytes)
{
    if (path.isEmpty())
        return false;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // Small data sits in Qt's buffer until flush(); commit() alone would rename a short file
    // over the good one when that late write fails, so the bytes must be on disk before it.
    const bool written = f.write(bytes) == bytes.size() && f.flush() && f.error() == QFileDevice::NoError
        && ::fsync(f.handle()) == 0;
    if (!written) {
        f.cancelWriting();
        return false;   // the destructor removes the temporary file
    }
    return f.commit();
}

} // namespace platform
