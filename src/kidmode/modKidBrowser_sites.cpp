// Site list loading: the stored "SiteList" text of the current user into aClsWebsites.
#include "kidmode/modKidBrowser.h"
#include "foundation/PrefKeys.h"
#include "kidmode/modKidBrowser_p.h"
#include "kidmode/SiteList.h"
#include "kidmode/ThumbIndex.h"

#include "kidmode/modDefaults.h"
#include "foundation/PackagedItems.h"
#include "foundation/modUsefulFunctions.h"
#include "foundation/modVaultmere.h"

#include <QDir>
#include <QFileInfo>

using namespace modUsefulFunctions;

namespace modKidBrowser {

namespace {

struct BuiltInThumb {
    const char* name;
    const QByteArray& (*item)();
    const char* cacheFile;
};

const BuiltInThumb kThumbs[] = {
    {"CartoonNetwork", &THMCartoonNetwork, "THMBCartoonNetwork.jpg"},
    {"Crayola", &THMCrayola, "THMCrayola.jpg"},
    {"Disney", &THMDisney, "THMDisney.jpg"},
    {"Funbrain", &THMFunbrain, "THMFunbrain.jpg"},
    {"KidMango", &THMKidMango, "THMKidMango.jpg"},
    {"KidzVidz", &THMKidsVidz, "THMKidsVidz.jpg"},
    {"ZuiTube", &THMKidzui, "THMKidZui.jpg"},
    {"LeadingToReading", &THMLeadingToReading, "THMLeadingToReading.jpg"},
    {"Nickelodeon", &THMNick, "THMNick.jpg"},
    {"PBSKids", &THMPBSKids, "THMPBSKids.jpg"},
    {"PlayKidsGames", &THMPlayKidsGames, "THMPlayKidsGames.jpg"},
    {"Poptropica", &THMPoptropica, "THMPoptropica.jpg"},
    {"SesameStreet", &THMSesameStreet, "THMSesameStreet.jpg"},
    {"StarFall", &THMStarfall, "THMStarfall.jpg"},
};

const BuiltInThumb* builtInThumb(const QString& name)
{
    for (const BuiltInThumb& t : kThumbs) {
        if (name.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

// What a built-in site's thumbnail is made from: the picture (its cache file, which the picture
// is read from once it exists) and the thumbnail size.
QString builtInSource(const BuiltInThumb& t, const QString& folder, int thumbSize)
{
    return QStringLiteral("builtin %1 %2 %3")
        .arg(QLatin1String(t.name))
        .arg(thumbSize)
        .arg(stampOf(folder + QLatin1Char('/') + QLatin1String(t.cacheFile)).text());
}

} // namespace

bool LoadPages()
{
    // One read: the user, the list and the size come from the same state of the store.
    modVaultmere::PrefsSnapshot read;
    const auto user = read.user();
    const auto text = read.userValue(prefKeys::SiteList, modDefaults::strDefaultWebsites);
    const auto size = read.userValue(prefKeys::txtThumbSize, QStringLiteral("200"));
    // A store that cannot be read is no empty list, nor the built-in one: the list stays.
    if (!user || !text || !size)
        return false;
    LoadPages(*user, *text, *size);
    return true;
}

void LoadPages(const QString& user, const QString& text, const QString& thumbSizeText)
{
    const std::vector<std::optional<siteList::SiteEntry>> entries = siteList::parse(text);

    std::vector<std::shared_ptr<clsWebsite>> sites(entries.size());
    const QString folder = getProgramFolder();
    // Each user's thumbnails (numbered by position) and their index are the user's own: two
    // copies running for two users never write each other's.
    const QString thumbFolder = folder.isEmpty() ? QString() : userThumbFolder(folder, user);
    ThumbIndex index(folder, thumbFolder, qsizetype(entries.size()));
    int thumbSize = -1;     // read once, when the first built-in picture needs it

    for (size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i])
            continue;
        const siteList::SiteEntry& e = *entries[i];
        const QString& spec = e.pictureSpec;
        const qsizetype comma = spec.indexOf(QLatin1Char(','));
        if (comma < 0)
            continue;
        const QString word = spec.left(comma);
        // Everything after the first ",": a saved picture's path may hold "," itself.
        const QString arg = spec.mid(comma + 1);

        auto rec = std::make_shared<clsWebsite>();
        rec->Name = e.name;
        rec->URL = e.url;
        rec->ScreenShotName = spec;

        QString pictureFile;
        QString pictureName;   // relative to the data folder: a thumbnail is in the user's folder
        if (word.compare(QLatin1String("Local"), Qt::CaseInsensitive) == 0) {
            const BuiltInThumb* t = builtInThumb(arg);
            if (t && !folder.isEmpty()) {
                if (thumbSize < 0)
                    thumbSize = effectiveThumbSize(cInt(thumbSizeText));
                const QString name = thumbFolder + QLatin1Char('/') + QString::number(i) + QStringLiteral(".jpg");
                const QString path = folder + QLatin1Char('/') + name;
                pictureName = name;
                if (index.current(name, builtInSource(*t, folder, thumbSize))) {
                    pictureFile = path;   // made from this picture at this size, untouched since
                } else {
                    const QImage pic = StringToPicture(t->item(), QLatin1String(t->cacheFile));
                    if (!pic.isNull()) {
                        const QImage thumb = resizeImage(pic, thumbSize, thumbSize, true, thumbSize, thumbSize);
                        if (saveJpeg(thumb, path))
                            index.record(name, ThumbIndex::BuiltIn, builtInSource(*t, folder, thumbSize), thumb.size());
                        // A failed write (a full or read-only disk) keeps the picture of an earlier
                        // run in use, or leaves the site without one: it stays listed all the same.
                        pictureFile = path;
                    }
                }
            }
        } else if (word.compare(QLatin1String("saved"), Qt::CaseInsensitive) == 0) {
            if (!arg.isEmpty() && QDir::isAbsolutePath(arg)) {
                const QFileInfo fi(arg);
                if (fi.absoluteDir().exists() && !fi.fileName().isEmpty()) {
                    pictureFile = fi.absoluteFilePath();
                    pictureName = fi.fileName();
                }
            }
        }
        if (pictureFile.isEmpty())
            continue;

        rec->ScreenShotLocalPath = pictureFile;
        rec->ScreenshotLocalFileName = pictureName;
        rec->AllowPageChange = e.sameDir;
        rec->AllowPreDirs = e.parentDirs;
        rec->AllowParallel = e.parallelDirs;
        rec->AllowSubDirs = e.subDirs;
        rec->AllowSubDomains = e.subDomains;
        rec->AllowPopups = e.popups;
        sites[i] = std::move(rec);
    }
    index.save(1 << ThumbIndex::BuiltIn);
    aClsWebsites = std::move(sites);
}

} // namespace modKidBrowser
