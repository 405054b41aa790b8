// Entering Kid Mode while another program holds the preference store, or the keyring's prompt
// holds the keyboard and the mouse: no stay without its protections and the child's own sites,
// and none that could be neither used nor left.
#include "kidwin_StayFixture.h"
#include "support/FakeKeyring.h"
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

// A prompt of the keyring's, put up for the parent's side, holds the keyboard and the mouse: a
// stay begun under it could be neither used nor left. The click is not lost silently: the parent
// is told why; once the prompt is gone the stay begins, asking the keyring nothing.
TEST_F(KidwinStayTest, NoStayBeginsWhileAPromptOfTheKeyringShows)
{
    FakeKeyring keyring;
    keyring.promptOpen = true;
    seams->messages.clear();
    EXPECT_FALSE(modKidBrowser::FullscreenStart());
    EXPECT_FALSE(modKidBrowser::bKidsMode);
    EXPECT_FALSE(frmBrowser::existing());
    EXPECT_EQ(seams->messages, QStringList{modLanguages::getCaption(QStringLiteral("MSG_KEYRINGWAIT"))});
    EXPECT_FALSE(seams->messages.first().startsWith(QStringLiteral("MSG_")));

    // The start's own try is tried again by its caller, without a box.
    seams->messages.clear();
    EXPECT_FALSE(modKidBrowser::FullscreenStart(false));
    EXPECT_TRUE(seams->messages.isEmpty());

    keyring.promptOpen = false;
    enter();
    EXPECT_TRUE(modKidBrowser::bKidsMode);
    EXPECT_EQ(keyring.calls, 0);
}
