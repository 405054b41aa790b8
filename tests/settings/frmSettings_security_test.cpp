// The exit password, the Kid Mode and log switches, the time limit, the search address and the
// log buttons.
#include "settings_Fixture.h"
#include "support/EngineWait.h"

#include "kidmode/ExitPassword.h"
#include "platform/PictureCanvas.h"
#include "platform/UpDownArrows.h"
#include "foundation/PackagedItems.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>

#include <functional>
#include <vector>

namespace {

// One key action of the parent in a password field.
struct Key {
    // First types into txtPassword1 and Confirm types into txtPassword.
    enum Field { First, Confirm } field;
    const char* typed;  // typed at the end; "" with clear empties the field
    bool clear = false;
};

// Holds the window's password hashes until the test lets each one finish, in any order.
struct HeldHashes {
    std::vector<std::function<void()>> jobs;
    HeldHashes()
    {
        // While a HeldHashes exists, the window hands each hash job to this queue instead of
        // running it. The destructor puts back nullptr, so only one HeldHashes should exist at a
        // time.
        frmSettings::passwordHashRunner = [this](std::function<void()> job) { jobs.push_back(std::move(job)); };
    }
    ~HeldHashes() { frmSettings::passwordHashRunner = nullptr; }
    // The job is swapped for an empty one before it is called, so each job runs at most once and
    // finishing the same index twice does nothing. at() throws if the index is out of range.
    void finish(size_t i) { std::exchange(jobs.at(i), [] {})(); }
    void finishAll()
    {
        // jobs.size() is read on every pass, so a job queued while another job finishes is also
        // run before the clear.
        for (size_t i = 0; i < jobs.size(); ++i)
            finish(i);
        // Clearing restarts the indices at 0, which matters to tests that finish jobs by position.
        jobs.clear();
    }
};

// Without a HeldHashes, the hashes keep running after a key returns, so the tests can look at the
// state while a hash is still pending.
void typeKeys(frmSettings* w, const std::vector<Key>& keys, HeldHashes* hashes = nullptr)
{
    for (const Key& k : keys) {
        QLineEdit* field = k.field == Key::First ? w->txtPassword1 : w->txtPassword;
        field->setFocus();
        if (k.clear) {
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Backspace);
        } else {
            QTest::keyClicks(field, QString::fromUtf8(k.typed));
        }
        // Each hash ends before the next key, as when the parent types slowly.
        if (hashes)
            hashes->finishAll();
    }
}

} // namespace

