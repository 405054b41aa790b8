// The opening sequence clears what interrupted writes left in the data folder.
#include "support/SeamRecorder.h"
#include "support/TempDataHome.h"

#include "foundation/modTessaro.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using AppOpenLeftovers = TempDataHome;

TEST_F(AppOpenLeftovers, TheStartRemovesTheWritersTemporaryFilesOnly)
{
    SeamRecorder seams;
    // The two Localization files differ only in their middle part: the first must go, while the
    // second, the user's, must stay.
    const QString leftover = writeDataFile(QStringLiteral("Localization.xml.0a1b2c3d4e5f6.tmp"), "cut short");
    const QString alike = writeDataFile(QStringLiteral("Localization.xml.draft.tmp"), "the user's own");
    // A temporary in a subfolder of the data folder is removed too.
    const QString thumb = writeDataFile(QStringLiteral("Default_thumbs/kbthumbs.idx.0a1b2c3d4e5f6.tmp"), "cut short");
    modTessaro::eventAppOpen();
    EXPECT_FALSE(QFileInfo::exists(leftover));
    EXPECT_FALSE(QFileInfo::exists(thumb));
    EXPECT_TRUE(QFileInfo::exists(alike));
    // The preference store is still present after the opening sequence.
    EXPECT_TRUE(QFileInfo::exists(dataFolder() + QStringLiteral("/prefs.rsd")));
    EXPECT_TRUE(seams.messages.isEmpty());
}
