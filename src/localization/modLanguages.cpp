/*
 * Lists the offered languages and loads one language's translation lines into the shared globals.
 * ListLangs refreshes Localization.xml in the data folder from the packaged copy and reads its
 * group names. LoadLang reads that file and the optional LocalizationGlobal.xml, takes the first
 * group in each whose English name part matches, and stores versions, source, short code and the
 * joined item lines in aLangData. constLang maps a locale to one of the built-in names, falling
 * back to English.
 */
#include "localization/modLanguages.h"

#include "localization/LanguageFileText.h"
#include "foundation/Resources.h"
#include "foundation/modTessaro.h"

#include <QFile>
#include <QLocale>

using namespace modLanguages::filetext;

namespace {

// Joins the program and shared item texts so splitLines sees them as separate lines.
const QString kEol = QStringLiteral("\n");

// Names are written "English - Native"; constLang compares the English part of each against a
// locale's language name.
const char* const kBuiltInNames[] = {
    "English - English", "Afrikaans - Afrikaans", "Albanian - Shqipe", "Arabic - العربية",
    "Armenian - Հայերեն", "Azerbaijani - Azərbaycan", "Basque - Euskal", "Belarusian - Беларуская",
    "Bulgarian - Български", "Catalan - Català", "Croatian - Hrvatski", "Chinese (Traditional) - 中文（繁體）",
    "Chinese (Simplified) - 中文（简体）", "Czech - Čeština", "Danish - Dansk", "Dutch - Nederlands",
    "Estonian - Estlands", "Filipino - Filipino", "Finnish - Suomi", "French - Français",
    "Galician - Galego", "Georgian - ქართული", "German - Deutsch", "Greek - Ελληνικά",
    "Hatian Creole - Hatian kreyòl", "Hebrew - עברית", "Hindi - हिन्दी", "Hungarian - Magyar",
    "Indonesian - Bahasa Indonesia", "Italian - Italiano", "Japanese - 日本語", "Korean - 한국어",
    "Latvian - Latviešu", "Lithuanian - Lietuvių", "Macedonian - Македонски", "Malay - Melayu",
    "Maltese - Malti", "Norwegian - Norsk", "Persian - فارسی", "Polish - Polish",
    "Portuguese - Português", "Romanian - Român", "Russian - Русский", "Serbian - Српски",
    "Slovak - Slovenský", "Slovenian - Slovenski", "Spanish - Español", "Swahili - Swahili",
    "Swedish - Svenska", "Thai - ไทย", "Turkish - Türkçe", "Ukrainian - Українська",
    "Urdu - اردو", "Vietnamese - Tiếng Việt", "Welsh - Cymru", "Yiddish - ייִדיש",
};

} // namespace

QString LocalizationLocal()
{
    return QString::fromUtf8(Resources::textItem(QStringLiteral("Localization.txt")));
}

QString LocalizationGlobal()
{
    return QString::fromUtf8(Resources::textItem(QStringLiteral("LocalizationGlobal.txt")));
}

QString HelpEN()
{
    return QString::fromUtf8(Resources::textItem(QStringLiteral("HelpEN.txt")));
}

