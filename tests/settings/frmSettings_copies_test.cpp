// The settings window beside another copy of the program: a change goes to the user the window
// shows or nowhere, and a store another copy keeps busy costs a click a bounded wait.
#include "settings_Fixture.h"
#include "support/StoreTrouble.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QThreadPool>
#include <QScopeGuard>

#include "foundation/PackagedItems.h"
#include "foundation/PrefKeys.h"
#include "foundation/modUsefulFunctions.h"

#include <functional>
#include <iostream>
#include <map>
#include <optional>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QString userChanged(const QString& user)
{
    return modLanguages::getCaption(QStringLiteral("MSG_USERCHANGED")) + u' ' + user;
}

} // namespace

class SettingsCopies : public SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        setPref(QStringLiteral("Users"), QStringLiteral("Anna|Ben|"));
        setPref(QStringLiteral("currUser"), QStringLiteral("Anna"));
    }
    // Another copy of the program makes Ben the current user.
    static void anotherCopyChoosesBen()
    {
        ASSERT_TRUE(anotherCopyRuns(modVaultmere::prefsPath,
                                    QStringLiteral("UPDATE prefs SET Value='Ben' WHERE Name='currUser'")));
        ASSERT_EQ(pref(QStringLiteral("currUser")), QStringLiteral("Ben"));
    }
    // Every per-user value of Anna and Ben, as stored.
    static QStringList perUserRows()
    {
        QStringList out;
        for (const char* user : {"Anna", "Ben"})
            for (const char* key : {"chkPassword", "chkKiosk", "chkRunStart", "chkTimeout", "txtTimeout", "chkStretch",
                                    "bgtype", "txtTextSize", "preSetBKG", "bkgImageName", "r", "g", "b"})
                out << QLatin1String(user) + QLatin1String(key) + u'=' + pref(QLatin1String(user) + QLatin1String(key));
        return out;
    }
};

