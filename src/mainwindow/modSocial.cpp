/*
 * Places no icons and answers 0, so the status line starts at x 22.
 */
#include "mainwindow/modSocial.h"

namespace modSocial {

int arrangeSocialIcons()
{
    return 0;
}

} // namespace modSocial
