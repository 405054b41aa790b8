/*
 * Hands out one shared empty menu bar, making a new one whenever none exists.
 */
#include "platform/MenuBarEmpty.h"

MenuBarEmpty::MenuBarEmpty()
{
    setObjectName(QStringLiteral("MenuBarEmpty"));
}

MenuBarEmpty* MenuBarEmpty::instance()
{
    if (!s_instance)
        s_instance = new MenuBarEmpty;
    return s_instance;
}
