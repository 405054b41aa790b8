#pragma once
// The built-in default site list: 13 children's websites in the site list text form.
#include <QString>

namespace modDefaults {
// Empty until the main window's open handler sets it from defaultWebsites().
inline QString strDefaultWebsites;
// The built-in list text (13 entries, each "name|url|True|True|True|True|True|Local,pic|False*^*").
QString defaultWebsites();
} // namespace modDefaults
