/*
 * Checks that while a SeamRecorder exists, the message box, beep and open-URL hooks return the
 * recorder's preset answers and log each call instead of reaching the desktop.
 */
#include "platform/Seams.h"
#include "support/SeamRecorder.h"

#include <gtest/gtest.h>

TEST(Seams, HooksRecordInsteadOfShowing)
{
    SeamRecorder rec;
    rec.nextAnswer = platform::MsgResult::Cancel;
    EXPECT_EQ(platform::messageBox(QStringLiteral("hello"), platform::MsgButtons::OkCancel), platform::MsgResult::Cancel);
    platform::beep();
    platform::beep();
    EXPECT_TRUE(platform::openExternal(QUrl(QStringLiteral("http://example.org/"))));
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("hello")});
    EXPECT_EQ(rec.beeps, 2);
    ASSERT_EQ(rec.opened.size(), 1);
}
