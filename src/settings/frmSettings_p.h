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
inline QString userKey(const char* key)
{
    return prefKeys::userKey(QLatin1String(key));
}

inline QString userPref(const char* key, const char* def)
{
    return modVaultmere::getPrefsData(userKey(key), QLatin1String(def));
}

inline QString globalPref(const char* key, const QString& def)
{
    return modVaultmere::getPrefsData(QLatin1String(key), def);
}

// A colour stored as three decimal channels of the current user; out-of-range values are clamped.
inline QColor storedColor(const char* r, const char* g, const char* b, const char* rDef, const char* gDef,
                          const char* bDef)
{
    auto channel = [](const char* key, const char* def) {
        return qBound(0, modUsefulFunctions::cInt(userPref(key, def)), 255);
    };
    return QColor(channel(r, rDef), channel(g, gDef), channel(b, bDef));
}

} // namespace settingsPrefs
