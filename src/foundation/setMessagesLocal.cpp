/*
 * Builds the program's built-in English messages as one text of tagged items, the key as tag name
 * and the message as its content. A fixed table of key and text pairs is walked from first row to
 * last, and each pair is appended as one line. The table is static and made once, but the text is
 * put together anew on every call. Nothing else is read, so each call returns the same text.
 */
#include "foundation/modTessaro.h"

namespace modProgramSpecific {

// Takes no input and has no failure path: the result depends only on the table below, and the
// caller gets its own QString each time.
QString setMessagesLocal()
{
    // The program's built-in English texts, in language-file item form.
    static const char* const lines[][2] = {
        {"FRMSCREENSHOT_CAPTION", "Please wait while the page loads"},
        {"MSG_SCREENNOW", "Position the page content as desired and press the take screenshot button"},
        {"MSG_TRUE", "True"},
        {"MSG_FALSE", "False"},
        {"MSG_TIMEUP", "Time's Up!"},
        {"MSG_RULE01", "Page Change"},
        {"MSG_RULE02", "Sub Directory"},
        {"MSG_RULE03", "Parent Directory"},
        {"MSG_RULE04", "Sub Domain"},
        {"MSG_RULE05", "Not in Allowed List"},
        {"MSG_RULE06", "Popup not allowed"},
        {"MSG_RULE07", "Parallel Directory"},
        {"MSG_SETTINGS01", "Name"},
        {"MSG_SETTINGS02", "URL"},
        {"MSG_SETTINGS03", "Same Directory"},
        {"MSG_SETTINGS04", "Parent Directory"},
        {"MSG_SETTINGS05", "Parallel Directory"},
        {"MSG_SETTINGS06", "Sub Directory"},
        {"MSG_SETTINGS07", "Sub Domain"},
        {"MSG_SETTINGS08", "Popups"},
        {"MSG_ACCEPTED", "Would have accepted"},
        {"MSG_REJECTED", "Would have rejected"},
        {"MSG_REASON", "Reason"},
        {"MSG_SELECT", "Select"},
        {"MSG_IMAGE", "Image"},
        {"MSG_FILES", "Files"},
        {"MSG_OPEN", "Open"},
        {"MSG_CANCEL", "Cancel"},
        {"MSG_PICERROR", "There was an error opening your picture.  Please try again, choose a different picutre or use the screenshot option."},
        {"MSG_LOGERROR", "Error opening log file"},
        {"MSG_URLERROR", "Please ensure that you enter a name and URL for this website."},
        {"MSG_SITEADDERROR", "The website could not be added to the list.  Please try again."},
        {"MSG_SITESNOTSAVED", "The website list could not be saved.  Please try again."},
        {"MSG_NOTSAVED", "This change could not be saved.  Please try again."},
        {"MSG_KIDMODENOTREAD", "Kid Mode was not started: the preferences could not be read.  Please try again in a moment."},
        {"MSG_KIDMODEWAIT", "The preferences could not be read.  Kid Mode starts as soon as they can be."},
        {"MSG_PREFSNOTREAD", "Some preferences could not be read and are not shown.  Please close this window and open it again in a moment."},
        {"MSG_PASSERROR", "That password was not correct."},
        {"MSG_PASSWAIT", "Too many wrong tries. Seconds to wait:"},
        {"MSG_DELETEDLOG", "Deleted log file"},
        {"MSG_DEFAULTUSER", "Default"},
        {"MSG_DEFAULTUSER2", "You cannot delete the default user."},
        {"MSG_DEFAULTUSER3", "Are you sure you want to delete"},
        {"MSG_USER", "User"},
        {"MSG_PREFS", "Preferences"},
        {"MSG_SITES", "Manage Websites"},
        {"MSG_TIMEOUT", "Time limit reached"},
        {"MSG_TOTAL", "Total time browsing"},
        {"MSG_MINUTES", "Minutes"},
        {"MSG_CLOSED", "Kide Mode window closed"},
        {"MSG_OPEN", "Total time open"},
        {"MSG_STARTED", "Started browsing"},
        {"MSG_DELETEALL", "Delete all websites?"},
        {"MSG_USERNAME", "That name is empty or already in use."},
        {"MSG_FILENOTWRITTEN", "This file could not be written:"},
        {"MSG_PAGECRASHED", "Page stopped working"},
        {"MSG_MOREREFUSALS", "More blocked addresses, not logged one by one"},
        {"MSG_USERCHANGED", "This change was not saved: another user was chosen meanwhile, perhaps in another copy of the program.  Current user:"},
        {"MSG_PREFSWAIT", "The preferences could not be read.  The program goes on as soon as they can be."},
        {"MSG_LOGINUSE", "The log is in use by another program. Please try again in a moment."},
        {"MSG_LOGLINESLOST", "Lines not logged while the log could not be written"},
        {"MSG_PROXYNOTREAD", "The proxy settings could not be read, so nothing was fetched.  Please try again in a moment."},
        {"MSG_KEYRINGNOTREAD", "The keyring did not give the proxy password, so nothing was fetched.  Please unlock the keyring and try again."},
        {"MSG_KEYRINGLOCKED", "The keyring did not give the proxy password.  Please unlock the keyring and open this window again."},
        {"MSG_KEYRINGNOPASS", "The keyring holds no proxy password, so nothing was fetched.  Please type it in the connection settings."},
        {"MSG_KEYRINGNOPASSHERE", "The keyring holds no proxy password.  Please type it here."},
        {"MSG_KEYRINGWAIT", "Kid Mode was not started: the keyring is asking for its password in a window of its own.  Please answer or close that window, then try again."},
        {"MSG_PROXYPASSMARK", "The settings do not say where the proxy password is kept, so nothing was fetched.  Please type it in the connection settings."},
        {"MSG_PROXYPASSMARKHERE", "The settings do not say where the proxy password is kept.  Please type it here."},
        {"MSG_INPUTNOTDONE", "The program was waiting for the keyring, so what you clicked or typed meanwhile was not done.  Please do it again."},
        {"MSG_UPDATEREFUSED", "The language update was refused. These files were kept as they were:"},
    };
    // Starts empty and grows by exactly one line per table row, so the items come out in the same
    // order as the rows.
    QString text;
    // Rows are not checked for repeated keys: MSG_OPEN has two rows, "Open" and "Total time open",
    // so the text holds two MSG_OPEN items, the "Open" one first.
    for (const auto& line : lines) {
        // The key is converted once and used for both the opening and the closing tag, so the two
        // tags of an item always carry the same name.
        const QString key = QString::fromUtf8(line[0]);
        // Texts go in as they stand, with no escaping. None of the table's texts holds a '<' or an
        // '&', and the apostrophe in "Time's Up!" stays as it is. For example, the row
        // {"MSG_TRUE", "True"} gives "<MSG_TRUE>True</MSG_TRUE>" followed by a newline.
        text += u'<' + key + u'>' + QString::fromUtf8(line[1]) + QStringLiteral("</") + key + QStringLiteral(">\n");
    }
    // Every item ends in a newline, so the returned text ends in one. It is never empty, because
    // the table has rows.
    return text;
}

} // namespace modProgramSpecific
