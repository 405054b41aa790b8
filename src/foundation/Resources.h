#pragma once
// Packaged items: files in the Resources folder ("share/wimblo" or, in the build tree,
// "Resources" beside the executable's folder), each read on first use and kept for the rest
// of the run.
#include <QByteArray>
#include <QImage>
#include <QString>

namespace Resources {
// The Resources folder, found afresh at each call; "" when it is not there.
QString folder();
// Test hook: when not empty, folder() answers this instead.
void setFolderOverride(const QString& path);
// Drops every cached item (tests only).
void clearCache();

// Text item: the file's bytes exactly, read at most once per run ("" when missing).
const QByteArray& textItem(const QString& fileName);
// Picture item, optionally with a mask item (black opaque, white transparent); null when missing,
// and then looked for again on the next call.
QImage pictureItem(const QString& fileName, const QString& maskFileName = QString());
} // namespace Resources

// Accessors of the items of the start-up subsystem.
QString installagreement();
QImage programsplash();
QImage programbanner();
