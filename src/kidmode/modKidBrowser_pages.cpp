// The generated pages (home page, time-out page) and the background helpers.
#include "kidmode/modKidBrowser.h"
#include "kidmode/modKidBrowser_p.h"
#include "kidmode/ThumbIndex.h"

#include "localization/modLanguages.h"
#include "platform/HTMLViewer.h"
#include "platform/Seams.h"
#include "platform/WriteAtomic.h"
#include "foundation/modGlobals.h"
#include "foundation/PackagedItems.h"
#include "foundation/PrefKeys.h"
#include "foundation/modTessaro.h"
#include "foundation/modUsefulFunctions.h"
#include "foundation/modVaultmere.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <optional>

using namespace modUsefulFunctions;

namespace modKidBrowser {

// ------------------------------------------------------------------ helpers

int effectiveThumbSize(int stored)
{
    if (stored <= 0)
        return 200;
    return std::min(stored, 2000);
}

int clampChannel(int v)
{
    return std::clamp(v, 0, 255);
}

namespace {
// The picture as a JPEG file's bytes; none when there is no picture or it cannot be encoded.
QByteArray jpegBytes(const QImage& pic)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (pic.isNull() || !buffer.open(QIODevice::WriteOnly) || !pic.save(&buffer, "JPG"))
        return {};
    return bytes;
}
} // namespace

bool saveJpeg(const QImage& pic, const QString& path)
{
    const QByteArray bytes = jpegBytes(pic);
    return !bytes.isEmpty() && !path.isEmpty() && platform::writeAtomic(path, bytes);
}

bool usableFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() == 0)
            return false;
    }
    return true;
}

bool usablePictureName(const QString& name, const QString& thumbFolder)
{
    if (name.startsWith(thumbFolder + QLatin1Char('/')))
        return usableFileName(name.mid(thumbFolder.size() + 1));
    return usableFileName(name);
}

namespace {
// A site picture's name made safe as a relative address: only the "/" after the user's
// thumbnail folder stays a "/".
QString pictureRef(const QString& name, const QString& thumbFolder)
{
    if (name.startsWith(thumbFolder + QLatin1Char('/')))
        return fileRef(thumbFolder) + QLatin1Char('/') + fileRef(name.mid(thumbFolder.size() + 1));
    return fileRef(name);
}
} // namespace

QString htmlEscape(const QString& s)
{
    QString out;
    out.reserve(s.size() + s.size() / 8);
    for (const QChar c : s) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&#39;"); break;
        default: out += c;
        }
    }
    return out;
}

QString fileRef(const QString& fileName)
{
    return htmlEscape(QString::fromLatin1(QUrl::toPercentEncoding(fileName)));
}

