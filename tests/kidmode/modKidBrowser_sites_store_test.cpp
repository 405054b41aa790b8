// Reading the site list and a stay's protections from a store another program holds.
#include "kidwin_Fixture.h"
#include "support/StoreTrouble.h"

#include "kidmode/KidSession.h"

#include <QDir>
#include <QImage>

TEST_F(KidwinTest, AHeldStoreGivesNoSiteListAndNoStayNeverTheBuiltInOnes)
{
    QImage pic(40, 30, QImage::Format_RGB32);
    pic.fill(Qt::blue);
    const QString picPath = dataFolder() + QStringLiteral("/site.png");
    ASSERT_TRUE(pic.save(picPath));
    QString list;
    for (const char* name : {"A", "B"})
        list += QStringLiteral("%1|http://%1.test/|True|False|False|False|False|saved,%2|True*^*")
                    .arg(QLatin1String(name), picPath);
    setPref(QStringLiteral("DefaultSiteList"), list);
    setPref(QStringLiteral("DefaultchkPassword"), QStringLiteral("True"));

    const auto start = modKidBrowser::readStayStart();
    ASSERT_TRUE(start);
    EXPECT_TRUE(start->protections.passwordRequired);
    EXPECT_EQ(start->user, QStringLiteral("Default"));
    EXPECT_EQ(start->siteList, list);
    ASSERT_TRUE(modKidBrowser::LoadPages());
    EXPECT_EQ(loadedSiteNames(), (QStringList{"A", "B"}));

    HeldStore other(modVaultmere::prefsPath);
    ASSERT_TRUE(other.held());
    EXPECT_EQ(modKidBrowser::readStayStart(), std::nullopt);
    // The list loaded last stays: a store that cannot be read is no list of its own.
    EXPECT_FALSE(modKidBrowser::LoadPages());
    EXPECT_EQ(loadedSiteNames(), (QStringList{"A", "B"}));
}
