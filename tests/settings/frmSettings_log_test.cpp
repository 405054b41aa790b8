// Clear Log while another program holds the log.
#include "settings_Fixture.h"

#include "support/FileLockHolder.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QPushButton>

// The log held by another process (flock in a child) for 30 s at most: Clear Log says at once that
// the log is in use and deletes nothing; once it is let go, the log is cleared as usual.
TEST_F(SettingsTest, ClearLogOfAHeldLogSaysItIsInUse)
{
    open();
    const QString log = writeDataFile("log.txt", "line\n");
    ASSERT_FALSE(log.isEmpty());
    ASSERT_FALSE(writeDataFile("log.txt.1", "older line\n").isEmpty());

    FileLockHolder holder(log);
    ASSERT_TRUE(holder.held()) << "the child could not take the lock";

    QElapsedTimer took;
    took.start();
    w->cmdDeleteLog->click();
    const qint64 elapsed = took.elapsed();
    const QStringList said = seams->messages;
    const bool kept = QFileInfo::exists(log) && QFileInfo::exists(log + ".1");
    holder.release();
    // The holder keeps the lock for 30 s: a click that waited for it took that long.
    EXPECT_LT(elapsed, 5000);
    EXPECT_EQ(said, QStringList{modLanguages::getCaption("MSG_LOGINUSE")});
    EXPECT_TRUE(kept);

    seams->messages.clear();
    w->cmdDeleteLog->click();
    EXPECT_FALSE(QFileInfo::exists(log));
    EXPECT_FALSE(QFileInfo::exists(log + ".1"));
    EXPECT_EQ(seams->messages, QStringList{"Deleted log file " + QFileInfo(log).absoluteFilePath()});
}