namespace {

const QString nl = QStringLiteral("\n");

QString rgb(const QColor& c)
{
    return QStringLiteral("rgb(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

// The body tag. Chromium reads a bgcolor attribute by the legacy colour rules, under which
// "rgb(...)" is no colour at all, so the same colour is also given as a style.
QString bodyTag(const QColor& c)
{
    return QStringLiteral("<body bgcolor=\"") + rgb(c) + QStringLiteral("\" style=\"background-color: ") + rgb(c)
        + QStringLiteral(";\">");
}


// The user's name reduced to letters, digits and "_", at most 64 of them.
QString reducedUserName(const QString& user)
{
    QString reduced;
    for (const QChar c : user) {
        if (c.isLetterOrNumber() || c == QLatin1Char('_'))
            reduced += c;
        if (reduced.size() >= 64)
            break;
    }
    return reduced;
}

// The current user's home-page look, read from one state of the store. A look the store could
// not give is drawn with its default: it only colours a page. No user: the store could not say
// whose look it is.
struct Look {
    std::optional<QString> user;
    int thumbSize = 200;
    bool stretch = true;
    int bgtype = 3;
    QColor colour{0, 255, 0};
    QColor textColour{0, 0, 0};
    int textSize = 14;
    std::optional<QString> pictureName;   // "bkgImageName"; none when it could not be read
};

Look readLook()
{
    modVaultmere::PrefsSnapshot read;
    Look look;
    look.user = read.user();
    if (!look.user)
        return look;
    auto pref = [&read](QLatin1StringView key, const char* def) {
        return read.userValue(key, QLatin1String(def)).value_or(QLatin1String(def));
    };
    auto colour = [&](QLatin1StringView r, QLatin1StringView g, QLatin1StringView b, const char* dr, const char* dg,
                      const char* db) {
        return QColor(clampChannel(cInt(pref(r, dr))), clampChannel(cInt(pref(g, dg))), clampChannel(cInt(pref(b, db))));
    };
    look.thumbSize = effectiveThumbSize(cInt(pref(prefKeys::txtThumbSize, "200")));
    look.stretch = cBool(pref(prefKeys::chkStretch, "True"));
    look.bgtype = cInt(pref(prefKeys::bgtype, "3"));
    look.colour = colour(prefKeys::r, prefKeys::g, prefKeys::b, "0", "255", "0");
    look.textColour = colour(prefKeys::r2, prefKeys::g2, prefKeys::b2, "0", "0", "0");
    const int size = cInt(pref(prefKeys::txtTextSize, "14"));
    look.textSize = size <= 0 ? 14 : std::clamp(size, 6, 200);
    const QString own = userBackgroundFileName(*look.user);
    look.pictureName = read.userValue(prefKeys::bkgImageName, own);
    return look;
}

// Whether a picture file already there is replaced.
enum class Replace { Always, OnlyMissing };
// Built-in picture 1 as user's background file target, its name stored with it.
void storeFirstBackground(const QString& user, const QString& target, Replace replace);

// Keeps the current user's background picture file present (built-in picture 1 when missing);
// stored is the user's "bkgImageName" as read, and becomes the name the picture has now.
void ensureBackgroundFile(const QString& folder, const QString& user, std::optional<QString>& stored)
{
    // A name the store could not give is no missing picture: the parent's choice stays.
    if (!stored)
        return;
    const QString own = userBackgroundFileName(user);
    QString& name = *stored;
    // Older versions named the file by the reduced name alone, which another user may share
    // ("Ann." and "Ann"): the picture found there becomes a file of this user's own, and the
    // shared one is never written for this user again.
    const QString shared = reducedUserName(user) + QStringLiteral("background.jpg");
    if (name != own && name == shared) {
        const QString ownPath = folder + QLatin1Char('/') + own;
        QFile from(folder + QLatin1Char('/') + shared);
        // Never over a picture another copy put there meanwhile.
        if (!QFileInfo::exists(ownPath) && QFileInfo(from.fileName()).isFile() && from.open(QIODevice::ReadOnly))
            platform::createAtomic(ownPath, from.readAll());
        if (QFileInfo::exists(ownPath))
            modVaultmere::savePrefsData(user + prefKeys::bkgImageName, own);
        name = own;
    }
    if (usableFileName(name)) {
        const QString path = folder + QLatin1Char('/') + name;
        if (!QFileInfo::exists(path))
            storeFirstBackground(user, path, Replace::OnlyMissing);
    } else {
        storeFirstBackground(user, folder + QLatin1Char('/') + userBackgroundFileName(user), Replace::Always);
    }
}

const char* const kDoctype =
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
    "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">";

// The lines of both pages from the style element's end of the "h1" rule to "</head>".
QString styleTail(const QString& textColour, bool stretch)
{
    QString s;
    s += QStringLiteral("}") + nl;
    s += QStringLiteral("a {") + nl;
    s += QStringLiteral("text-decoration:none;") + nl;
    s += QStringLiteral("color: ") + textColour + QStringLiteral(";") + nl;
    s += QStringLiteral("}") + nl;
    s += QStringLiteral("html, body {") + nl;
    s += QStringLiteral("height: 100%;") + nl;
    s += QStringLiteral("margin: 0;") + nl;
    s += QStringLiteral("padding: 0;") + nl;
    s += QStringLiteral("}") + nl;
    s += QStringLiteral("img#bg {") + nl;
    s += QStringLiteral("position:fixed;") + nl;
    if (stretch) {
        s += QStringLiteral("top:0;") + nl;
        s += QStringLiteral("left:0;") + nl;
        s += QStringLiteral("width:100%;") + nl;
        s += QStringLiteral("height:100%;") + nl;
    }
    s += QStringLiteral("}") + nl;
    s += QStringLiteral("#content {") + nl;
    s += QStringLiteral("position:relative;") + nl;
    s += QStringLiteral("z-index:1;") + nl;
    s += QStringLiteral("}") + nl;
    s += QStringLiteral("<!--[if IE 6]>") + nl;
    s += QStringLiteral("<style type=\"text/css\">") + nl;
    s += QStringLiteral("html { overflow-y: hidden; }") + nl;
    s += QStringLiteral("body { overflow-y: auto; }") + nl;
    s += QStringLiteral("#bg { position:absolute; z-index:-1; }") + nl;
    s += QStringLiteral("#content { position:static; }") + nl;
    s += QStringLiteral("</style>") + nl;
    s += QStringLiteral("<![endif]-->") + nl;
    s += QStringLiteral("</style>") + nl;
    s += QStringLiteral("</head>") + nl;
    return s;
}

} // namespace

namespace {
// The start of the names of a user's own files: the reduced name; one that lost characters
// ("Ann." and "Ann" both give "Ann") also carries a digest of the whole name after a "-", which
// no kept name holds: two users never share a file.
// The stem is bounded in bytes, so that its longest file ("...background.jpg") with the atomic
// writer's temporary suffix fits a file name: a longer one is cut at a whole character.
QString userFileStem(const QString& user)
{
    constexpr qsizetype maxStemBytes = 255 - 18 - 14;
    constexpr qsizetype digestPart = 1 + 32;
    QString reduced = reducedUserName(user);
    if (reduced == user && reduced.toUtf8().size() <= maxStemBytes)
        return reduced;
    while (reduced.toUtf8().size() > maxStemBytes - digestPart)
        reduced.chop(1);
    return reduced + QLatin1Char('-')
        + QString::fromLatin1(QCryptographicHash::hash(user.toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
}
} // namespace

QString userBackgroundFileName(const QString& user)
{
    return userFileStem(user) + QStringLiteral("background.jpg");
}

QString userThumbFolder(const QString& folder, const QString& user)
{
    const QString name = userFileStem(user) + thumbFolderEnding;
    // A failure shows in the writes of the thumbnails.
    if (!folder.isEmpty())
        QDir(folder).mkdir(name);
    return name;
}

QColor randomColor()
{
    QRandomGenerator gen = QRandomGenerator::securelySeeded();
    const int r = int(gen.bounded(2, 256));
    const int g = int(gen.bounded(2, 256));
    const int b = int(gen.bounded(2, 256));
    return QColor(r, g, b);
}

bool makeDefaultPicture(const QString& target, int index, const QString& source)
{
    const std::optional<QString> user = modVaultmere::readCurrentUser();
    return user && makeDefaultPicture(*user, target, index, source);
}

namespace {
// Built-in picture index (1..12) when source is "", else the picture in the file source.
QImage backgroundPicture(int index, const QString& source)
{
    if (!source.isEmpty()) {
        // Regular files only: reading a pipe or a device could wait forever.
        return QFileInfo(source).isFile() ? QImage(source) : QImage();
    }
    if (index >= 1 && index <= 12)
        return StringToPicture(PackagedItems::bkgPicNumber(index),
                               QStringLiteral("bkgPic%1.jpg").arg(index, 2, 10, QLatin1Char('0')));
    return {};
}
} // namespace

bool makeDefaultPicture(const QString& user, const QString& target, int index, const QString& source)
{
    const QImage pic = backgroundPicture(index, source);
    if (target.isEmpty() || pic.isNull())
        return false;
    // The name is stored only once the picture is really there.
    return saveJpeg(pic, target)
        && modVaultmere::saveUserPrefsData(user, prefKeys::bkgImageName, QFileInfo(target).fileName())
        == modVaultmere::UserWrite::Stored;
}

namespace {
// Writes bytes as the picture file target and stores its name, with values, for user. The file is
// written only while this copy holds the store, just before the commit: no other copy's picture or
// values come between the two, and a copy killed while it waits for the store has changed
// nothing. When the values are not stored, target holds what it held before (or is gone again).
modVaultmere::UserWrite storePictureFile(const QString& user, const QString& target, const QByteArray& bytes,
                                         modVaultmere::UserValues values, Replace replace)
{
    if (target.isEmpty() || bytes.isEmpty())
        return modVaultmere::UserWrite::NotStored;
    values.emplace_back(prefKeys::bkgImageName, QFileInfo(target).fileName());
    constexpr qint64 maxKeptBytes = qint64(64) * 1024 * 1024;
    bool existed = false;
    QByteArray before;
    const auto writeFile = [&] {
        const QFileInfo now(target);
        existed = now.exists() || now.isSymLink();
        if (existed) {
            if (replace == Replace::OnlyMissing)
                return false;
            // A file that could not be put back is not replaced.
            QFile old(target);
            if (!now.isFile() || old.size() > maxKeptBytes || !old.open(QIODevice::ReadOnly))
                return false;
            before = old.readAll();
            if (before.size() != old.size())
                return false;
        }
        // Missing when looked at is not enough: a copy giving up on the store may put its file
        // there outside the lock, and that one stays.
        if (replace == Replace::OnlyMissing)
            return platform::createAtomic(target, bytes) == platform::CreateResult::Created;
        return platform::writeAtomic(target, bytes);
    };
    const auto undoFile = [&] {
        if (existed)
            platform::writeAtomic(target, before);
        else
            QFile::remove(target);
    };
    return modVaultmere::saveUserPrefsData(user, values, writeFile, undoFile);
}

// A busy store leaves no page without its background: a file still missing is written all the
// same, its name stored by a later build. Written outside the lock, it takes the name only while
// the name is free: a picture another copy put there meanwhile, with its values, stays and is shown.
void storeFirstBackground(const QString& user, const QString& target, Replace replace)
{
    const QByteArray bytes = jpegBytes(backgroundPicture(1, QString()));
    if (storePictureFile(user, target, bytes, {}, replace) != modVaultmere::UserWrite::Stored
        && !QFileInfo::exists(target) && !bytes.isEmpty())
        platform::createAtomic(target, bytes);
}
} // namespace

modVaultmere::UserWrite storeBackgroundPicture(const QString& user, const QString& target, int index,
                                               const QString& source, modVaultmere::UserValues alongside)
{
    return storePictureFile(user, target, jpegBytes(backgroundPicture(index, source)), std::move(alongside),
                            Replace::Always);
}

QString chosenBackgroundPath()
{
    modVaultmere::PrefsSnapshot read;
    const std::optional<QString> user = read.user();
    const std::optional<QString> name =
        user ? read.userValue(prefKeys::bkgImageName, userBackgroundFileName(*user)) : std::nullopt;
    const QString folder = getProgramFolder();
    if (!name || folder.isEmpty() || !usableFileName(*name))
        return {};
    return folder + QLatin1Char('/') + *name;
}

// ------------------------------------------------------------------ home page

int homePageColumns(int viewerWidth, int thumbSize)
{
    int cols = 1;
    if (thumbSize + 20 < viewerWidth)
        cols = int(double(viewerWidth) / double(thumbSize + 20)) - 1;
    if (cols <= 0)
        cols = 1;
    return cols;
}

namespace {
// A generated page: its text and the file it is written to.
struct Page {
    QString path;
    QString html;
};

// Builds the home page for a viewer of the given width; no page when the store could not say
// whose it would be.
std::optional<Page> buildHomePage(int viewerWidth)
{
    const Look look = readLook();
    // Whose page it would be is not known: the page shown stays.
    if (!look.user)
        return std::nullopt;
    const QString& user = *look.user;
    const int thumb = look.thumbSize;
    const bool stretch = look.stretch;
    const int cols = homePageColumns(viewerWidth, thumb);

    const QString folder = getProgramFolder();
    if (folder.isEmpty())
        return std::nullopt;
    std::optional<QString> backdrop = look.pictureName;
    ensureBackgroundFile(folder, user, backdrop);
    const QString pagePath = folder + QStringLiteral("/kbhomepage.html");

    const int bgtype = look.bgtype;
    if (bgtype == 0)
        cColor = randomColor();
    else if (bgtype == 1)
        cColor = look.colour;
    const QString textColour = rgb(look.textColour);

    // Site table.
    QString table;
    bool any = false;
    for (const auto& rec : aClsWebsites) {
        if (rec) {
            any = true;
            break;
        }
    }
    const QString thumbFolder = userThumbFolder(folder, user);
    ThumbIndex index(folder, thumbFolder, qsizetype(aClsWebsites.size()));
    if (any) {
        table += QStringLiteral("<table>") + nl;
        int p = 1;
        for (const auto& rec : aClsWebsites) {
            if (!rec)
                continue;
            // Thumbnail: the loader's file when one side already has the thumbnail size, else a
            // resized copy "Resize" + its name in the user's own folder, made from the thumbnail
            // file itself, and made again only when that file or the size changed since the copy
            // was written.
            const QString& picture = rec->ScreenshotLocalFileName;
            rec->ScreenshotToUse = picture;
            rec->ScreenshotResizeFileName =
                thumbFolder + QStringLiteral("/Resize") + picture.mid(picture.lastIndexOf(QLatin1Char('/')) + 1);
            rec->ResizeFile = folder;
            if (usablePictureName(picture, thumbFolder)) {
                rec->ResizeFile = folder + QLatin1Char('/') + picture;
                const FileStamp stamp = stampOf(rec->ResizeFile);
                const QSize size = stamp.isFile() ? index.pictureSize(picture, stamp) : QSize();
                if (size.isValid() && size.height() != thumb && size.width() != thumb) {
                    const QString source = QStringLiteral("resize %1 %2").arg(thumb).arg(stamp.text());
                    const QString copy = folder + QLatin1Char('/') + rec->ScreenshotResizeFileName;
                    if (index.current(rec->ScreenshotResizeFileName, source)) {
                        rec->ResizeFile = copy;
                        rec->ScreenshotToUse = rec->ScreenshotResizeFileName;
                    } else {
                        const QImage pic(rec->ResizeFile);
                        if (!pic.isNull()) {
                            const QImage resized = resizeImage(pic, thumb, thumb, true, thumb, thumb);
                            rec->ResizeFile = copy;
                            if (saveJpeg(resized, copy)) {
                                rec->ScreenshotToUse = rec->ScreenshotResizeFileName;
                                index.record(rec->ScreenshotResizeFileName, ThumbIndex::Resized, source, resized.size());
                            }
                        }
                    }
                }
            }

            const QString name = htmlEscape(rec->Name);
            const bool link = isWebAddress(rec->URL);
            const QString open = link ? QStringLiteral("<a href='") + htmlEscape(rec->URL) + QStringLiteral("'>")
                                      : QString();
            const QString close = link ? QStringLiteral("</a>") : QString();
            if (p == 1)
                table += QStringLiteral("<tr>") + nl;
            table += QStringLiteral("<td><table cellspacing='15'>") + nl;
            table += QStringLiteral("<tr><td valign=top>") + open + QStringLiteral("<h1>") + name
                + QStringLiteral("</h1>") + close + QStringLiteral("</td></tr>") + nl;
            table += QStringLiteral("<tr><td valign=top>") + open + QStringLiteral("<img border='5' src='")
                + pictureRef(rec->ScreenshotToUse, thumbFolder) + QStringLiteral("' style=\"border-color: ") + textColour
                + QStringLiteral(";\">") + close + QStringLiteral("</td></tr>") + nl;
            table += QStringLiteral("</table></td>") + nl;
            if (p == cols) {
                table += QStringLiteral("</tr>") + nl;
                p = 1;
            } else {
                ++p;
            }
        }
        if (p > 1) {
            for (int k = 0; k < cols - p + 1; ++k)
                table += QStringLiteral("<td></td>");
            table += QStringLiteral("</tr>");
        }
        table += QStringLiteral("</table>");
    }
    index.save(1 << ThumbIndex::Probe | 1 << ThumbIndex::Resized);

    const int textSize = look.textSize;

    QString page;
    page.reserve(4096 + table.size());
    page += QLatin1String(kDoctype) + nl;
    page += QStringLiteral("<html>") + nl;
    page += QStringLiteral("<head>") + nl;
    page += QStringLiteral("<title>") + htmlEscape(modTessaro::rbProgName) + QStringLiteral(" Homepage</title>") + nl;
    page += QStringLiteral("<style type=\"text/css\">") + nl;
    page += QStringLiteral("h1 {") + nl;
    page += QStringLiteral("font-family:'Lucida Casual', 'Comic Sans MS';") + nl;
    page += QStringLiteral("font-size: ") + QString::number(textSize) + QStringLiteral("px;") + nl;
    page += QStringLiteral("color: ") + textColour + QStringLiteral(";") + nl;
    page += styleTail(textColour, stretch);
    page += bodyTag(cColor);
    if (bgtype == 3 || bgtype == 2) {
        const QString own = userBackgroundFileName(user);
        // A name the store could not give: the user's own file, as a look only.
        const QString picture = bgtype == 3 ? own : backdrop.value_or(own);
        page += nl + QStringLiteral("<img src=\"") + fileRef(picture) + QStringLiteral("\" id=\"bg\" />") + nl;
    }
    page += QStringLiteral("<div id=\"content\">") + nl;
    page += table + nl;
    page += QStringLiteral("</div>") + nl;
    page += QStringLiteral("</body>") + nl;
    page += QStringLiteral("</html>") + nl;
    return Page{pagePath, page};
}

// The generated pages that could not be written during a stay, for the parent.
QStringList& unwrittenPages()
{
    static QStringList paths;
    return paths;
}

// Writes the page; a page that could not be written during a stay is noted for the parent.
bool savePage(const Page& page)
{
    const bool saved = platform::writeAtomic(page.path, page.html.toUtf8());
    if (!saved && bKidsMode && !unwrittenPages().contains(page.path))
        unwrittenPages() << page.path;
    return saved;
}

// Shows the page in the viewer: its file when it was written, else the same page from memory,
// under the file's address. What Kid Mode shows never waits on the data folder.
void showPage(platform::HTMLViewer* viewer, const Page& page, bool saved)
{
    modGlobals::bLoadingHomePage = true;
    if (saved)
        viewer->loadFile(page.path);
    else
        viewer->showPage(page.html, page.path);
}

// Back on the parent's side after a stay: the parent hears of the pages the stay could not save
// and of the log, when the stay's lines still wait for it, once, when no stay runs. No box ever
// opens during a stay.
void tellParentAfterStay(platform::HTMLViewer* viewer)
{
    if (bKidsMode || viewer->isKidMode() || (unwrittenPages().isEmpty() && !stayLogLinesWaiting()))
        return;
    static bool queued = false;
    if (queued)
        return;
    queued = true;
    QPointer<QWidget> parent = viewer->window();
    // After the stay's end has run to its close: the Kid Mode window is gone by then.
    QTimer::singleShot(0, [parent] {
        queued = false;
        if (bKidsMode)
            return;
        QStringList paths = unwrittenPages();
        unwrittenPages().clear();
        if (stayLogLinesWaiting() && !paths.contains(logFilePath()))
            paths << logFilePath();
        stayLogLinesTold();
        if (paths.isEmpty())
            return;
        for (QString& path : paths)
            path = QDir::toNativeSeparators(path);
        platform::messageBox(modLanguages::getCaption(QStringLiteral("MSG_FILENOTWRITTEN")) + QLatin1Char('\n')
                                 + paths.join(QLatin1Char('\n')),
                             platform::MsgButtons::Ok, parent);
    });
}
} // namespace

QString writeHomePage(int viewerWidth)
{
    const std::optional<Page> page = buildHomePage(viewerWidth);
    return page && savePage(*page) ? page->path : QString();
}

namespace {
// The column count of the home page last built for a viewer, kept on the viewer.
const char* const kBuiltColumns = "wimbloHomePageColumns";

int currentColumns(const platform::HTMLViewer* viewer)
{
    return homePageColumns(viewer->width(),
                           // A size the store could not give only decides whether the page is built again.
                           effectiveThumbSize(cInt(modVaultmere::readUserPrefsData(prefKeys::txtThumbSize, QStringLiteral("200"))
                                                       .value_or(QStringLiteral("200")))));
}
} // namespace

bool homePageFits(const platform::HTMLViewer* viewer)
{
    if (!viewer)
        return false;
    const QVariant built = viewer->property(kBuiltColumns);
    return built.isValid() && built.toInt() == currentColumns(viewer);
}

void MakeHomePage(platform::HTMLViewer* viewer)
{
    if (setCaptionHook)
        setCaptionHook();
    if (!viewer)
        return;
    const std::optional<Page> page = buildHomePage(viewer->width());
    if (!page)
        return;
    const bool saved = savePage(*page);
    viewer->setProperty(kBuiltColumns, currentColumns(viewer));
    showPage(viewer, *page, saved);
    tellParentAfterStay(viewer);
}

// ------------------------------------------------------------------ time-out page

namespace {
// The time-out page; none without a data folder, where no address would be its own.
std::optional<Page> buildTimeoutPage()
{
    // Time is up whoever's look it is: without a user the page is plain, but it is made.
    const Look look = readLook();
    const bool stretch = look.stretch;
    const QString folder = getProgramFolder();
    if (folder.isEmpty())
        return std::nullopt;
    std::optional<QString> backdrop = look.pictureName;
    if (look.user)
        ensureBackgroundFile(folder, *look.user, backdrop);
    const QString pagePath = folder + QStringLiteral("/kbtimeout.html");

    const int bgtype = look.user ? look.bgtype : -1;
    QColor background(0, 0, 0);
    if (bgtype == 0)
        background = randomColor();
    else if (bgtype == 1)
        background = look.colour;
    const QString textColour = rgb(look.textColour);

    const QString content = QStringLiteral("<table><tr><td valign='center'><center><h1>")
        + htmlEscape(modLanguages::getCaption(QStringLiteral("MSG_TIMEUP")))
        + QStringLiteral("</h1></center></td></tr></table>") + nl;

    QString page;
    page += QLatin1String(kDoctype) + nl;
    page += QStringLiteral("<html>") + nl;
    page += QStringLiteral("<head>") + nl;
    page += QStringLiteral("<title>") + htmlEscape(modTessaro::rbProgName) + QStringLiteral(" Timeout</title>") + nl;
    page += QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\" />") + nl;
    page += QStringLiteral("<style type=\"text/css\">") + nl;
    page += QStringLiteral("h1 {") + nl;
    page += QStringLiteral("font-family:'Lucida Casual', 'Comic Sans MS';") + nl;
    page += QStringLiteral("font-size: 72px;") + nl;
    page += QStringLiteral("color: ") + textColour + QStringLiteral(";") + nl;
    page += styleTail(textColour, stretch);
    if (bgtype == 2 || bgtype == 3) {
        page += bodyTag(QColor(0, 0, 0)) + nl;
        const QString own = userBackgroundFileName(*look.user);
        const QString picture = bgtype == 3 ? own : backdrop.value_or(own);
        page += QStringLiteral("<img src=\"") + fileRef(picture) + QStringLiteral("\" id=\"bg\" />") + nl;
        page += QStringLiteral("<div id=\"content\">") + nl;
    } else {
        page += bodyTag(background) + QStringLiteral("<div id=\"content\">") + nl;
    }
    page += content;
    page += nl;
    page += QStringLiteral("</div>") + nl;
    page += QStringLiteral("</body>") + nl;
    page += QStringLiteral("</html>") + nl;

    return Page{pagePath, page};
}
} // namespace

QString writeTimeoutPage()
{
    const std::optional<Page> page = buildTimeoutPage();
    return page && savePage(*page) ? page->path : QString();
}

void MakeTimeoutPage(platform::HTMLViewer* viewer)
{
    if (!viewer)
        return;
    const std::optional<Page> page = buildTimeoutPage();
    if (page)
        showPage(viewer, *page, savePage(*page));
}

} // namespace modKidBrowser
