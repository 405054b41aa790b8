#pragma once
// Preference access shared by the settings window's source files.
#include "kidmode/modKidBrowser.h"
#include "foundation/PrefKeys.h"
#include "foundation/modUsefulFunctions.h"
#include "foundation/modVaultmere.h"

#include <QColor>
#include <QString>

namespace settingsPrefs {

using prefKeys::boolText;

// The current user's key: the user's name followed directly by the key name.
inline QString userKey(QLatin1StringView key)
{
    return prefKeys::userKey(key);
}

inline QString userPref(QLatin1StringView key, const char* def)
{
    return modVaultmere::getPrefsData(userKey(key), QLatin1String(def));
}

inline QString globalPref(QLatin1StringView key, const QString& def)
{
    return modVaultmere::getPrefsData(key, def);
}

// A colour stored as three decimal channels of the current user; out-of-range values are clamped.
inline QColor storedColor(QLatin1StringView r, QLatin1StringView g, QLatin1StringView b, const char* rDef,
                          const char* gDef, const char* bDef)
{
    auto channel = [](QLatin1StringView key, const char* def) {
        return qBound(0, modUsefulFunctions::cInt(userPref(key, def)), 255);
    };
    return QColor(channel(r, rDef), channel(g, gDef), channel(b, bDef));
}

} // namespace settingsPrefs
