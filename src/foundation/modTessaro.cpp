#include "foundation/modTessaro.h"

namespace {
// The product website; its caption and address name the same host.
constexpr const char* kWebsiteHost = "www.wimblo.app";
constexpr const char* kWebsiteURL = "http://www.wimblo.app";
} // namespace

void modDoTessaro::doTessaro()
{
    using namespace modTessaro;
    rbProgName = QStringLiteral("Wimblo");
    rbCompany = QStringLiteral("Harrow Lane Studio");
    rbWebsiteCaption = QString::fromLatin1(kWebsiteHost);
    rbWebsiteURL = QString::fromLatin1(kWebsiteURL);
    rbProgNumber = 32;
    rbBanner = false;
    rbCustID = 8286;
    rbSaleID = 1818;
    rbSecondaryWebsites = QString();
    rbSecondaryURLs = QString();
    rbProgramTitle = QStringLiteral("Wimblo - Child Web Browser");
    initIcons();
}

void modDoTessaro::initIcons()
{
    // No icon overrides in this edition.
}

void modDoTessaro::doCustomChanges()
{
    // No custom changes in this edition.
}

void modProgramSpecific::doInitProgram()
{
    rbStealth = false;
}
