#pragma once
// Preference access shared by the settings window's source files.
#include "kidmode/modKidBrowser.h"
#include "foundation/PrefKeys.h"
#include "foundation/modUsefulFunctions.h"
#include "foundation/modVaultmere.h"

#include <QColor>
#include <QString>

#include <optional>

namespace settingsPrefs {

using prefKeys::boolText;

// A colour stored as three decimal channels of the current user, read from one state of the
// store; out-of-range values are clamped. nullopt when the store could not be read.
inline std::optional<QColor> storedColor(modVaultmere::PrefsSnapshot& read, QLatin1StringView r, QLatin1StringView g,
                                         QLatin1StringView b, const char* rDef, const char* gDef, const char* bDef)
{
    auto channel = [&read](QLatin1StringView key, const char* def) {
        return qBound(0, modUsefulFunctions::cInt(read.userValue(key, QLatin1String(def)).value_or(QString())), 255);
    };
    const QColor c(channel(r, rDef), channel(g, gDef), channel(b, bDef));
    if (read.failed())
        return std::nullopt;
    return c;
}

inline std::optional<QColor> storedColor(QLatin1StringView r, QLatin1StringView g, QLatin1StringView b,
                                         const char* rDef, const char* gDef, const char* bDef)
{
    modVaultmere::PrefsSnapshot read;
    return storedColor(read, r, g, b, rDef, gDef, bDef);
}

} // namespace settingsPrefs
