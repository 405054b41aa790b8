/*
 * Reads language files as plain text: the whole file as UTF-8, tag values found by
 * case-insensitive substring search, group blocks walked in file order, then line splitting and
 * placeholder filling for item text. Callers walk groups with scanGroups and hand each group's
 * text to groupName or groupItems. No function keeps state beyond its static patterns.
 */
#include "localization/LanguageFileText.h"

#include "foundation/modTessaro.h"
#include "foundation/modUsefulFunctions.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace modLanguages::filetext {

QString readUtf8(const QString& path)
{
    QFile f(path);
    // A missing or unreadable file gives the same empty result as an empty file.
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

QString dataFolder()
{
    const QString folder = modUsefulFunctions::getProgramFolder();
    if (folder.isEmpty())
        return QString();
    // The mkpath result is not checked, so the returned folder may still be absent.
    QDir().mkpath(folder);
    return folder;
}

QString valueAfter(const QString& text, const QString& openTag, bool* found)
{
    const qsizetype at = text.indexOf(openTag, 0, Qt::CaseInsensitive);
    if (found)
        *found = at >= 0;
    if (at < 0)
        return QString();
    const qsizetype from = at + openTag.size();
    qsizetype end = from;
    // The value stops before the next "<" or ">": "<TRANSLATION_SOURCE>Human</TRANSLATION_SOURCE>"
    // gives "Human", and a tag directly followed by "<" gives "".
    while (end < text.size() && text.at(end) != u'<' && text.at(end) != u'>')
        ++end;
    return text.mid(from, end - from);
}

QString between(const QString& text, const QString& openTag, const QString& closeTag, bool* found)
{
    const qsizetype at = text.indexOf(openTag, 0, Qt::CaseInsensitive);
    const qsizetype from = at < 0 ? -1 : at + openTag.size();
    // The close tag is searched only from the end of the open tag, so a close tag written earlier
    // in the text is never used.
    const qsizetype end = at < 0 ? -1 : text.indexOf(closeTag, from, Qt::CaseInsensitive);
    if (found)
        *found = end >= 0;
    if (end < 0)
        return QString();
    return text.mid(from, end - from);
}

QString englishPart(QString name, bool dropStar)
{
    if (dropStar) {
        const qsizetype star = name.indexOf(u'*');
        if (star >= 0)
            name.remove(star, 1);
    }
    name = name.trimmed();
    const qsizetype dash = name.indexOf(u'-');
    // With dropStar, "*German - Deutsch" becomes "German - Deutsch" and then "German"; a name
    // without "-" is returned whole, trimmed.
    if (dash >= 0)
        name = name.left(dash).trimmed();
    return name;
}

void scanGroups(const QString& text, const std::function<bool(const QString&)>& visit)
{
    static const QString open = QStringLiteral("<LANGUAGE_GROUP");
    static const QString close = QStringLiteral("</LANGUAGE_GROUP>");
    qsizetype p = 0;
    while (true) {
        const qsizetype s = text.indexOf(open, p, Qt::CaseInsensitive);
        if (s < 0)
            return;
        // Stray closing tags between p and s are passed over, so the group ends at the first
        // closing tag at or after s. Searching from s keeps a file full of stray closing tags
        // to one pass: no closing tag can overlap an opening one.
        const qsizetype e = text.indexOf(close, s, Qt::CaseInsensitive);
        if (e < 0)
            return;
        p = e + close.size();
        // The group text runs from "<LANGUAGE_GROUP" up to, but not including, its closing tag; p
        // already points past that tag, so the next search starts after this group.
        if (visit(text.mid(s, e - s)))
            return;
    }
}

QString groupName(const QString& group)
{
    return between(group, QStringLiteral("<LANGUAGE_NAME>"), QStringLiteral("</LANGUAGE_NAME>"));
}

QString groupItems(const QString& group, bool* found)
{
    return between(group, QStringLiteral("<TRANSLATION_ITEMS>"), QStringLiteral("</TRANSLATION_ITEMS>"), found);
}

QStringList splitLines(const QString& text)
{
    // The alternation tries "\r\n" first, so a CR LF pair makes one break rather than an extra
    // empty line.
    static const QRegularExpression eol(QStringLiteral("\r\n|\r|\n"));
    return text.split(eol);
}

QString fillAllPlaceholders(QString text)
{
    // Replacements run in turn on the result, so a replacement value holding a later placeholder
    // is replaced as well.
    text.replace(QStringLiteral("[ProgramName]"), modTessaro::rbProgName, Qt::CaseInsensitive);
    text.replace(QStringLiteral("[CompanyName]"), modTessaro::rbCompany, Qt::CaseInsensitive);
    text.replace(QStringLiteral("[Website]"), modTessaro::rbWebsiteCaption, Qt::CaseInsensitive);
    text.replace(QStringLiteral("[WebsiteURL]"), modTessaro::rbWebsiteURL, Qt::CaseInsensitive);
    return text;
}

} // namespace modLanguages::filetext
