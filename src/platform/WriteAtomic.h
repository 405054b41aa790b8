#pragma once
// The one writer of every file the program writes whole (generated pages and pictures, the
// picture cache, language files).
#include <QByteArray>
#include <QString>

namespace platform {

// Replaces path with bytes in one step. Every step (write, sync, rename, then the folder's sync)
// is checked; on a failure before the rename the temporary file is dropped, the old file stays as
// it was and the answer is false.
// The name itself is replaced: a symbolic link (or hard link) at path is replaced by the new
// file, never written through. A folder at path is refused.
bool writeAtomic(const QString& path, const QByteArray& bytes);
// The same, and only when the folder holding path is a real folder, not a symbolic link to one
// (for folders the program makes for itself inside the data folder).
bool writeAtomicInRealFolder(const QString& path, const QByteArray& bytes);

// Removes from folder the temporary files of writes that never ended (the program killed
// mid-write); a file that a write still holds, and every other name, stay. Subfolders are left
// alone, but for the real folders (never links) whose names end in subfolderEnding, when given,
// which are cleaned the same way.
void removeLeftoverTempFiles(const QString& folder, const QString& subfolderEnding = QString());

// Writes all of bytes to the open descriptor fd, going on after a short write or a signal;
// false when any write failed.
bool writeAll(int fd, const QByteArray& bytes);

enum class CreateResult { Created, NameTaken, Failed };
// Puts bytes, written whole and synced first, at path only when no file (nor link) of that
// name exists: an existing file is never replaced, also when another process takes the name
// at the same moment (NameTaken; nothing is written). Failed for any other failure.
CreateResult createAtomic(const QString& path, const QByteArray& bytes);

} // namespace platform
