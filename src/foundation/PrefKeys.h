#pragma once
// Preferences that windows on more than one floor read: their defaults and the per-user keys.
#include "foundation/modVaultmere.h"

#include <QString>

namespace prefKeys {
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

// The current user's name (global "currUser", default "Default").
inline QString currentUser()
{
    return modVaultmere::getPrefsData(QStringLiteral("currUser"), QStringLiteral("Default"));
}

// The current user's key: the user's name followed directly by the key name.
inline QString userKey(const QString& key)
{
    return currentUser() + key;
}
} // namespace prefKeys
