#pragma once
// The one writer of every file the program writes whole (generated pages and pictures, the
// picture cache, language files).
#include <QByteArray>
#include <QString>

namespace platform {

// Replaces path with bytes in one step. Every step (write, flush, sync, commit) is checked;
// on any failure the temporary file is dropped, the old file stays as it was and the answer
// is false.
bool writeAtomic(const QString& path, const QByteArray& bytes);

} // namespace platform
