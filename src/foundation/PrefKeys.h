#pragma once
// The names of the stored preferences, and the defaults that windows on more than one floor read.
#include "foundation/modVaultmere.h"

#include <QString>

namespace prefKeys {

// The stored preference names. A per-user preference is stored under the user's name followed
// directly by its name (read and written through the store's per-user calls); a global one
// under its name alone.
using namespace Qt::Literals::StringLiterals;

// Per user.
inline constexpr QLatin1StringView SiteList = "SiteList"_L1;
inline constexpr QLatin1StringView chkKiosk = "chkKiosk"_L1;
inline constexpr QLatin1StringView chkPassword = "chkPassword"_L1;
inline constexpr QLatin1StringView chkRunStart = "chkRunStart"_L1;
inline constexpr QLatin1StringView chkTimeout = "chkTimeout"_L1;
inline constexpr QLatin1StringView txtTimeout = "txtTimeout"_L1;
inline constexpr QLatin1StringView txtThumbSize = "txtThumbSize"_L1;
inline constexpr QLatin1StringView txtTextSize = "txtTextSize"_L1;
inline constexpr QLatin1StringView chkStretch = "chkStretch"_L1;
inline constexpr QLatin1StringView bgtype = "bgtype"_L1;
inline constexpr QLatin1StringView preSetBKG = "preSetBKG"_L1;
inline constexpr QLatin1StringView r = "r"_L1;
inline constexpr QLatin1StringView g = "g"_L1;
inline constexpr QLatin1StringView b = "b"_L1;
inline constexpr QLatin1StringView r2 = "r2"_L1;
inline constexpr QLatin1StringView g2 = "g2"_L1;
inline constexpr QLatin1StringView b2 = "b2"_L1;
inline constexpr QLatin1StringView bkgImageName = "bkgImageName"_L1;

// Global.
inline constexpr QLatin1StringView currUser = "currUser"_L1;
// The built-in user: the current user while "currUser" is not stored.
inline constexpr QLatin1StringView defaultUser = "Default"_L1;
inline constexpr QLatin1StringView Users = "Users"_L1;
inline constexpr QLatin1StringView txtPassword = "txtPassword"_L1;
inline constexpr QLatin1StringView txtSearch = "txtSearch"_L1;
inline constexpr QLatin1StringView chkSound = "chkSound"_L1;
inline constexpr QLatin1StringView chkSound2 = "chkSound2"_L1;
inline constexpr QLatin1StringView chkLogGood = "chkLogGood"_L1;
inline constexpr QLatin1StringView chkLogBad = "chkLogBad"_L1;
inline constexpr QLatin1StringView iProxy = "iProxy"_L1;
inline constexpr QLatin1StringView sProxyServer = "sProxyServer"_L1;
inline constexpr QLatin1StringView iProxyPort = "iProxyPort"_L1;
inline constexpr QLatin1StringView bProxyAuth = "bProxyAuth"_L1;
inline constexpr QLatin1StringView sProxyUser = "sProxyUser"_L1;
inline constexpr QLatin1StringView sProxyPass = "sProxyPass"_L1;
// "True" while the proxy password is kept in the keyring, "False" while "sProxyPass" holds it (or
// there is none); missing in a store of an older version. Never the password itself.
inline constexpr QLatin1StringView bProxyPassKeyring = "bProxyPassKeyring"_L1;
// "True" while the keyring may still hold the entry of a password the parent cleared (the keyring
// did not let it go then): it is removed once the keyring gives it without a prompt.
inline constexpr QLatin1StringView bProxyPassLeftInKeyring = "bProxyPassLeftInKeyring"_L1;
inline constexpr QLatin1StringView Language = "Language"_L1;
inline constexpr QLatin1StringView ChoseLang = "ChoseLang"_L1;
inline constexpr QLatin1StringView LangVersion = "LangVersion"_L1;
inline constexpr QLatin1StringView UserAgreement2 = "UserAgreement2"_L1;
inline constexpr QLatin1StringView sLangServiceHost = "sLangServiceHost"_L1;
// Wrong exit-password tries in a row and the time of the last one.
inline constexpr QLatin1StringView exitPasswordWrongTries = "exitPasswordWrongTries"_L1;

// Every per-user name above: a user's preference is stored under the user's name followed
// directly by one of these.
inline constexpr QLatin1StringView perUser[] = {
    SiteList,   chkKiosk,     chkPassword, chkRunStart, chkTimeout, txtTimeout, txtThumbSize, txtTextSize, chkStretch,
    bgtype,     preSetBKG,    r,           g,           b,          r2,         g2,           b2,          bkgImageName,
};
// Every global name above, which no user's name followed by a per-user name may spell: a new
// global name goes here too.
inline constexpr QLatin1StringView global[] = {
    currUser,     Users,          txtPassword,      txtSearch,  chkSound,   chkSound2,  chkLogGood,
    chkLogBad,    iProxy,         sProxyServer,     iProxyPort, bProxyAuth, sProxyUser, sProxyPass,
    bProxyPassKeyring, bProxyPassLeftInKeyring, Language, ChoseLang, LangVersion, UserAgreement2, sLangServiceHost,
    exitPasswordWrongTries,
};

// The search address the main window's search box uses until "txtSearch" is set.
inline QString defaultSearchAddress()
{
    return QStringLiteral("http://www.google.com/search?q=");
}

// How the store keeps a yes/no value.
inline QString boolText(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace prefKeys
