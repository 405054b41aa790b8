// The site-list editor's Apply when the store does not take the list: held by another program or
// on a full disk.
#include "sites/sites_Fixture.h"
#include "support/StoreTrouble.h"

#include "sites/frmSites.h"

#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <iostream>
#include <memory>

namespace {

const QString kA = QStringLiteral("A|http://a.test/|True|False|False|False|False|Local,Disney|True*^*");
const QString kB = QStringLiteral("B|http://b.test/|True|False|False|False|False|Local,Crayola|True*^*");

QStringList names(frmSites* w)
{
    QStringList out;
    for (int r = 0; r < w->lstWebsites->topLevelItemCount(); ++r)
        out << w->lstWebsites->topLevelItem(r)->text(0);
    return out;
}

} // namespace

TEST_F(SitesTest, ARemovalTheStoreDoesNotTakeIsToldAndKeptForTheNextApply)
{
    for (const bool fullDisk : {false, true}) {
        SCOPED_TRACE(fullDisk ? "full disk" : "held by another program");
        std::unique_ptr<FullDisk> disk;
        if (fullDisk) {
            disk = std::make_unique<FullDisk>(dataFolder());
            if (!disk->mounted()) {
                std::cout << "[  SKIPPED ] full disk: no tmpfs can be mounted here\n";
                continue;
            }
            openFreshStore();
        }
        setPref(QStringLiteral("DefaultSiteList"), kA + kB);
        frmSites* w = frmSites::instance();
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        ASSERT_EQ(names(w), (QStringList{"A", "B"}));
        seams->messages.clear();

        std::unique_ptr<HeldStore> held;
        if (fullDisk) {
            disk->fill();
        } else {
            held = std::make_unique<HeldStore>(modVaultmere::prefsPath);
            ASSERT_TRUE(held->held());
        }
        w->lstWebsites->setCurrentItem(w->lstWebsites->topLevelItem(1));
        w->cmdRemove_Action();
        w->cmdOK_Action();
        EXPECT_EQ(seams->messages, QStringList{modLanguages::getCaption(QStringLiteral("MSG_SITESNOTSAVED"))});
        EXPECT_EQ(names(w), QStringList{"A"});
        held.reset();
        EXPECT_EQ(siteList(), kA + kB);

        // The store takes it again: the same Apply stores the removal.
        if (fullDisk)
            QFile::remove(dataFolder() + QStringLiteral("/filler"));
        w->cmdOK_Action();
        EXPECT_EQ(seams->messages.size(), 1);
        EXPECT_EQ(siteList(), QStringLiteral("A|http://a.test/|True|False|False|False|False|Local,Disney|True|*^*"));
        closeAllWindows();
    }
}

// Opened while another program holds the store, the editor cannot tell whose list it would edit:
// it shows no list as the current user's, says so, and its Apply stores nothing.
TEST_F(SitesTest, AnEditorOpenedWhileTheUserCannotBeReadShowsAndStoresNoList)
{
    setPref(QStringLiteral("currUser"), QStringLiteral("Anna"));
    setPref(QStringLiteral("AnnaSiteList"), kA);
    frmSites* w = nullptr;
    {
        HoldUntilReleased hold(modVaultmere::prefsPath);
        ASSERT_TRUE(hold.held());
        w = frmSites::instance();
    }
    EXPECT_EQ(seams->messages, QStringList{modLanguages::getCaption(QStringLiteral("MSG_PREFSNOTREAD"))});
    EXPECT_FALSE(w->windowTitle().contains(QStringLiteral("Default")));
    EXPECT_TRUE(names(w).isEmpty());
    EXPECT_FALSE(w->cmdOK->isEnabled());
    EXPECT_FALSE(w->lstWebsites->isEnabled());

    seams->messages.clear();
    w->SaveWebsites();
    EXPECT_EQ(seams->messages, QStringList{modLanguages::getCaption(QStringLiteral("MSG_SITESNOTSAVED"))});
    EXPECT_EQ(siteList(), QStringLiteral("<none>"));
    EXPECT_EQ(pref(QStringLiteral("AnnaSiteList")), kA);
}
