#pragma once
// Small helpers shared by the engine's source files.
#include <QImage>
#include <QString>

namespace modKidBrowser {
// A stored thumbnail size made usable: 0 or less gives the default 200, at most 2000.
int effectiveThumbSize(int stored);
// A colour channel brought into 0..255.
int clampChannel(int v);
// Writes pic as a JPEG file at path in one atomic replace; false when nothing was written.
bool saveJpeg(const QImage& pic, const QString& path);
// The domain of an address exactly as modUsefulFunctions::getURLDomain gives it, as a view.
QStringView domainOf(QStringView url);
// getURLBase of an address whose scheme is not empty (a web address), as a view.
QStringView baseOf(QStringView url);
// A bare file name that names a file in the data folder (no folder parts, not "." or "..").
bool usableFileName(const QString& name);
// A site picture's name in the data folder: a bare file name, or one in the user's thumbnail
// folder thumbFolder ("<folder>/<bare name>").
bool usablePictureName(const QString& name, const QString& thumbFolder);
// The folder inside the data folder folder that holds a user's thumbnails and their index, made
// when missing: the start of userBackgroundFileName, then "_thumbs" ("Default" ->
// "Default_thumbs"). Its name, relative to folder.
QString userThumbFolder(const QString& folder, const QString& user);
// Text made safe inside HTML text and inside quoted attributes (both quote kinds).
QString htmlEscape(const QString& s);
// A file name made safe as a relative address (percent-encoded, then HTML-escaped).
QString fileRef(const QString& fileName);
} // namespace modKidBrowser
