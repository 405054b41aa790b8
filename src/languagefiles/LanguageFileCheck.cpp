#include "languagefiles/LanguageFileCheck.h"

#include "localization/LanguageFileText.h"

#include <QHash>
#include <QSet>
#include <QStringList>

using namespace modLanguages::filetext;

namespace modLanguages {

namespace {

const QString kHelpOpen = QStringLiteral("<APP_HELP_HTML>");
const QString kHelpClose = QStringLiteral("</APP_HELP_HTML>");

bool isKeyChar(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

// "<KEY>text</KEY>" on one line, text without tags; the key when it is one, "" otherwise.
QString itemLineKey(QStringView line)
{
    line = line.trimmed();
    if (line.size() < 7 || line.front() != u'<')
        return QString();
    qsizetype gt = 1;
    while (gt < line.size() && isKeyChar(line.at(gt)))
        ++gt;
    if (gt == 1 || gt >= line.size() || line.at(gt) != u'>')
        return QString();
    const QStringView key = line.mid(1, gt - 1);
    const qsizetype closeSize = key.size() + 3;
    const qsizetype textEnd = line.size() - closeSize;
    if (textEnd < gt + 1)
        return QString();
    const QStringView close = line.mid(textEnd);
    if (!close.startsWith(u"</") || close.back() != u'>' || close.mid(2, key.size()).compare(key, Qt::CaseInsensitive) != 0)
        return QString();
    const QStringView text = line.mid(gt + 1, textEnd - gt - 1);
    if (text.contains(u'<') || text.contains(u'>'))
        return QString();
    return key.toString().toUpper();
}

// The items text without the help item.
QString withoutHelpItem(const QString& items, bool* hadHelp = nullptr)
{
    const qsizetype at = items.indexOf(kHelpOpen, 0, Qt::CaseInsensitive);
    const qsizetype end = at < 0 ? -1 : items.indexOf(kHelpClose, at, Qt::CaseInsensitive);
    if (hadHelp)
        *hadHelp = end >= 0;
    if (end < 0)
        return items;
    return items.left(at) + items.mid(end + kHelpClose.size());
}

QSet<QString> itemKeys(const QString& items)
{
    QSet<QString> keys;
    for (const QString& line : splitLines(withoutHelpItem(items))) {
        const QString key = itemLineKey(line);
        if (!key.isEmpty())
            keys.insert(key);
    }
    return keys;
}

// Every text a group gives the loaders: its caption lines and its help item.
QSet<QString> textKeys(const QString& items)
{
    QSet<QString> keys = itemKeys(items);
    bool hasHelp = false;
    withoutHelpItem(items, &hasHelp);
    if (hasHelp)
        keys.insert(QStringLiteral("APP_HELP_HTML"));
    return keys;
}

struct Group {
    QString name;
    QString items;
};

QList<Group> groupsOf(const QString& text)
{
    QList<Group> groups;
    scanGroups(text, [&groups](const QString& g) {
        groups.append({groupName(g), groupItems(g)});
        return false;
    });
    return groups;
}

// What the loader of this kind of file finds a group by: the help builder by the whole name,
// the language loader by the name's English part.
QString lookupName(LanguageFileKind kind, const QString& groupName)
{
    const QString name = kind == LanguageFileKind::Help ? groupName : englishPart(groupName, false);
    return name.toCaseFolded();
}

// The group each name finds, as the loader takes it: the first one.
QHash<QString, const Group*> groupsByLookup(LanguageFileKind kind, const QList<Group>& groups)
{
    QHash<QString, const Group*> byName;
    for (const Group& g : groups) {
        const QString name = lookupName(kind, g.name);
        if (!byName.contains(name))
            byName.insert(name, &g);
    }
    return byName;
}

// Share of a group's texts that its replacement must keep, in per cent.
constexpr qsizetype kKeptPercent = 90;

QSet<QString> allKeys(const QList<Group>& groups)
{
    QSet<QString> keys;
    for (const Group& g : groups)
        keys.unite(itemKeys(g.items));
    return keys;
}

} // namespace

bool isFitReplacement(LanguageFileKind kind, const QString& fresh, const QString& current, const QString& reference,
                      const QString& language)
{
    const QList<Group> groups = groupsOf(fresh);

    // Every language of the current file stays, found as its loader finds it, and keeps nearly
    // every text it gives now: a reply that empties a language is no update of it.
    const QHash<QString, const Group*> freshByName = groupsByLookup(kind, groups);
    const QList<Group> currentGroups = groupsOf(current);
    const QHash<QString, const Group*> currentByName = groupsByLookup(kind, currentGroups);
    for (auto it = currentByName.cbegin(); it != currentByName.cend(); ++it) {
        if (it.key().trimmed().isEmpty())
            continue;
        const Group* now = freshByName.value(it.key());
        if (!now)
            return false;
        const QSet<QString> before = textKeys(it.value()->items);
        const qsizetype kept = QSet<QString>(before).intersect(textKeys(now->items)).size();
        if (kept * 100 < before.size() * kKeptPercent)
            return false;
    }

    const QString inUse = language.isEmpty() ? QStringLiteral("English - English") : language;
    if (kind == LanguageFileKind::Help) {
        // The help builder takes the group whose whole name matches; its items become the page.
        QString wanted = inUse;
        const qsizetype star = wanted.indexOf(u'*');
        if (star >= 0)
            wanted.remove(star, 1);
        for (const Group& g : groups) {
            if (g.name.trimmed().compare(wanted.trimmed(), Qt::CaseInsensitive) != 0)
                continue;
            bool hasHelp = false;
            const QString rest = withoutHelpItem(g.items, &hasHelp);
            // A group full of captions is a program file, not help.
            return hasHelp && itemKeys(rest).isEmpty();
        }
        return false;
    }

    const QString wanted = englishPart(inUse, true);
    for (const Group& g : groups) {
        if (englishPart(g.name, false).compare(wanted, Qt::CaseInsensitive) == 0) {
            if (itemKeys(g.items).isEmpty())
                return false;
            break;
        }
    }

    // The kind shows in the keys: the program file's captions and the shared file's messages
    // have none in common.
    QSet<QString> known = allKeys(groupsOf(reference));
    if (known.isEmpty())
        known = allKeys(groupsOf(current));
    return known.isEmpty() || known.intersects(allKeys(groups));
}

} // namespace modLanguages
