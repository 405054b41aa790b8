#pragma once
// One allowed website of the current user: name, start address, the six rule switches and the
// picture fields the home page needs. A plain record; every field is read and written directly.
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
    QImage Screenshot;              // the loader's picture, fitted to the thumbnail size
    QString ScreenShotName;         // picture spec exactly as the site list holds it
    QString ScreenShotLocalPath;    // absolute path of the thumbnail file
    QString ScreenshotLocalFileName;
    QString ScreenshotResizeFileName;
    QImage ScreenshotResize;
    QString ResizeFile;             // path of the thumbnail or of its resized copy; "" for none
    QString ScreenshotToUse;
};