// Matching ignores case but not blanks: "tiger" and "TIGER" agree, while " Tiger" and "Tiger" do
// not. A mismatch, or an entry in the first field only, keeps the password that was stored before.
TEST_F(SettingsTest, ExitPasswordFollowsTheEntries)
{
    struct Case {
        const char* name;
        const char* before;  // stored password before, "" for none
        std::vector<Key> keys;
        const char* stored;  // "" for none: a password that checks must match
        bool agrees;
    };
    const Case cases[] = {
        {"agree", "", {{Key::First, "Tiger"}, {Key::Confirm, "Tiger"}}, "Tiger", true},
        {"mismatch keeps the old one", "Lion", {{Key::First, "Tiger"}, {Key::Confirm, "Tigre"}}, "Lion", false},
        {"case only", "", {{Key::First, "tiger"}, {Key::Confirm, "TIGER"}}, "Tiger", true},
        {"leading blank differs", "Lion", {{Key::First, " Tiger"}, {Key::Confirm, "Tiger"}}, "Lion", false},
        {"leading blank in both", "", {{Key::First, " Tiger"}, {Key::Confirm, " Tiger"}}, " Tiger", true},
        {"first only", "Lion", {{Key::First, "Tiger"}}, "Lion", true},
        {"one more in the first", "", {{Key::First, "Tiger"}, {Key::Confirm, "Tiger"}, {Key::First, "s"}}, "Tiger", false},
        {"confirmation emptied", "", {{Key::First, "Tiger"}, {Key::Confirm, "Tiger"}, {Key::Confirm, "", true}},
         "Tiger", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExitPassword::store(QString::fromUtf8(c.before));
        open();
        HeldHashes hashes;
        typeKeys(w, c.keys, &hashes);
        const QString stored = modVaultmere::getPrefsData("txtPassword", "");
        EXPECT_TRUE(ExitPassword::isHash(stored)) << stored.toStdString();
        EXPECT_TRUE(ExitPassword::check(QString::fromUtf8(c.stored)));
        // Checking the upper-case form as well proves that the check ignores case.
        EXPECT_TRUE(ExitPassword::check(QString::fromUtf8(c.stored).toUpper()));
        EXPECT_EQ(w->imgPass->backdrop(), c.agrees ? v_1_0906() : v_1_0907());
        // Refilling never puts a password back into the fields.
        w->refreshSettings();
        EXPECT_TRUE(w->txtPassword->text().isEmpty());
        EXPECT_TRUE(w->txtPassword1->text().isEmpty());
        EXPECT_EQ(w->imgPass->backdrop(), v_1_0906());
        closeWindow();
        // The password is cleared so the next case starts from its own earlier password.
        ExitPassword::store(QString());
    }
}

// No HeldHashes is used here, so passwordHashRunner is null and the window runs the hash itself.
// The waitForDone on the global thread pool below waits for that work.
TEST_F(SettingsTest, ExitPasswordIsHashedOffTheWindowThread)
{
    ExitPassword::store(QStringLiteral("Lion"));
    const QString before = modVaultmere::getPrefsData("txtPassword", "");
    open();
    typeKeys(w, {{Key::First, "Tiger"}, {Key::Confirm, "Tiger"}});
    // The keys returned without the hash: its result comes back through the event loop.
    EXPECT_EQ(modVaultmere::getPrefsData("txtPassword", ""), before);
    // The indicator already shows agreement before the hash has landed.
    EXPECT_EQ(w->imgPass->backdrop(), v_1_0906());
    // The new password is found by checking "TIGER", which passes only once the hashed "Tiger" is
    // stored.
    EXPECT_TRUE(engineWaitFor([] { return ExitPassword::check(QStringLiteral("TIGER")); }));

    // A window closed while its hash runs stores the entry in both fields at once; the late
    // result comes to nothing.
    typeKeys(w, {{Key::First, "s"}, {Key::Confirm, "s"}});
    closeWindow();
    // Closing stores "Tigers" right away, without waiting for its hash job.
    EXPECT_TRUE(ExitPassword::check(QStringLiteral("Tigers")));
    QThreadPool::globalInstance()->waitForDone();
    // After the pool is empty and the event loop has run for 50 ms, any late result would have
    // arrived; the check afterwards proves it changed nothing.
    engineSettle(50);
    EXPECT_TRUE(ExitPassword::check(QStringLiteral("Tigers")));
}

TEST_F(SettingsTest, OnlyTheNewestAgreeingPasswordIsStored)
{
    ExitPassword::store(QStringLiteral("Lion"));
    open();
    HeldHashes hashes;
    // "Tiger" agrees, then "Tigers" agrees: two hashes, the older one ending last.
    typeKeys(w, {{Key::First, "Tiger"}, {Key::Confirm, "Tiger"}, {Key::First, "s"}, {Key::Confirm, "s"}});
    // One key per field may queue more than one hash, so only a lower bound is checked.
    ASSERT_GE(hashes.jobs.size(), 2u);
    // The newest job is finished first and stores "Tigers". The older "Tiger" result, finished
    // next, must not overwrite it.
    hashes.finish(hashes.jobs.size() - 1);
    EXPECT_TRUE(ExitPassword::check(QStringLiteral("Tigers")));
    hashes.finishAll();
    EXPECT_TRUE(ExitPassword::check(QStringLiteral("Tigers")));

    // An agreeing text whose hash ends after the fields moved on stores nothing.
    typeKeys(w, {{Key::First, "!"}, {Key::Confirm, "!"}, {Key::Confirm, "?"}});
    hashes.finishAll();
    EXPECT_TRUE(ExitPassword::check(QStringLiteral("Tigers")));
    EXPECT_EQ(w->imgPass->backdrop(), v_1_0907());

    // Kid Mode about to begin, a refill or the window's close store the entry whose hash still
    // runs, when both fields hold it; its late result then stores nothing.
    typeKeys(w, {{Key::First, "", true}, {Key::Confirm, "", true}, {Key::First, "Bear"}, {Key::Confirm, "Bear"}});
    ASSERT_TRUE(modKidBrowser::beforeStayHook);
    // This hook runs as Kid Mode is about to begin. It stores the pending "Bear" at once.
    modKidBrowser::beforeStayHook();
    EXPECT_TRUE(ExitPassword::check(QStringLiteral("Bear")));
    typeKeys(w, {{Key::First, "s"}, {Key::Confirm, "s"}});
    // A refill stores the pending "Bears" in the same way.
    w->refreshSettings();
    EXPECT_TRUE(ExitPassword::check(QStringLiteral("Bears")));
    typeKeys(w, {{Key::First, "Wolf"}, {Key::Confirm, "Wolf"}});
    closeWindow();
    EXPECT_TRUE(ExitPassword::check(QStringLiteral("Wolf")));
    ExitPassword::store(QStringLiteral("Lynx"));
    // The queued hashes of Bear, Bears and Wolf finish only after "Lynx" was stored directly, and
    // none of them replaces it.
    hashes.finishAll();
    EXPECT_TRUE(ExitPassword::check(QStringLiteral("Lynx")));
}

TEST_F(SettingsTest, PastedSearchAddressIsStoredAtOnce)
{
    open();
    w->txtSearch->selectAll();
    // The edit comes without any key event, yet it must still reach the store at once.
    w->txtSearch->insert("http://127.0.0.1/find?q=");  // a paste: an edit without a key
    EXPECT_EQ(pref("txtSearch"), "http://127.0.0.1/find?q=");
    w->txtSearch->setFocus();
    w->txtSearch->selectAll();
    QTest::keyClick(w->txtSearch, Qt::Key_Delete);
    // Emptying the field stores an empty text rather than removing the key. The refill then shows
    // that empty text, not the default address.
    EXPECT_EQ(pref("txtSearch"), "");
    w->refreshSettings();
    EXPECT_EQ(w->txtSearch->text(), "");
}

// Settings for one user are stored under the user name as a prefix, as in "BenchkPassword". Sound
// and log settings use their bare key. Both kinds are stored as the strings "True" and "False",
// and the Default keys are not touched.
TEST_F(SettingsTest, SwitchesStoreAtOnceUnderTheirKeys)
{
    setPref("Users", "Ben|");
    setPref("currUser", "Ben");
    open();
    struct Case { QCheckBox* box; const char* key; };
    for (const Case& c : {Case{w->chkPassword, "BenchkPassword"}, Case{w->chkTimeout, "BenchkTimeout"},
                          Case{w->chkKiosk, "BenchkKiosk"}, Case{w->chkRunStart, "BenchkRunStart"},
                          Case{w->chkSound, "chkSound"}, Case{w->chkLogGood, "chkLogGood"},
                          Case{w->chkLogBad, "chkLogBad"}}) {
        SCOPED_TRACE(c.key);
        const bool was = c.box->isChecked();
        c.box->click();
        EXPECT_EQ(pref(c.key), was ? "False" : "True");
        c.box->click();
        EXPECT_EQ(pref(c.key), was ? "True" : "False");
    }
    EXPECT_EQ(pref("DefaultchkPassword"), "<none>");
    EXPECT_EQ(pref("DefaultchkTimeout"), "<none>");
}

TEST_F(SettingsTest, TimeLimitStoresOnlyWholeMinutes)
{
    open();
    QLineEdit* field = w->txtTimeout;
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, "4");
    // Each key press stores the field at once: "4" is stored, then "45".
    EXPECT_EQ(pref("DefaulttxtTimeout"), "4");
    QTest::keyClicks(field, "5");
    EXPECT_EQ(pref("DefaulttxtTimeout"), "45");
    EXPECT_TRUE(field->styleSheet().isEmpty());
    QTest::keyClick(field, Qt::Key_Return);

    // An entry that is not a whole number, including a leading blank, a sign or an empty field,
    // stays in the field and gets a style sheet, while the store keeps 45. "0" counts as valid.
    for (const char* bad : {"abc", "4.5", "-3", " 7", ""}) {
        SCOPED_TRACE(bad);
        field->setText(bad);
        EXPECT_EQ(pref("DefaulttxtTimeout"), "45");
        EXPECT_EQ(field->text(), bad);
        EXPECT_FALSE(field->styleSheet().isEmpty());
    }
    field->setText("0");
    EXPECT_EQ(pref("DefaulttxtTimeout"), "0");
    EXPECT_TRUE(field->styleSheet().isEmpty());
}

