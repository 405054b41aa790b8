#pragma once
// Social-network icons at the left end of the main window's status line.

namespace modSocial {
// Places the icons and answers how many it placed; this program shows none.
int arrangeSocialIcons();
} // namespace modSocial
