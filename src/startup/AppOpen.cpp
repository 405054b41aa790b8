#include "startup/modTessaro.h"

// Placeholder opening sequence until the start-up sequence lands.
void modTessaro::eventAppOpen()
{
}
