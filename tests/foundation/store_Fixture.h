#pragma once
// A new, empty preference store in a data folder of the test's own.
#include "support/TempDataHome.h"

#include "foundation/modTessaro.h"
#include "foundation/modVaultmere.h"

class NewStore : public TempDataHome {
protected:
    void SetUp() override
    {
        TempDataHome::SetUp();
        modDoTessaro::doTessaro();
        modVaultmere::setPrefsPath();
        modVaultmere::createDatabase();
    }
    void TearDown() override
    {
        modVaultmere::prefsPath.clear();
        TempDataHome::TearDown();
    }
};
