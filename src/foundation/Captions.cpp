// Texts by key: the built-in English table, the loaded language's texts, message boxes.
#include "foundation/Captions.h"

#include "foundation/modTessaro.h"
#include "platform/Seams.h"

namespace {

// This is the one separator used both to join the built-in lines and to split them again in
// setMessages. A text that itself contains a newline would be cut into two table entries.
const QString kEol = QStringLiteral("\n");

// The engine's own lines of the built-in table, in table order.
const char* const kEngineLines[][2] = {
    {"MSG_VAULTMERE04", "Unable to create a preferences database.  Your preferences will not be saved."},
    {"MSG_VAULTMERE05", "The preferences database was damaged.  It was kept aside and a new one was made: your earlier preferences are not in it."},
    {"MSG_NOUPDATES", "No updates available."},
    {"MSG_CONNECTION01", "Connection Error - Too many redirects"},
    {"MSG_CONNECTION02", "Connection Error - Infinite redirects"},
    {"MSG_CONNECTION03", "Your proxy requires authentication.  Please configure your proxy settings and try again."},
    {"MSG_CONNECTION04", "Authentication Required"},
    {"MSG_LANGUAGEUPDATE", "The language file has been updated with version"},
    {"MSG_TOC", "Table of Contents"},
    {"MSG_TRANSSOURCE", "Translation Source"},
    {"MSG_COMPUTER", "Computer"},
    {"MSG_HUMAN", "Human"},
    {"MSG_UNKNOWN", "Unknown"},
    {"MSG_HELPDL", "Please wait while the help file is downloaded.  You will only have to do this once."},
    {"MSG_DEFAULTUSER", "Default"},
    {"MSG_DEFAULTUSER2", "You cannot delete the default user."},
    {"MSG_DEFAULTUSER3", "Are you sure you want to delete"},
    {"MSG_PROXY01", "Proxy Enabled"},
    {"MSG_PROXY02", "Proxy Disabled"},
    {"MSG_PROXY03", "Auto Detect"},
    {"MSG_PROXY04", "Manual"},
    {"MSG_PROXY05", "Enter a proxy server and a port from 1 to 65535."},
    // Entries that nothing in this program looks up; kept so language files stay in step.
    {"MSG_SOCIAL", "Social"},
    {"MSG_SOCIAL_RATE", "Rate this program"},
    {"MSG_SOCIAL_TWEET", "Tweet about this program"},
    {"MSG_SOCIAL_FOLLOW", "Follow us"},
    {"MSG_SOCiAL_LIKE", "Like us"},
    {"MSG_SOCIAL_FRIEND", "Tell a friend"},
    {"MSG_SOCIAL_HOMEPAGE", "Visit our home page"},
    {"MSG_SOCIAL_SUPPORT", "Get support"},
    {"FRMRATE_CAPTION", "Rate this program"},
    {"FRMRATE_LBLTHANKS", "Thank you for using this program."},
    {"FRMRATE_LBLRATE", "Please take a moment to rate it."},
    {"FRMMAIN_MNUSOCIAL", "Social"},
    {"FRMMAIN_MNURATE", "Rate this program"},
    {"FRMMAIN_MNUTWEET", "Tweet about this program"},
    {"FRMMAIN_MNUFOLLOW", "Follow us"},
    {"FRMMAIN_MNULIKE", "Like us"},
    {"FRMMAIN_MNUFRIEND", "Tell a friend"},
    {"MSG_THANK01", "Thank you"},
    {"MSG_THANK02", "Thank you for your support."},
    {"MSG_THANK03", "Thank you for your rating."},
    {"MSG_THANK04", "Thank you for telling a friend."},
    {"MSG_THANK05", "Thank you for following us."},
    {"MSG_REVIEW", "Write a review"},
    {"MSG_CHECKOUT", "Check out this program"},
    {"MSG_CREATED", "Created"},
};

// Words found only in the addresses of the maker's own websites.
const char* const kMakerSiteMarkers[] = {"harrowlanesoftware", "hlstudio-apps"};

// Replaces the first occurrence of placeholder, ignoring case.
void fillFirst(QString& text, const QString& placeholder, const QString& value)
{
    // Only the first match, in any letter case, is replaced. For example, "[programname] by
    // [ProgramName]" has only its first placeholder filled.
    const qsizetype at = text.indexOf(placeholder, 0, Qt::CaseInsensitive);
    if (at >= 0)
        text.replace(at, placeholder.size(), value);
}

} // namespace