namespace modLanguages {

// ---------------------------------------------------------------- languages

QStringList builtInLanguageNames()
{
    QStringList names;
    for (const char* n : kBuiltInNames)
        names << QString::fromUtf8(n);
    return names;
}

QStringList ListLangs()
{
    const QString folder = dataFolder();
    const QString programFile = folder.isEmpty() ? QString() : folder + QStringLiteral("/Localization.xml");

    const QByteArray packaged = Resources::textItem(QStringLiteral("Localization.txt"));
    // Whenever a packaged copy exists the file is rewritten on each call, so edits to the
    // data-folder copy do not survive a listing.
    if (!programFile.isEmpty() && !packaged.isEmpty())
        writeAtomic(programFile, packaged); // a failed write leaves the old file; not reported

    QString list;
    // With no data folder, or no program file even after the write, the built-in names are offered
    // instead.
    if (!programFile.isEmpty() && QFile::exists(programFile)) {
        scanGroups(readUtf8(programFile), [&list](const QString& group) {
            // A damaged group gives an empty name, which leaves an empty entry between separators.
            list += groupName(group) + u'|';
            return false;
        });
    } else {
        for (const QString& n : builtInLanguageNames())
            list += n + u'|';
    }
    if (list.isEmpty())
        return QStringList();
    list.chop(1);
    // The trailing "|" is chopped and one pass removes empty names: "A||B|" becomes "A||B" and
    // then "A|B". A single pass means "A|||B" still keeps one empty entry, and a leading empty
    // name stays first.
    list.replace(QStringLiteral("||"), QStringLiteral("|"));
    return list.split(u'|');
}

namespace {

// matched tells whether any group's name matched; group holds that group's text, from its opening
// tag.
struct GroupMatch {
    bool matched = false;
    QString group;
};

GroupMatch findLanguageGroup(const QString& text, const QString& wanted)
{
    GroupMatch m;
    scanGroups(text, [&](const QString& group) {
        // The first group whose English name part equals wanted, ignoring case, wins; later groups
        // with the same name are never seen.
        if (englishPart(groupName(group), false).compare(wanted, Qt::CaseInsensitive) != 0)
            return false;
        m.matched = true;
        m.group = group;
        return true;
    });
    return m;
}

QString shortCode(const QString& group)
{
    static const QString attr = QStringLiteral("xml:lang=");
    const qsizetype at = group.indexOf(attr, 0, Qt::CaseInsensitive);
    if (at < 0)
        return QString();
    const qsizetype gt = group.indexOf(u'>', at);
    // The slice runs from the attribute to the next ">" inclusive, capped at 99 characters:
    // "xml:lang="de">" gives "de", while any other attributes before ">" stay in the result.
    const qsizetype len = (gt >= 0 && gt - at + 1 <= 99) ? gt - at + 1 : 99;
    QString code = group.mid(at, len);
    code.remove(attr, Qt::CaseInsensitive);
    code.remove(u'"');
    code.remove(u'<');
    code.remove(u'>');
    return code;
}

} // namespace

void LoadLang(const QString& name)
{
    // dropStar removes a "*" in the offered name before matching.
    const QString wanted = englishPart(name, true);
    const QString folder = dataFolder();
    // With no folder or no program file nothing changes, and the previously loaded language stays
    // in use.
    if (folder.isEmpty())
        return;
    const QString programFile = folder + QStringLiteral("/Localization.xml");
    if (!QFile::exists(programFile))
        return;

    static const QString versionTag = QStringLiteral("<LOCALIZATION_FILE_VERSION>");
    const QString program = readUtf8(programFile);
    bool found = false;
    QString version = valueAfter(program, versionTag, &found);
    // Each version keeps its previous value when its tag is absent.
    if (found)
        langVersion = version;

    QString programItems;
    const GroupMatch pm = findLanguageGroup(program, wanted);
    if (pm.matched) {
        const QString source = valueAfter(pm.group, QStringLiteral("<TRANSLATION_SOURCE>"), &found);
        if (found)
            langTransSource = source;
        strLangShort = shortCode(pm.group);
        programItems = groupItems(pm.group);
    } else {
        // Without a match only the short code is cleared; langTransSource keeps the value from an
        // earlier load.
        strLangShort.clear();
    }

    QString sharedItems;
    bool sharedMatched = false;
    const QString sharedFile = folder + QStringLiteral("/LocalizationGlobal.xml");
    // The shared file is optional; without it only the program items are loaded.
    if (QFile::exists(sharedFile)) {
        const QString shared = readUtf8(sharedFile);
        version = valueAfter(shared, versionTag, &found);
        if (found)
            langVersionGlobal = version;
        const GroupMatch sm = findLanguageGroup(shared, wanted);
        sharedMatched = sm.matched;
        if (sm.matched)
            sharedItems = groupItems(sm.group);
    }

    // When neither file matches, aLangData keeps its previous lines. When only one matches, the
    // other side is empty, so kEol adds an empty first or last line.
    if (pm.matched || sharedMatched)
        aLangData = splitLines(programItems + kEol + sharedItems);
}

QString constLang(const QString& language)
{
    // Empty means the system locale; a name QLocale cannot parse gives the C locale, which maps to
    // English.
    const QLocale loc = language.isEmpty() ? QLocale::system() : QLocale(language);
    if (loc.language() == QLocale::English || loc.language() == QLocale::C)
        return QStringLiteral("English - English");
    QString english;
    switch (loc.language()) {
    case QLocale::Chinese:
        // Traditional is chosen for the traditional script or for Taiwan, Hong Kong or Macao, so
        // "zh_TW" gives "Chinese (Traditional) - 中文（繁體）" and "zh_CN" the Simplified entry.
        english = loc.script() == QLocale::TraditionalChineseScript
                    || loc.territory() == QLocale::Taiwan || loc.territory() == QLocale::HongKong
                    || loc.territory() == QLocale::Macao
                ? QStringLiteral("Chinese (Traditional)")
                : QStringLiteral("Chinese (Simplified)");
        break;
    case QLocale::NorwegianBokmal:
    // Both written forms of Norwegian map to the table's single Norwegian entry.
    case QLocale::NorwegianNynorsk:
        english = QStringLiteral("Norwegian");
        break;
    case QLocale::Haitian:
        // The table spells this language "Hatian Creole", so the comparison needs that exact
        // spelling.
        english = QStringLiteral("Hatian Creole");
        break;
    default:
        // Other languages use Qt's English name: QLocale::German gives "German", which matches
        // "German - Deutsch".
        english = QLocale::languageToString(loc.language());
        break;
    }
    for (const QString& n : builtInLanguageNames()) {
        if (englishPart(n, false).compare(english, Qt::CaseInsensitive) == 0)
            return n;
    }
    // A language whose Qt name matches no English part in the table falls back to English.
    return QStringLiteral("English - English");
}

} // namespace modLanguages
