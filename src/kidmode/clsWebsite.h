#pragma once
// One allowed website of the current user: name, start address, the six rule switches and the
// picture fields the home page needs. A plain record; every field is read and written directly.
// It holds no decoded picture: a list of thousands of sites would hold thousands of them, and
// the home page needs only the thumbnail files. Screenshot() and ScreenshotResize() decode the
// file when a window really needs the picture.
#include <QImage>
#include <QString>

#include <cstddef>

class clsWebsite {
public:
    // Address parts of URL as the judges need them, worked out once per address value.
    // Refreshed automatically whenever URL holds another text; callers never touch it.
    struct UrlParts {
        // Read for every record at every judgement: kept together at the front.
        QString source;             // the URL value these parts belong to (shares its data)
        size_t lowerHash = 0;
        size_t domainHash = 0;
        bool valid = false;
        int depth = 0;              // number of "/" in lower
        int dirPieces = 0;          // number of "/"-pieces of getURLDirectory(lower)
        QString lower;              // URL lower-cased
        QString domain;             // getURLDomain(lower)
        QString base;               // getURLBase(lower)
        QString lastDirPiece;       // last "/"-piece of getURLDirectory(lower)
    };
    const UrlParts& urlParts() const;

    bool AllowPageChange = false;   // pages in the same directory
    bool AllowPreDirs = false;      // parent directories
    bool AllowSubDirs = false;      // sub directories
    bool AllowSubDomains = false;   // other hosts of the same domain
    bool AllowParallel = false;     // parallel directories
    bool AllowPopups = true;
    QString URL;                    // start address as stored (judging never rewrites it)

private:
    // Beside URL and the switches, so that a judgement touches few cache lines per record.
    mutable UrlParts m_parts;

public:
    QString Name;
    QImage Icon;
    // The loader's picture (the thumbnail file, or the saved picture at its own size), decoded
    // now; null when there is none.
    QImage Screenshot() const;
    QString ScreenShotName;         // picture spec exactly as the site list holds it
    QString ScreenShotLocalPath;    // absolute path of the thumbnail file
    QString ScreenshotLocalFileName;
    QString ScreenshotResizeFileName;
    QString ResizeFile;             // path of the thumbnail or of its resized copy; "" for none
    // The picture the home page's cell shows (ResizeFile), decoded now; null when there is none.
    QImage ScreenshotResize() const;
    QString ScreenshotToUse;
};
