// Upkeep of the language files in the data folder and the help page builders.
#include "languagefiles/modLanguagesFiles.h"
#include "foundation/PrefKeys.h"

#include "localization/LanguageFileText.h"
#include "localization/modLanguages.h"

#include "foundation/Resources.h"
#include "foundation/modTessaro.h"
#include "foundation/modUsefulFunctions.h"
#include "foundation/modVaultmere.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <optional>

using namespace modLanguages::filetext;

namespace modLanguages {

// ---------------------------------------------------------------- provisioning

QString versionStamp(int major, int minor)
{
    return QString::number(major) + QString::number(minor);
}

namespace {

// The data folder where this run made a version change (help removed, packaged files written)
// whose stamp the store did not take: storing it later removes no help downloaded since.
QString changeMadeIn;

// Writes the packaged shared and program texts over the data folder's files; false when a
// packaged text is missing or a write failed.
bool writePackagedFiles(const QString& sharedFile, const QString& programFile)
{
    const QByteArray program = Resources::textItem(QStringLiteral("Localization.txt"));
    if (program.isEmpty())
        return false;
    const QByteArray shared = Resources::textItem(QStringLiteral("LocalizationGlobal.txt"));
    if (shared.isEmpty())
        return false;
    // Each file is replaced whole or not at all; the stamp is stored only when both were written.
    return writeAtomic(sharedFile, shared) && writeAtomic(programFile, program);
}

} // namespace

bool createLanguageFiles()
{
    const QString stamp = versionStamp(WIMBLO_VERSION_MAJOR, WIMBLO_VERSION_MINOR);

    if (modUsefulFunctions::getApplicationData().isEmpty())
        return true;
    const QString folder = dataFolder();
    if (folder.isEmpty())
        return true;
    const QDir dir(folder);
    // Treated in this order everywhere: shared, program, help.
    const QString files[] = {
        dir.filePath(QStringLiteral("LocalizationGlobal.xml")),
        dir.filePath(QStringLiteral("Localization.xml")),
        dir.filePath(QStringLiteral("Help.xml")),
    };

    // A stamp that cannot be read is no version change: the downloaded help stays, and missing
    // files are written without a stamp.
    const std::optional<QString> stored = modVaultmere::readPrefsData(prefKeys::LangVersion, QStringLiteral("0.0"));
    // A version change removes only the help file, which has no packaged copy; the other two
    // are replaced through the writer below, so a failed write leaves their old text in place.
    const bool versionChanged = stored && *stored != stamp;
    const bool changeMade = versionChanged && changeMadeIn == folder;
    if (versionChanged && !changeMade && QFile::exists(files[2]))
        QFile::remove(files[2]);

    bool anyMissing = false;
    for (const QString& f : files)
        anyMissing = anyMissing || !QFile::exists(f);
    if (!anyMissing && !versionChanged)
        return stored.has_value();
    // A change made but for its stamp has nothing more to write while the files are there.
    if ((anyMissing || !changeMade) && !writePackagedFiles(files[0], files[1]))
        return stored.has_value();
    if (!stored)
        return false;
    // The change counts as made once its stamp is stored. Without a database nothing ever is:
    // every run starts over.
    if (modVaultmere::savePrefsData(prefKeys::LangVersion, stamp) || !versionChanged || !modVaultmere::prefsFileExists()) {
        changeMadeIn.clear();
        return true;
    }
    changeMadeIn = folder;
    return false;
}

bool languageFilesPending()
{
    return !changeMadeIn.isEmpty() && changeMadeIn == modUsefulFunctions::getProgramFolder();
}

// ---------------------------------------------------------------- help page

namespace {

enum class Builder { Help, HelpLocal, HelpLocalNew };

QString removeFirstStar(QString name)
{
    const qsizetype star = name.indexOf(u'*');
    if (star >= 0)
        name.remove(star, 1);
    return name;
}

// For a value inside a single- or double-quoted attribute.
QString escapeAttribute(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QStringLiteral("&amp;"); break;
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        case '"': out += QStringLiteral("&quot;"); break;
        case '\'': out += QStringLiteral("&#39;"); break;
        default: out += c; break;
        }
    }
    return out;
}