// The window shows Anna; another copy makes Ben current; the parent changes a value of the
// window: neither Anna's nor Ben's is stored, the parent is told, and the window shows Ben.
TEST_F(SettingsCopies, AChangeAfterAnotherCopyChoseAnotherUserIsStoredForNobodyAndTheWindowShowsThatUser)
{
    struct Case {
        const char* control;
        std::function<void(frmSettings*)> change;
    };
    const Case cases[] = {
        {"Require password to exit Kid Mode", [](frmSettings* w) { w->chkPassword->click(); }},
        {"kiosk", [](frmSettings* w) { w->chkKiosk->click(); }},
        {"Start in Kid Mode", [](frmSettings* w) { w->chkRunStart->click(); }},
        {"time limit switch", [](frmSettings* w) { w->chkTimeout->click(); }},
        {"time limit typed", [](frmSettings* w) { w->txtTimeout->setText(QStringLiteral("45")); }},
        {"stretch the picture", [](frmSettings* w) { w->chkStretch->click(); }},
        {"background type", [](frmSettings* w) { w->rbBackground(1)->click(); }},
        {"preset picture", [](frmSettings* w) { w->imgBkg_MouseDown(5, 0, 0); }},
        {"background colour", [](frmSettings* w) { w->cmdColor_Action(); }},
        {"text size", [](frmSettings* w) {
             w->txtTextSize->setText(QStringLiteral("20"));
             w->updateTxtFontSize();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        setPref(QStringLiteral("currUser"), QStringLiteral("Anna"));
        open();
        ASSERT_EQ(w->windowTitle(), QStringLiteral("Preferences | User: Anna"));
        const QStringList before = perUserRows();
        anotherCopyChoosesBen();
        seams->messages.clear();

        c.change(w);

        EXPECT_EQ(perUserRows(), before);
        EXPECT_EQ(seams->messages, QStringList{userChanged(QStringLiteral("Ben"))});
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Preferences | User: Ben"));
        EXPECT_EQ(w->cmbUser->currentText(), QStringLiteral("Ben"));
        EXPECT_EQ(pref(QStringLiteral("currUser")), QStringLiteral("Ben"));
        closeWindow();
    }

    // The window shows Ben now: the next change is Ben's.
    open();
    anotherCopyChoosesBen();
    ASSERT_EQ(w->windowTitle(), QStringLiteral("Preferences | User: Ben"));
    seams->messages.clear();
    w->chkPassword->click();
    EXPECT_TRUE(seams->messages.isEmpty());
    EXPECT_EQ(pref(QStringLiteral("BenchkPassword")), QStringLiteral("True"));
    EXPECT_EQ(pref(QStringLiteral("AnnachkPassword")), QStringLiteral("<none>"));
}

// The built-in user with no list of users, and a user that is current without being listed
// (typed into the box, or deleted while current), keep storing their changes.
TEST_F(SettingsCopies, TheBuiltInUserAndAnUnlistedCurrentUserStoreTheirChanges)
{
    for (const char* user : {"Default", "Carl"}) {
        SCOPED_TRACE(user);
        QFile::remove(modVaultmere::prefsPath);
        openFreshStore();
        if (QLatin1String(user) != QLatin1String("Default"))
            setPref(QStringLiteral("currUser"), QLatin1String(user));
        open();
        seams->messages.clear();
        w->chkKiosk->click();
        EXPECT_TRUE(seams->messages.isEmpty());
        EXPECT_EQ(pref(QLatin1String(user) + QStringLiteral("chkKiosk")), QStringLiteral("False"));
        closeWindow();
    }
}

// Another program holds the store and keeps changing its file: opening the window and one
// switch each wait a bounded time in all, then tell the parent.
TEST_F(SettingsCopies, AStoreKeptBusyCostsOpeningTheWindowAndOneSwitchABoundedWait)
{
    constexpr qint64 kBoundMs = 4000;
    {
        ChangingHold busy(modVaultmere::prefsPath);
        ASSERT_TRUE(busy.held());
        const qint64 ms = asOneEvent([this] { open(); });
        std::cout << "opening the settings window against a store kept busy: " << ms << " ms\n";
        EXPECT_LT(ms, kBoundMs);
        EXPECT_EQ(seams->messages, QStringList{modLanguages::getCaption(QStringLiteral("MSG_PREFSNOTREAD"))});
    }
    closeWindow();
    open();
    ASSERT_EQ(w->windowTitle(), QStringLiteral("Preferences | User: Anna"));
    seams->messages.clear();
    {
        ChangingHold busy(modVaultmere::prefsPath);
        ASSERT_TRUE(busy.held());
        const qint64 ms = asOneEvent([this] { w->chkKiosk->click(); });
        std::cout << "one switch against a store kept busy: " << ms << " ms\n";
        EXPECT_LT(ms, kBoundMs);
        EXPECT_EQ(seams->messages, QStringList{modLanguages::getCaption(QStringLiteral("MSG_NOTSAVED"))});
        EXPECT_TRUE(w->chkKiosk->isChecked());
    }
    EXPECT_EQ(pref(QStringLiteral("AnnachkKiosk")), QStringLiteral("<none>"));
    // Free again: the next click waits for nothing and is stored.
    w->chkKiosk->click();
    EXPECT_EQ(pref(QStringLiteral("AnnachkKiosk")), QStringLiteral("False"));
}

// Two copies with the window open, each adding and deleting users: every add or delete changes
// one name of the list as stored, so neither copy loses the other's users nor brings back one
// the other deleted; a name the other copy took meanwhile is refused as in use.
TEST_F(SettingsCopies, AddingAndDeletingUsersKeepWhatAnotherCopyChangedInTheList)
{
    const auto anotherCopyStores = [](const QString& users) {
        ASSERT_TRUE(anotherCopyRuns(modVaultmere::prefsPath,
                                    QStringLiteral("UPDATE prefs SET Value='%1' WHERE Name='Users'").arg(users)));
    };
    const auto add = [this](const QString& name) {
        w->txtAddUser->setText(name);
        w->cmdOK->click();
    };
    const auto remove = [this](const QString& name) {
        w->cmbUser->setEditText(name);
        w->cmdOK1->click();
    };
    open();
    seams->nextAnswer = platform::MsgResult::Ok;

    anotherCopyStores(QStringLiteral("Anna|Ben|Cara|"));
    add(QStringLiteral("Dan"));
    EXPECT_EQ(pref(QStringLiteral("Users")), QStringLiteral("Anna|Ben|Cara|Dan|"));
    EXPECT_EQ(rows(), (QStringList{"Default", "Anna", "Ben", "Cara", "Dan"}));
    EXPECT_TRUE(w->txtAddUser->text().isEmpty());

    anotherCopyStores(QStringLiteral("Anna|Cara|Dan|"));
    add(QStringLiteral("Eve"));
    EXPECT_EQ(pref(QStringLiteral("Users")), QStringLiteral("Anna|Cara|Dan|Eve|"));

    anotherCopyStores(QStringLiteral("Anna|Cara|Dan|Eve|Finn|"));
    remove(QStringLiteral("Dan"));
    EXPECT_EQ(pref(QStringLiteral("Users")), QStringLiteral("Anna|Cara|Eve|Finn|"));
    EXPECT_EQ(rows(), (QStringList{"Default", "Anna", "Cara", "Eve", "Finn"}));
    // The window still shows its user.
    EXPECT_EQ(w->cmbUser->currentText(), QStringLiteral("Anna"));
    EXPECT_EQ(pref(QStringLiteral("currUser")), QStringLiteral("Anna"));

    // Deleted by the other copy meanwhile: deleting it here keeps the rest.
    anotherCopyStores(QStringLiteral("Anna|Eve|Finn|Gus|"));
    remove(QStringLiteral("Cara"));
    EXPECT_EQ(pref(QStringLiteral("Users")), QStringLiteral("Anna|Eve|Finn|Gus|"));

    // Taken by the other copy meanwhile: in use, and the box shows the stored list.
    anotherCopyStores(QStringLiteral("Anna|Eve|Finn|Gus|Hal|"));
    seams->messages.clear();
    add(QStringLiteral("hal"));
    EXPECT_EQ(seams->messages, QStringList{modLanguages::getCaption(QStringLiteral("MSG_USERNAME"))});
    EXPECT_EQ(pref(QStringLiteral("Users")), QStringLiteral("Anna|Eve|Finn|Gus|Hal|"));
    EXPECT_EQ(rows(), (QStringList{"Default", "Anna", "Eve", "Finn", "Gus", "Hal"}));
    EXPECT_EQ(w->txtAddUser->text(), QStringLiteral("hal"));

    // Deleted by the other copy while the box still shows it: the name is free to add again.
    anotherCopyStores(QStringLiteral("Anna|Eve|Gus|Hal|"));
    seams->messages.clear();
    add(QStringLiteral("Finn"));
    EXPECT_TRUE(seams->messages.isEmpty());
    EXPECT_EQ(pref(QStringLiteral("Users")), QStringLiteral("Anna|Eve|Gus|Hal|Finn|"));
}

namespace {

// A value as stored, read by a connection of the test's own that waits as long as writers take.
QString storedValue(const QString& name)
{
    const QString connection = QStringLiteral("testsOwnReader");
    QString value = QStringLiteral("<none>");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(modVaultmere::prefsPath);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("select Value from prefs where Name=?"));
            q.addBindValue(name);
            if (!q.exec())
                value = QStringLiteral("<unread>");
            else if (q.next())
                value = q.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return value;
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

// A built-in picture clicked stores its background type, its preset and the picture's name in
// one go, or none of them: the picture file is replaced only with them, and the parent is told
// "not saved" only when nothing was stored.
class PresetClick : public SettingsCopies {
protected:
    struct Stored {
        QString bgtype, preset, name;
        QByteArray file;
        bool operator==(const Stored&) const = default;
        friend void PrintTo(const Stored& s, std::ostream* os)
        {
            *os << "bgtype " << s.bgtype.toStdString() << ", preset " << s.preset.toStdString() << ", name "
                << s.name.toStdString() << ", file of " << s.file.size() << " bytes";
        }
    };
    Stored stored() const
    {
        return {storedValue(QStringLiteral("Annabgtype")), storedValue(QStringLiteral("AnnapreSetBKG")),
                storedValue(QStringLiteral("AnnabkgImageName")), fileBytes(presetFile())};
    }
    QString presetFile() const { return dataFolder() + QStringLiteral("/Annabackground.jpg"); }
    // Anna's own picture is her background, and an older built-in one is still in her file.
    void ownPictureBefore(bool presetFileThere)
    {
        setPref(QStringLiteral("Annabgtype"), QStringLiteral("2"));
        setPref(QStringLiteral("AnnapreSetBKG"), QStringLiteral("4"));
        setPref(QStringLiteral("AnnabkgImageName"), QStringLiteral("Anna_own.jpg"));
        QImage own(40, 30, QImage::Format_RGB32);
        own.fill(Qt::magenta);
        ASSERT_TRUE(own.save(dataFolder() + QStringLiteral("/Anna_own.jpg"), "JPG"));
        QFile::remove(presetFile());
        if (presetFileThere) {
            QFile older(presetFile());
            ASSERT_TRUE(older.open(QIODevice::WriteOnly));
            older.write("an older built-in picture");
        }
    }
    void click(int index)
    {
        seams->messages.clear();
        asOneEvent([this, index] { w->imgBkg_MouseDown(index, 0, 0); });
    }
    static QString notSaved() { return modLanguages::getCaption(QStringLiteral("MSG_NOTSAVED")); }
};

TEST_F(PresetClick, ThePictureNameTheStoreRefusesLeavesTypePresetAndFileAsTheyWere)
{
    for (const bool presetFileThere : {true, false}) {
        SCOPED_TRACE(presetFileThere ? "a picture file there before" : "no picture file before");
        ownPictureBefore(presetFileThere);
        // Another program's trigger refuses Anna's picture name, whatever else is written.
        for (const char* event : {"INSERT", "UPDATE"})
            ASSERT_TRUE(anotherCopyRuns(modVaultmere::prefsPath,
                                        QStringLiteral("CREATE TRIGGER refuse%1 BEFORE %1 ON prefs WHEN "
                                                       "NEW.Name='AnnabkgImageName' BEGIN SELECT RAISE(ABORT, 'refused'); END;")
                                            .arg(QLatin1String(event))));
        open();
        ASSERT_TRUE(w->rbBackground(2)->isChecked());
        const Stored before = stored();

        click(6);
        EXPECT_EQ(seams->messages, QStringList{notSaved()});
        EXPECT_EQ(stored(), before);
        EXPECT_TRUE(w->rbBackground(2)->isChecked());

        // The store takes it again: the whole click is stored.
        ASSERT_TRUE(anotherCopyRuns(modVaultmere::prefsPath,
                                    QStringLiteral("DROP TRIGGER refuseINSERT; DROP TRIGGER refuseUPDATE;")));
        click(6);
        EXPECT_TRUE(seams->messages.isEmpty());
        const Stored after = stored();
        EXPECT_EQ(after.bgtype, QStringLiteral("3"));
        EXPECT_EQ(after.preset, QStringLiteral("6"));
        EXPECT_EQ(after.name, QStringLiteral("Annabackground.jpg"));
        EXPECT_NE(after.file, before.file);
        EXPECT_TRUE(w->rbBackground(3)->isChecked());
        closeWindow();
    }
}

// Another program writing one transaction after another, 2 ms apart, each as long as a click may
// wait for one: every click ends with all of it stored and not told, or none of it stored and told.
// Once the writer pauses between two of its transactions, the click then is stored beside it.
TEST_F(PresetClick, ClicksOnAStoreKeptBusyByAnotherWriterAreStoredWholeOrNotAtAll)
{
    ownPictureBefore(true);
    open();
    Stored last = stored();
    int storedClicks = 0;
    {
        BusyWriter busy(modVaultmere::prefsPath, 800, 2);
        ASSERT_TRUE(busy.started());
        for (int i = 0; i < 12; ++i) {
            SCOPED_TRACE(i);
            const int index = i % 2 == 0 ? 6 : 9;
            const bool paused = i == 6;
            if (paused)
                ASSERT_TRUE(busy.pause());
            click(index);
            if (paused) {
                busy.resume();
                EXPECT_TRUE(seams->messages.isEmpty()) << "a click between the writer's transactions was not stored";
            }
            const Stored now = stored();
            if (seams->messages.isEmpty()) {
                ++storedClicks;
                EXPECT_EQ(now.bgtype, QStringLiteral("3"));
                EXPECT_EQ(now.preset, QString::number(index));
                EXPECT_EQ(now.name, QStringLiteral("Annabackground.jpg"));
                EXPECT_NE(now.file, QByteArray("<missing>"));
            } else {
                EXPECT_EQ(seams->messages, QStringList{notSaved()});
                EXPECT_EQ(now, last) << "told \"not saved\" while part of the click was stored";
            }
            last = now;
        }
    }
    std::cout << storedClicks << " of 12 clicks stored against a busy writer\n";
    // Once the writer has gone, the store holds what the last click stored, and the window shows it.
    EXPECT_EQ(stored(), last);
    EXPECT_TRUE(w->rbBackground(3)->isChecked());
}

namespace {

// Built-in picture n (1..12) as the program writes it into a JPEG file.
QByteArray builtInPictureBytes(int n)
{
    const QImage pic = modUsefulFunctions::StringToPicture(
        PackagedItems::bkgPicNumber(n), QStringLiteral("bkgPic%1.jpg").arg(n, 2, 10, QLatin1Char('0')));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    pic.save(&buffer, "JPG");
    return bytes;
}

// Which built-in picture a file holds: 1..12, 0 for none of them.
int builtInPictureIn(const QByteArray& file)
{
    for (int n = 1; n <= 12; ++n)
        if (file == builtInPictureBytes(n))
            return n;
    return 0;
}

// Another copy of the program doing work: a child process that ends with the number work gives.
pid_t anotherCopy(const std::function<int()>& work)
{
    QThreadPool::globalInstance()->waitForDone();
    fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(work());
    return pid;
}

// Another copy storing the built-in picture of a click on tile index for Anna; it ends with what
// became of it.
pid_t anotherCopyClicks(const QString& target, int index)
{
    return anotherCopy([=] {
        return int(modKidBrowser::storeBackgroundPicture(
            QStringLiteral("Anna"), target, index + 1, QString(),
            {{prefKeys::bgtype, QStringLiteral("3")}, {prefKeys::preSetBKG, QString::number(index)}}));
    });
}

// True once the process has the store's file open, waiting for it; false when it ended first.
bool waitsForStore(pid_t pid)
{
    const QString store = QFileInfo(modVaultmere::prefsPath).canonicalFilePath();
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        for (const QFileInfo& fd : QDir(fds).entryInfoList(QDir::Files | QDir::System))
            if (fd.symLinkTarget() == store)
                return true;
        if (::waitpid(pid, nullptr, WNOHANG) != 0)
            return false;
        QThread::msleep(1);
    }
    return false;
}

// What became of a copy: its UserWrite, or -1 when it did not end on its own.
int ended(pid_t pid)
{
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace

// Anna's preset 3 is stored with its picture; another program holds the store while other copies
// click tiles 6 and 9 or build a page, and a copy may be killed while it waits. However it ends,
// the file that "bkgImageName" names holds the built-in picture of the preset stored, and a copy
// whose click was stored was not told otherwise.
TEST_F(PresetClick, CopiesClickingOrKilledWhileAnotherProgramHoldsTheStoreLeaveTheFileWithItsPreset)
{
    enum class End { ReleasedWhileBothWait, HeldUntilBothGiveUp, FirstKilledInItsWait };
    struct Case {
        const char* name;
        bool pageFirst;   // the first copy builds the time-out page, the picture file missing
        End end;
    };
    const Case cases[] = {
        {"released while both copies wait", false, End::ReleasedWhileBothWait},
        {"held until both copies give up", false, End::HeldUntilBothGiveUp},
        {"the first copy killed while it waits", false, End::FirstKilledInItsWait},
        {"a page built with the file missing, released while both wait", true, End::ReleasedWhileBothWait},
    };
    const int stored = int(modVaultmere::UserWrite::Stored);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(modKidBrowser::storeBackgroundPicture(
                      QStringLiteral("Anna"), presetFile(), 4, QString(),
                      {{prefKeys::bgtype, QStringLiteral("3")}, {prefKeys::preSetBKG, QStringLiteral("3")}}),
                  modVaultmere::UserWrite::Stored);
        ASSERT_EQ(builtInPictureIn(this->stored().file), 4);
        if (c.pageFirst)
            ASSERT_TRUE(QFile::remove(presetFile()));

        std::map<int, int> clicks;   // tile index -> UserWrite of its copy
        std::optional<ChangingHold> hold(std::in_place, modVaultmere::prefsPath);
        ASSERT_TRUE(hold->held());
        const pid_t first = c.pageFirst ? anotherCopy([] { return modKidBrowser::writeTimeoutPage().isEmpty() ? 1 : 0; })
                                        : anotherCopyClicks(presetFile(), 6);
        ASSERT_GT(first, 0);
        ASSERT_TRUE(waitsForStore(first));
        if (c.end == End::FirstKilledInItsWait) {
            ASSERT_EQ(::kill(first, SIGKILL), 0);
            EXPECT_EQ(ended(first), -1);
            hold.reset();
        } else {
            const pid_t second = anotherCopyClicks(presetFile(), 9);
            ASSERT_GT(second, 0);
            ASSERT_TRUE(waitsForStore(second));
            if (c.end == End::ReleasedWhileBothWait)
                hold.reset();
            const int firstEnded = ended(first);
            if (!c.pageFirst)
                clicks[6] = firstEnded;
            clicks[9] = ended(second);
            hold.reset();
            if (c.end == End::HeldUntilBothGiveUp) {
                EXPECT_NE(clicks[6], stored);
                EXPECT_NE(clicks[9], stored);
            }
        }
        const Stored now = this->stored();
        EXPECT_EQ(now.name, QStringLiteral("Annabackground.jpg"));
        EXPECT_EQ(now.bgtype, QStringLiteral("3"));
        // A page finds the file missing and no click stored: built-in picture 1 takes its place.
        const int picture = c.pageFirst && clicks[9] != stored ? 1 : now.preset.toInt() + 1;
        EXPECT_EQ(builtInPictureIn(now.file), picture) << "stored preset " << now.preset.toStdString();
        if (std::any_of(clicks.begin(), clicks.end(), [&](const auto& click) { return click.second == stored; }))
            EXPECT_EQ(clicks[now.preset.toInt()], stored) << "stored preset " << now.preset.toStdString();
        else
            EXPECT_EQ(now.preset, QStringLiteral("3"));
    }
}

namespace {

// Creates the empty file path.
void touch(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
}

// True once the copy has made the file marker; false when it ended first.
bool reaches(pid_t pid, const QString& marker)
{
    QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        if (QFileInfo::exists(marker))
            return true;
        if (::waitpid(pid, nullptr, WNOHANG) != 0)
            return false;
        QThread::msleep(1);
    }
    return false;
}

} // namespace

// Anna's picture file is missing and another program holds the store: a copy building the home
// page gives up on the store and is stopped just before its built-in picture 1 takes the file's
// name. Meanwhile the store is free again and another copy's click on tile 5 is stored with its
// picture. The page's picture then never takes that file's place.
TEST_F(PresetClick, APageFillingInTheMissingFileNeverReplacesThePictureOfAClickStoredMeanwhile)
{
    ASSERT_EQ(modKidBrowser::storeBackgroundPicture(
                  QStringLiteral("Anna"), presetFile(), 4, QString(),
                  {{prefKeys::bgtype, QStringLiteral("3")}, {prefKeys::preSetBKG, QStringLiteral("3")}}),
              modVaultmere::UserWrite::Stored);
    ASSERT_TRUE(QFile::remove(presetFile()));

    const QString stopped = modVaultmere::prefsPath + QStringLiteral(".page-stopped");
    const QString go = modVaultmere::prefsPath + QStringLiteral(".page-goes-on");
    std::optional<HoldUntilReleased> hold(std::in_place, modVaultmere::prefsPath, HeldStore::Mode::Immediate);
    ASSERT_TRUE(hold->held());
    const pid_t page = anotherCopy([&] {
        platform::hooks().beforePlacing = [&](const QString& path) {
            if (!path.endsWith(QStringLiteral("background.jpg")))
                return;
            touch(stopped);
            QDeadlineTimer deadline(30000);
            while (!QFileInfo::exists(go) && !deadline.hasExpired())
                QThread::msleep(1);
        };
        return modKidBrowser::writeHomePage(800).isEmpty() ? 1 : 0;
    });
    ASSERT_GT(page, 0);
    const auto letGo = qScopeGuard([&] { touch(go); });
    ASSERT_TRUE(reaches(page, stopped));
    hold.reset();

    EXPECT_EQ(ended(anotherCopyClicks(presetFile(), 5)), int(modVaultmere::UserWrite::Stored));
    touch(go);
    EXPECT_EQ(ended(page), 0);

    const Stored now = stored();
    EXPECT_EQ(now.preset, QStringLiteral("5"));
    EXPECT_EQ(now.name, QStringLiteral("Annabackground.jpg"));
    EXPECT_EQ(builtInPictureIn(now.file), 6);
}
