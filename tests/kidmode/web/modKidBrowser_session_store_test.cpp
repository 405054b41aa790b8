// Entering Kid Mode while another program holds the preference store: no stay without its
// protections and the child's own sites.
#include "kidwin_StayFixture.h"
#include "support/StoreTrouble.h"

#include "kidmode/ExitPassword.h"
#include "kidmode/KidSession.h"
#include "kidmode/frmBrowser.h"

#include <gtest/gtest.h>

namespace {

QString site(const QString& name, const QString& picture)
{
    return name + QStringLiteral("|http://") + name.toLower() + QStringLiteral(".test/|True|False|False|False|False|saved,")
        + picture + QStringLiteral("|True*^*");
}

} // namespace

TEST_F(KidwinStayTest, AHeldStoreKeepsKidModeClosedTellsTheParentAndTheNextEntryHasEveryProtection)
{
    ExitPassword::store(QStringLiteral("Tiger"));
    setPref(QStringLiteral("DefaultchkPassword"), QStringLiteral("True"));
    setPref(QStringLiteral("DefaultchkTimeout"), QStringLiteral("True"));
    setPref(QStringLiteral("DefaulttxtTimeout"), QStringLiteral("20"));
    setPref(QStringLiteral("DefaultchkKiosk"), QStringLiteral("False"));
    setPref(QStringLiteral("DefaultSiteList"), site(QStringLiteral("A"), picPath) + site(QStringLiteral("B"), picPath));
    seams->messages.clear();
    {
        HeldStore other(modVaultmere::prefsPath);
        ASSERT_TRUE(other.held());
        modKidBrowser::FullscreenStart();
        EXPECT_FALSE(modKidBrowser::bKidsMode);
        EXPECT_FALSE(frmBrowser::existing());
        EXPECT_EQ(seams->messages, QStringList{modLanguages::getCaption(QStringLiteral("MSG_KIDMODENOTREAD"))});
        EXPECT_FALSE(seams->messages.first().startsWith(QStringLiteral("MSG_")));
    }

    enter();
    ASSERT_TRUE(modKidBrowser::bKidsMode);
    const modKidBrowser::StayProtections& stay = modKidBrowser::stay;
    EXPECT_TRUE(stay.passwordRequired);
    EXPECT_TRUE(ExitPassword::check(QStringLiteral("tiger"), stay.password));
    EXPECT_TRUE(stay.timeLimitOn);
    EXPECT_EQ(stay.timeLimitMinutes, 20);
    EXPECT_EQ(loadedSiteNames(), (QStringList{"A", "B"}));
    EXPECT_EQ(seams->messages.size(), 1);
}