// Each case uses its own user, so the keys differ, as in "AtxtTimeout". Typing "1.5" first stores
// "1", then "1." is rejected and the store goes back to the value from before the entry: 45 for A,
// and the default 30 for F, which had no stored value.
TEST_F(SettingsTest, ATimeLimitTypedAsNoWholeNumberStoresNothing)
{
    struct Case { const char* user; const char* before; const char* typed; const char* stored; };
    const Case cases[] = {
        {"A", "45", "1.5", "45"},
        {"B", "45", "12x", "45"},
        {"C", "45", "2,5", "45"},
        {"D", "45", "1.", "45"},
        {"E", "45", "15", "15"},
        {"F", nullptr, "1.5", "30"},  // no value before: the default it stood for
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString key = QString::fromLatin1(c.user) + "txtTimeout";
        setPref("currUser", c.user);
        if (c.before)
            setPref(key, c.before);
        open();
        QLineEdit* field = w->txtTimeout;
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, c.typed);
        EXPECT_EQ(pref(key), c.stored);
        // The style sheet stays empty only when the typed text is what got stored.
        EXPECT_EQ(field->styleSheet().isEmpty(), QString(c.typed) == c.stored);
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(pref(key), c.stored);
        closeWindow();
    }
    setPref("currUser", "Default");

    // The next entry starts from the limit the last one left.
    open();
    QLineEdit* field = w->txtTimeout;
    field->selectAll();
    QTest::keyClicks(field, "20");
    QTest::keyClick(field, Qt::Key_Return);
    field->selectAll();
    // Return made "20" the starting value, so the "3" typed here is first stored and then rolled
    // back to 20 when "3." is rejected, not to 45.
    QTest::keyClicks(field, "3.5");
    EXPECT_EQ(pref("DefaulttxtTimeout"), "20");
}

