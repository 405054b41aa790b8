// Site list loading: the stored "SiteList" text of the current user into aClsWebsites.
#include "kidmode/modKidBrowser.h"
#include "kidmode/modKidBrowser_p.h"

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

QImage builtInThumbnail(const QString& name)
{
    for (const BuiltInThumb& t : kThumbs) {
        if (name.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0)
            return StringToPicture(t.item(), QLatin1String(t.cacheFile));
    }
    return {};
}

} // namespace

QString withoutDelimiters(QString text)
{
    // Removing one delimiter can join the pieces of the other, so repeat until neither is left.
    for (;;) {
        const qsizetype before = text.size();
        text.remove(QLatin1Char('|'));
        text.remove(QLatin1String("*^*"));
        if (text.size() == before)
            return text;
    }
}

std::vector<std::optional<SiteEntry>> parseSiteList(const QString& text)
{
    QStringList pieces = text.split(QStringLiteral("*^*"));
    pieces.removeLast();   // the piece after the last "*^*" is never an entry

    std::vector<std::optional<SiteEntry>> out(size_t(pieces.size()));
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QStringList fields = pieces.at(i).split(QLatin1Char('|'));
        if (fields.size() < 8)
            continue;   // damaged entry: its slot stays empty, the others are read
        SiteEntry e;
        e.name = fields.at(0);
        e.url = fields.at(1);
        e.sameDir = cBool(fields.at(2));
        e.parentDirs = cBool(fields.at(3));
        e.parallelDirs = cBool(fields.at(4));
        e.subDirs = cBool(fields.at(5));
        e.subDomains = cBool(fields.at(6));
        e.pictureSpec = fields.at(7);
        e.hasPopups = fields.size() > 8;
        if (e.hasPopups)
            e.popups = cBool(fields.at(8));
        out[size_t(i)] = std::move(e);
    }
    return out;
}

void LoadPages()
{
    const QString user = currentUser();
    const QString text = modVaultmere::getPrefsData(user + QStringLiteral("SiteList"),
                                                    modDefaults::strDefaultWebsites);
    const std::vector<std::optional<SiteEntry>> entries = parseSiteList(text);

    std::vector<std::shared_ptr<clsWebsite>> sites(entries.size());
    const QString folder = getProgramFolder();
    int thumbSize = -1;     // read once, when the first built-in picture needs it

    for (size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i])
            continue;
        const SiteEntry& e = *entries[i];
        const QString& spec = e.pictureSpec;
        const qsizetype comma = spec.indexOf(QLatin1Char(','));
        if (comma < 0)
            continue;
        const QString word = spec.left(comma);
        const QString arg = spec.section(QLatin1Char(','), 1, 1);

        auto rec = std::make_shared<clsWebsite>();
        rec->Name = e.name;
        rec->URL = e.url;
        rec->ScreenShotName = spec;

        QString pictureFile;
        if (word.compare(QLatin1String("Local"), Qt::CaseInsensitive) == 0) {
            QImage pic = builtInThumbnail(arg);
            if (!pic.isNull() && !folder.isEmpty()) {
                if (thumbSize < 0)
                    thumbSize = effectiveThumbSize(
                        cInt(modVaultmere::getPrefsData(user + QStringLiteral("txtThumbSize"),
                                                        QStringLiteral("200"))));
                rec->Screenshot = resizeImage(pic, thumbSize, thumbSize, true, thumbSize, thumbSize);
                const QString path = folder + QLatin1Char('/') + QString::number(i) + QStringLiteral(".jpg");
                // A failed write (a full disk) keeps the picture of an earlier run in use.
                if (saveJpeg(rec->Screenshot, path) || QFileInfo::exists(path))
                    pictureFile = path;
            }
        } else if (word.compare(QLatin1String("saved"), Qt::CaseInsensitive) == 0) {
            if (!arg.isEmpty() && QDir::isAbsolutePath(arg)) {
                const QFileInfo fi(arg);
                if (fi.absoluteDir().exists() && !fi.fileName().isEmpty()) {
                    pictureFile = fi.absoluteFilePath();
                    if (fi.exists())
                        rec->Screenshot = QImage(pictureFile);
                }
            }
        }
        if (pictureFile.isEmpty())
            continue;

        rec->ScreenShotLocalPath = pictureFile;
        rec->ScreenshotLocalFileName = QFileInfo(pictureFile).fileName();
        rec->AllowPageChange = e.sameDir;
        rec->AllowPreDirs = e.parentDirs;
        rec->AllowParallel = e.parallelDirs;
        rec->AllowSubDirs = e.subDirs;
        rec->AllowSubDomains = e.subDomains;
        rec->AllowPopups = e.popups;
        sites[i] = std::move(rec);
    }
    aClsWebsites = std::move(sites);
}

} // namespace modKidBrowser
