#include "kidmode/clsWebsite.h"

#include "foundation/modUsefulFunctions.h"

#include <QFileInfo>
#include <QHash>

namespace {
// Regular files only: opening a pipe or a device as a picture could wait forever.
QImage pictureFile(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile() ? QImage(path) : QImage();
}
} // namespace

QImage clsWebsite::Screenshot() const
{
    return pictureFile(ScreenShotLocalPath);
}

QImage clsWebsite::ScreenshotResize() const
{
    return pictureFile(ResizeFile);
}

const clsWebsite::UrlParts& clsWebsite::urlParts() const
{
    // m_parts.source shares URL's data, so any change to URL (assignment or in-place edit, which
    // must detach) gives it another data pointer: one pointer compare tells whether the parts hold.
    if (m_parts.valid && m_parts.source.constData() == URL.constData()
        && m_parts.source.size() == URL.size())
        return m_parts;

    UrlParts p;
    p.source = URL;
    p.lower = URL.toLower();
    p.domain = modUsefulFunctions::getURLDomain(p.lower);
    p.base = modUsefulFunctions::getURLBase(p.lower);
    const QString dir = modUsefulFunctions::getURLDirectory(p.lower);
    p.dirPieces = int(dir.count(QLatin1Char('/'))) + 1;
    p.lastDirPiece = dir.mid(dir.lastIndexOf(QLatin1Char('/')) + 1);
    p.depth = int(p.lower.count(QLatin1Char('/')));
    p.lowerHash = qHash(p.lower);
    p.domainHash = qHash(p.domain);
    p.valid = true;
    m_parts = std::move(p);
    return m_parts;
}