QString buildPage(QString help, Builder builder)
{
    help = fillAllPlaceholders(help);
    if (builder != Builder::HelpLocalNew) {
        help.remove(QStringLiteral("<APP_HELP_HTML>"), Qt::CaseInsensitive);
        help.remove(QStringLiteral("</APP_HELP_HTML>"), Qt::CaseInsensitive);
    }

    const QStringList pieces = help.split(QStringLiteral("<h1>"), Qt::KeepEmptyParts, Qt::CaseInsensitive);
    QString contents = QStringLiteral("<H1>") + getMessage(QStringLiteral("MSG_TOC")) + QStringLiteral("</H1>");
    QString body = pieces.value(0);
    for (qsizetype k = 1; k < pieces.size(); ++k) {
        const QString& section = pieces.at(k);
        const qsizetype end = section.indexOf(QStringLiteral("</h1>"), 0, Qt::CaseInsensitive);
        const QString title = end < 0 ? QString() : section.left(end);
        const QString target = escapeAttribute(title);
        contents += QStringLiteral("<a href='#") + target + QStringLiteral("'>") + title + QStringLiteral("</a><BR>");
        body += QStringLiteral("<a name='") + target + QStringLiteral("'></a><h1>") + section;
    }
    if (builder == Builder::Help)
        contents = QStringLiteral("<font face='Helvetica'><h3>") + contents + QStringLiteral("</h3></font>");

    const QString page = QStringLiteral("<HTML><HEAD><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
                                        "</HEAD><BODY>")
        + contents + body + QStringLiteral("</BODY></HTML>");
    return fillAllPlaceholders(page);
}

// Version, group search and page, shared by the three builders.
void buildFrom(const QString& text, const QString& wanted, Builder builder)
{
    bool found = false;
    const QString version = valueAfter(text, QStringLiteral("<LOCALIZATION_FILE_VERSION>"), &found);
    if (found)
        helpVersion = version;

    bool matched = false;
    QString help;
    scanGroups(text, [&](const QString& group) {
        if (groupName(group).compare(wanted, Qt::CaseInsensitive) != 0)
            return false;
        const QString items = groupItems(group);
        if (builder != Builder::HelpLocalNew) {
            matched = true;
            help = items;
            return true;
        }
        // A group of this name without a help item still counts; a later group of the same
        // name may hold the item.
        matched = true;
        bool hasHelp = false;
        const QString item = between(items, QStringLiteral("<APP_HELP_HTML>"), QStringLiteral("</APP_HELP_HTML>"), &hasHelp);
        if (hasHelp)
            help = item;
        return hasHelp;
    });

    strHelpFile = matched ? buildPage(help, builder) : QString();
}

} // namespace

void LoadHelp(const QString& name)
{
    const QString wanted = removeFirstStar(name);
    const QString folder = dataFolder();
    if (folder.isEmpty())
        return;
    const QString file = folder + QStringLiteral("/Help.xml");
    if (!QFile::exists(file))
        return;
    buildFrom(readUtf8(file), wanted, Builder::Help);
}

void LoadHelpLocal()
{
    const QString local = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("HelpEN.xml"));
    const QString text = QFile::exists(local) ? readUtf8(local) : HelpEN();
    if (text.isEmpty())
        return;
    buildFrom(text, QStringLiteral("English - English"), Builder::HelpLocal);
}

void LoadHelpLocalNew(const QString& name)
{
    const QString wanted = removeFirstStar(name);
    const QString folder = dataFolder();
    if (folder.isEmpty())
        return;
    const QString file = folder + QStringLiteral("/Localization.xml");
    writeAtomic(file, Resources::textItem(QStringLiteral("Localization.txt")));
    const QString text = QFile::exists(file) ? readUtf8(file) : QString();
    if (text.isEmpty())
        return;
    buildFrom(text, wanted, Builder::HelpLocalNew);
}

} // namespace modLanguages
