// Clear Log while another program holds the log.
#include "settings_Fixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QThreadPool>

#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

// The log held by another process (flock in a child) for 30 s at most: Clear Log says at once that
// the log is in use and deletes nothing; once it is let go, the log is cleared as usual.
TEST_F(SettingsTest, ClearLogOfAHeldLogSaysItIsInUse)
{
    open();
    const QString log = writeDataFile("log.txt", "line\n");
    ASSERT_FALSE(log.isEmpty());
    ASSERT_FALSE(writeDataFile("log.txt.1", "older line\n").isEmpty());

    int ready[2];
    int release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const QByteArray name = QFile::encodeName(log);
    QThreadPool::globalInstance()->waitForDone();
    fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        ::close(release[1]);
        const int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
            ::_exit(1);
        (void)!::write(ready[1], "x", 1);
        ::alarm(30);
        char c;
        (void)!::read(release[0], &c, 1);
        ::_exit(0);
    }
    ASSERT_GT(pid, 0);
    ::close(ready[1]);
    ::close(release[0]);
    char c;
    const bool held = ::read(ready[0], &c, 1) == 1;
    ::close(ready[0]);
    auto letGo = [&] {
        ::close(release[1]);
        ::waitpid(pid, nullptr, 0);
    };
    if (!held) {
        letGo();
        FAIL() << "the child could not take the lock";
    }

    QElapsedTimer took;
    took.start();
    w->cmdDeleteLog->click();
    const qint64 elapsed = took.elapsed();
    const QStringList said = seams->messages;
    const bool kept = QFileInfo::exists(log) && QFileInfo::exists(log + ".1");
    letGo();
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