// The arrows step by one and never go below 1: "0" and "-5" step down to 1. The largest int stays
// as it is when stepped up, and non-numeric text is left alone.
TEST_F(SettingsTest, TimeLimitArrows)
{
    open();
    struct Case { const char* from; bool up; const char* shown; const char* stored; };
    const Case cases[] = {
        {"30", true, "31", "31"},
        {"1", false, "1", "1"},
        {"0", false, "1", "1"},
        {"-5", false, "1", "1"},
        {"2", false, "1", "1"},
        {"2147483647", true, "2147483647", "2147483647"},
        {"abc", true, "abc", "<none>"},
        {"abc", false, "abc", "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + (c.up ? " up" : " down"));
        {
            // Signals are blocked so that setting the starting text stores nothing.
            const QSignalBlocker block(w->txtTimeout);
            w->txtTimeout->setText(c.from);
        }
        setPref("DefaulttxtTimeout", "<none>");
        (c.up ? w->UpDownArrows2->upButton() : w->UpDownArrows2->downButton())->click();
        EXPECT_EQ(w->txtTimeout->text(), c.shown);
        // When the text did not change ("1" down, the largest int up, "abc"), nothing is stored.
        if (QString(c.from) == c.shown)
            EXPECT_EQ(pref("DefaulttxtTimeout"), "<none>");  // no change, nothing stored
        else
            EXPECT_EQ(pref("DefaulttxtTimeout"), c.stored);
    }
    // The other arrows leave the time limit alone.
    w->txtTimeout->setText("30");
    // UpDownArrows1 and UpDownArrows3 do not touch txtTimeout.
    w->UpDownArrows1->upButton()->click();
    w->UpDownArrows3->upButton()->click();
    EXPECT_EQ(w->txtTimeout->text(), "30");
}

TEST_F(SettingsTest, ViewLogCreatesAndOpensTheLog)
{
    open();
    const QString log = dataFolder() + "/log.txt";
    ASSERT_FALSE(QFile::exists(log));
    w->cmdViewLog->click();
    ASSERT_TRUE(QFile::exists(log));
    EXPECT_EQ(QFileInfo(log).size(), 0);
    // The new log must have no read or write rights for group or others.
    EXPECT_EQ(QFile::permissions(log) & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
    ASSERT_EQ(seams->opened.size(), 1);
    EXPECT_EQ(seams->opened[0], QUrl::fromLocalFile(log));
    EXPECT_TRUE(seams->messages.isEmpty());

    // An existing log is opened as it stands.
    const QByteArray line = "2024-05-01 10:00:00\tAllowed\thttp://a/\n";
    ASSERT_FALSE(writeDataFile("log.txt", line).isEmpty());
    w->cmdViewLog->click();
    EXPECT_EQ(seams->opened.size(), 2);
    EXPECT_EQ(QFileInfo(log).size(), line.size());

    // No program to open it: said so.
    platform::hooks().openExternal = [](const QUrl&) { return false; };
    w->cmdViewLog->click();
    EXPECT_EQ(seams->messages, QStringList{"Error opening log file"});
}

TEST_F(SettingsTest, ClearLogSaysWhatHappened)
{
    open();
    const QString log = dataFolder() + "/log.txt";
    // Clearing when there is no log says nothing.
    w->cmdDeleteLog->click();
    EXPECT_TRUE(seams->messages.isEmpty());

    ASSERT_FALSE(writeDataFile("log.txt", "line\n").isEmpty());
    ASSERT_FALSE(writeDataFile("log.txt.1", "older line\n").isEmpty());
    // Clearing also removes the log.txt.1 file beside log.txt, and the message names the log's
    // absolute path.
    w->cmdDeleteLog->click();
    EXPECT_FALSE(QFile::exists(log));
    EXPECT_FALSE(QFile::exists(log + ".1"));
    EXPECT_EQ(seams->messages, QStringList{"Deleted log file " + QFileInfo(log).absoluteFilePath()});
}

TEST_F(SettingsTest, ALogThatIsAFolderIsNeitherOpenedNorReportedDeleted)
{
    open();
    const QString log = dataFolder() + "/log.txt";
    ASSERT_FALSE(writeDataFile("log.txt/keep", "x").isEmpty());
    // A folder named log.txt is left in place, and both buttons report an error instead of a
    // deletion.
    w->cmdDeleteLog->click();
    EXPECT_TRUE(QFileInfo(log).isDir());
    EXPECT_EQ(seams->messages, QStringList{"Error opening log file"});
    seams->messages.clear();
    w->cmdViewLog->click();
    EXPECT_TRUE(seams->opened.isEmpty());
    EXPECT_EQ(seams->messages, QStringList{"Error opening log file"});
}
