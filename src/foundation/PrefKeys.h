#pragma once
// Preferences that windows on more than one floor read, with their defaults.
#include <QString>

namespace prefKeys {
// The search address the main window's search box uses until "txtSearch" is set.
inline QString defaultSearchAddress()
{
    return QStringLiteral("http://www.google.com/search?q=");
}
} // namespace prefKeys