namespace modLanguages {

// ---------------------------------------------------------------- built-in messages

void setMessages()
{
    // The built-in table is first written out as "<KEY>text</KEY>" lines and then parsed back. The
    // program-specific lines added below go through the same parse, so they must follow that form,
    // one per line.
    QString text;
    for (const auto& line : kEngineLines) {
        const QString key = QString::fromUtf8(line[0]);
        text += u'<' + key + u'>' + QString::fromUtf8(line[1]) + QStringLiteral("</") + key + u'>' + kEol;
    }
    text += modProgramSpecific::setMessagesLocal();

    const QStringList pieces = text.split(kEol);
    QStringList table;
    table.reserve(pieces.size());
    for (const QString& piece : pieces) {
        const qsizetype gt = piece.indexOf(u'>');
        // The trailing newline leaves a last empty piece, and any piece without '>' becomes a
        // blank entry. getMessage skips these because they have no '|'.
        if (gt < 0) {
            table << QString();
            continue;
        }
        QString key = piece.left(gt);
        const qsizetype lt = key.indexOf(u'<');
        if (lt >= 0)
            key.remove(lt, 1);
        // The text runs from just after the first '>' up to the next '<' or '>'. For example,
        // "<MSG_TOC>Table of Contents</MSG_TOC>" gives "MSG_TOC|Table of Contents", and a text
        // containing '<' is cut short at that character.
        qsizetype end = gt + 1;
        while (end < piece.size() && piece.at(end) != u'<' && piece.at(end) != u'>')
            ++end;
        table << key + u'|' + piece.mid(gt + 1, end - gt - 1);
    }
    // Replaces the whole table, so calling this again rebuilds the table rather than adding to it.
    aMessages = table;
}

void initMessages()
{
    setMessages();
}

// Walks the table in order and compares keys without regard to case, so the first matching key
// wins. Only the text between the first and second '|' is returned.
QString getMessage(const QString& key)
{
    for (const QString& entry : std::as_const(aMessages)) {
        const qsizetype bar = entry.indexOf(u'|');
        if (bar < 0)
            continue;
        if (entry.left(bar).compare(key, Qt::CaseInsensitive) == 0)
            return entry.section(u'|', 1, 1);
    }
    return QString();
}

QString getCaption(const QString& key)
{
    QString text;
    for (const QString& line : std::as_const(aLangData)) {
        if (line.isEmpty())
            continue;
        // Views, not copies: every lookup walks all the loaded lines.
        const qsizetype gt = line.indexOf(u'>');
        QStringView tag = QStringView(line).left(gt < 0 ? line.size() : gt);
        if (tag.size() < 3)
            continue;
        // A tag with no '<' makes indexOf return -1, which leaves the whole tag in place for the
        // comparison.
        tag = tag.mid(tag.indexOf(u'<') + 1);
        if (tag.compare(key, Qt::CaseInsensitive) != 0)
            continue;
        // First matching line wins, even when its text is empty or damaged.
        const QString open = u'<' + key + u'>';
        const QString close = QStringLiteral("</") + key + u'>';
        const qsizetype at = line.indexOf(open, 0, Qt::CaseInsensitive);
        const qsizetype end = line.indexOf(close, 0, Qt::CaseInsensitive);
        // If the closing tag is missing, or comes before the opening tag, the text stays empty and
        // the built-in text is used instead.
        if (at >= 0 && end >= at + open.size())
            text = line.mid(at + open.size(), end - at - open.size());
        break;
    }
    if (text.isEmpty())
        text = getMessage(key);

    // Each placeholder is filled once. "[Website]" cannot match inside "[WebsiteURL]", because the
    // characters after "Website" differ.
    fillFirst(text, QStringLiteral("[ProgramName]"), modTessaro::rbProgName);
    fillFirst(text, QStringLiteral("[CompanyName]"), modTessaro::rbCompany);
    fillFirst(text, QStringLiteral("[Website]"), modTessaro::rbWebsiteCaption);
    fillFirst(text, QStringLiteral("[WebsiteURL]"), modTessaro::rbWebsiteURL);

    // Surrounding blanks are trimmed and the first character is made upper case. For example, "
    // table of contents " becomes "Table of contents".
    if (!text.isEmpty()) {
        text = text.trimmed();
        if (!text.isEmpty())
            text.replace(0, 1, text.left(1).toUpper());
    }
    return text;
}

void myMsgBox(const QString& key)
{
    QString text = getCaption(QStringLiteral("MSG_") + key);
    if (text.isEmpty())
        text = getMessage(QStringLiteral("MSG_") + key);
    // The fallback text means the box never opens empty, even when both lookups fail.
    if (text.isEmpty())
        text = QStringLiteral("Message not found");
    platform::messageBox(text, platform::MsgButtons::Ok);
}

QString googleLangString()
{
    // Returns nothing when no language is set or the language is English in any letter case.
    if (strLangShort.isEmpty() || strLangShort.compare(QStringLiteral("en"), Qt::CaseInsensitive) == 0)
        return QString();
    // Only a website address containing one of the markers gets the suffix. For example, language
    // "de" gives "#googtrans/en/de".
    for (const char* marker : kMakerSiteMarkers) {
        if (modTessaro::rbWebsiteURL.contains(QString::fromUtf8(marker), Qt::CaseInsensitive))
            return QStringLiteral("#googtrans/en/") + strLangShort;
    }
    return QString();
}

} // namespace modLanguages
