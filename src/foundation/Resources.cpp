#include "foundation/Resources.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <map>

namespace {

QString& folderOverride()
{
    static QString path;
    return path;
}

// std::map keeps references to its values valid as items are added.
std::map<QString, QByteArray>& textCache()
{
    static std::map<QString, QByteArray> cache;
    return cache;
}

std::map<QString, QImage>& pictureCache()
{
    static std::map<QString, QImage> cache;
    return cache;
}

QString itemPath(const QString& fileName)
{
    const QString dir = Resources::folder();
    if (dir.isEmpty() || fileName.isEmpty())
        return {};
    return dir + QLatin1Char('/') + fileName;
}

QImage loadPicture(const QString& fileName)
{
    const QString path = itemPath(fileName);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    return QImage(path);
}

// Draws the mask picture into the picture's mask at (0, 0): black is opaque, white transparent.
// Where the mask picture is itself transparent, the picture's own mask shows through.
void applyMask(QImage& pic, const QImage& maskPic)
{
    pic = pic.convertToFormat(QImage::Format_ARGB32);
    const QImage mask = maskPic.convertToFormat(QImage::Format_ARGB32);
    const int w = qMin(pic.width(), mask.width());
    const int h = qMin(pic.height(), mask.height());
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(pic.scanLine(y));
        const auto* mline = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb m = mline[x];
            const int coverage = qAlpha(m);
            const int oldAlpha = qAlpha(line[x]);
            const int drawnAlpha = 255 - qGray(m);
            const int alpha = (drawnAlpha * coverage + oldAlpha * (255 - coverage) + 127) / 255;
            line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), alpha);
        }
    }
}

} // namespace

namespace Resources {

QString folder()
{
    if (!folderOverride().isEmpty())
        return QFileInfo(folderOverride()).isDir() ? folderOverride() : QString();
    // An installed program keeps its items in <prefix>/share/wimblo beside <prefix>/bin; the
    // build tree keeps them in build/Resources beside build/bin.
    const QString bin = QCoreApplication::applicationDirPath();
    for (const char* relative : {"/../share/wimblo", "/../Resources"}) {
        const QString path = QDir::cleanPath(bin + QLatin1String(relative));
        if (QFileInfo(path).isDir())
            return path;
    }
    return QString();
}

void setFolderOverride(const QString& path)
{
    folderOverride() = path;
}

void clearCache()
{
    textCache().clear();
    pictureCache().clear();
}

const QByteArray& textItem(const QString& fileName)
{
    auto& cache = textCache();
    auto it = cache.find(fileName);
    if (it != cache.end())
        return it->second;
    // Marked as loaded before reading: the file is read at most once per run.
    QByteArray& bytes = cache[fileName];
    const QString path = itemPath(fileName);
    if (!path.isEmpty()) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            bytes = f.readAll();
    }
    return bytes;
}

QImage pictureItem(const QString& fileName, const QString& maskFileName)
{
    auto& cache = pictureCache();
    const QString key = maskFileName.isEmpty() ? fileName : fileName + QLatin1Char('\n') + maskFileName;
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    QImage pic = loadPicture(fileName);
    if (pic.isNull())
        return {}; // looked for again on the next call
    if (!maskFileName.isEmpty()) {
        const QImage maskPic = pictureItem(maskFileName);
        if (!maskPic.isNull())
            applyMask(pic, maskPic);
    }
    cache.emplace(key, pic);
    return pic;
}

} // namespace Resources

QString installagreement()
{
    return QString::fromUtf8(Resources::textItem(QStringLiteral("installagreement.txt")));
}

QImage programsplash()
{
    return Resources::pictureItem(QStringLiteral("programsplash.jpg"));
}

QImage programbanner()
{
    return Resources::pictureItem(QStringLiteral("programbanner.jpg"));
}
