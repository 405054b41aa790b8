// The settings window against a store that does not take a change (held by another program, on
// a full disk), and what the parent entered when the program ends with the window open.
#include "settings_Fixture.h"
#include "support/StoreTrouble.h"

#include "kidmode/ExitPassword.h"
#include "platform/PictureCanvas.h"
#include "platform/UpDownArrows.h"
#include "foundation/PackagedItems.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <iostream>
#include <memory>
#include <vector>

namespace {

// Holds the window's password hashes: they end only when the test says so (or never).
struct HeldHashes {
    std::vector<std::function<void()>> jobs;
    HeldHashes()
    {
        frmSettings::passwordHashRunner = [this](std::function<void()> job) { jobs.push_back(std::move(job)); };
    }
    ~HeldHashes() { frmSettings::passwordHashRunner = nullptr; }
    void finishAll()
    {
        for (auto& job : jobs)
            std::exchange(job, [] {})();
    }
};

void typePassword(frmSettings* w, const QString& text)
{
    for (QLineEdit* field : {w->txtPassword1, w->txtPassword}) {
        field->setFocus();
        QTest::keyClicks(field, text);
    }
}

} // namespace

class SettingsStore : public SettingsTest {
protected:
    // The two ways a store refuses a change. Each puts a fresh store in place first.
    enum class Trouble { Held, FullDisk };

    // Starts the trouble (after the window opened on the store); false: the test must skip.
    bool begin(Trouble t)
    {
        if (t == Trouble::Held) {
            held = std::make_unique<HeldStore>(modVaultmere::prefsPath);
            return held->held();
        }
        disk->fill();
        return true;
    }
    // A store on a small disk of its own, for Trouble::FullDisk; false when none can be mounted.
    bool prepare(Trouble t)
    {
        if (t == Trouble::Held)
            return true;
        disk = std::make_unique<FullDisk>(dataFolder());
        if (!disk->mounted())
            return false;
        openFreshStore();
        return true;
    }
    void end()
    {
        closeWindow();
        held.reset();
    }
    void TearDown() override
    {
        end();
        disk.reset();
        SettingsTest::TearDown();
    }

    QString notSaved() const { return modLanguages::getCaption(QStringLiteral("MSG_NOTSAVED")); }

    std::unique_ptr<HeldStore> held;
    std::unique_ptr<FullDisk> disk;
};

TEST_F(SettingsStore, AChangeTheStoreDoesNotTakeIsToldAndTheWindowShowsWhatIsStored)
{
    for (const Trouble t : {Trouble::Held, Trouble::FullDisk}) {
        SCOPED_TRACE(t == Trouble::Held ? "held by another program" : "full disk");
        if (!prepare(t)) {
            std::cout << "[  SKIPPED ] full disk: no tmpfs can be mounted here\n";
            continue;
        }
        setPref(QStringLiteral("DefaultchkPassword"), QStringLiteral("False"));
        setPref(QStringLiteral("DefaultchkTimeout"), QStringLiteral("True"));
        setPref(QStringLiteral("Users"), QStringLiteral("Anna|"));
        open();
        ASSERT_FALSE(w->chkPassword->isChecked());
        ASSERT_TRUE(w->chkTimeout->isChecked());
        seams->messages.clear();
        ASSERT_TRUE(begin(t));

        w->chkPassword->click();
        EXPECT_EQ(seams->messages, QStringList{notSaved()});
        EXPECT_FALSE(w->chkPassword->isChecked());
        w->chkTimeout->click();
        EXPECT_EQ(seams->messages.size(), 2);
        EXPECT_TRUE(w->chkTimeout->isChecked());

        // A user added or a password typed: told, and the list shows the users stored.
        w->txtAddUser->setText(QStringLiteral("Ben"));
        w->cmdOK_Action();
        EXPECT_EQ(seams->messages.size(), 3);
        EXPECT_EQ(rows(), (QStringList{QStringLiteral("Default"), QStringLiteral("Anna")}));
        {
            HeldHashes hashes;
            typePassword(w, QStringLiteral("Tiger"));
            hashes.finishAll();
            EXPECT_EQ(seams->messages.size(), 4);
            EXPECT_EQ(w->imgPass->backdrop(), v_1_0907());
        }
        EXPECT_EQ(seams->messages.count(notSaved()), 4);

        end();
        EXPECT_EQ(pref(QStringLiteral("DefaultchkPassword")), QStringLiteral("False"));
        EXPECT_EQ(pref(QStringLiteral("DefaultchkTimeout")), QStringLiteral("True"));
        EXPECT_EQ(pref(QStringLiteral("Users")), QStringLiteral("Anna|"));
        EXPECT_EQ(ExitPassword::isSet(), false);
        disk.reset();
        seams->messages.clear();
    }
}

TEST_F(SettingsStore, ATimeLimitASizeOrAPictureEnteredIntoAHeldStoreIsTold)
{
    setPref(QStringLiteral("DefaulttxtThumbSize"), QStringLiteral("150"));
    open();
    seams->messages.clear();
    ASSERT_TRUE(begin(Trouble::Held));
    // Key by key: one message for the run.
    w->txtTimeout->setFocus();
    QTest::keyClicks(w->txtTimeout, QStringLiteral("45"));
    EXPECT_EQ(seams->messages, QStringList{notSaved()});
    // The size count ends: told, and the field shows the stored size again.
    w->UpDownArrows1->upButton()->click();
    EXPECT_EQ(w->txtThumbSize->text(), QStringLiteral("151"));
    for (int i = 0; i < 15; ++i)
        w->timTxtThumbSize_Action();
    EXPECT_EQ(seams->messages.size(), 2);
    EXPECT_FALSE(w->timTxtThumbSize->isActive());
    // A picture of the parent's: written, but its name not stored, so it is not kept.
    QImage picked(60, 40, QImage::Format_RGB32);
    picked.fill(Qt::green);
    const QString pickedPath = dataHome() + QStringLiteral("/picked.png");
    ASSERT_TRUE(picked.save(pickedPath));
    const QStringList before = QDir(dataFolder()).entryList(QDir::Files);
    platform::hooks().chooseOpenFile = [pickedPath](const platform::OpenFileRequest&) { return pickedPath; };
    w->cmdBrowse_Action();
    EXPECT_EQ(seams->messages.size(), 3);
    EXPECT_EQ(seams->messages.last(), notSaved());
    EXPECT_EQ(QDir(dataFolder()).entryList(QDir::Files), before);
    held->release();
    EXPECT_EQ(pref(QStringLiteral("DefaulttxtTimeout")), QStringLiteral("<none>"));
    EXPECT_EQ(pref(QStringLiteral("DefaulttxtThumbSize")), QStringLiteral("150"));
}

TEST_F(SettingsStore, AWindowOpenedOnAHeldStoreShowsNoDefaultsAsStoredAndStoresNone)
{
    setPref(QStringLiteral("DefaultchkPassword"), QStringLiteral("True"));
    setPref(QStringLiteral("DefaultchkKiosk"), QStringLiteral("False"));
    setPref(QStringLiteral("DefaulttxtTimeout"), QStringLiteral("45"));
    setPref(QStringLiteral("Users"), QStringLiteral("Anna|"));
    ExitPassword::store(QStringLiteral("Lion"));
    ASSERT_TRUE(begin(Trouble::Held));
    open();
    EXPECT_EQ(seams->messages, QStringList{modLanguages::getCaption(QStringLiteral("MSG_PREFSNOTREAD"))});
    EXPECT_FALSE(seams->messages.first().startsWith(QStringLiteral("MSG_")));
    // A password set is not shown as absent.
    EXPECT_NE(w->imgPass->backdrop(), v_1_0907());
    held->release();
    // The list of users was not read: a user added now joins the list as stored, which keeps
    // Anna and shows her.
    seams->messages.clear();
    w->txtAddUser->setText(QStringLiteral("Ben"));
    w->cmdOK_Action();
    EXPECT_TRUE(seams->messages.isEmpty());
    EXPECT_EQ(pref(QStringLiteral("Users")), QStringLiteral("Anna|Ben|"));
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("Default"), QStringLiteral("Anna"), QStringLiteral("Ben")}));
    closeWindow();
    EXPECT_EQ(pref(QStringLiteral("DefaultchkPassword")), QStringLiteral("True"));
    EXPECT_EQ(pref(QStringLiteral("DefaultchkKiosk")), QStringLiteral("False"));
    EXPECT_EQ(pref(QStringLiteral("DefaulttxtTimeout")), QStringLiteral("45"));
}

// The main window closed and main returning with this window still open: what the parent
// entered last is stored as at the window's close.
TEST_F(SettingsStore, APasswordAndASizeEnteredJustBeforeTheProgramEndsAreStored)
{
    ExitPassword::store(QStringLiteral("Lion"));
    open();
    HeldHashes hashes;   // the hash is still running when the program ends
    typePassword(w, QStringLiteral("Tiger"));
    ASSERT_FALSE(hashes.jobs.empty());
    w->UpDownArrows1->upButton()->click();
    ASSERT_TRUE(w->timTxtThumbSize->isActive());
    EXPECT_TRUE(ExitPassword::check(QStringLiteral("Lion")));

    // As main does once its event loop returned: every top-level window deleted.
    delete w.data();
    EXPECT_FALSE(w);
    EXPECT_TRUE(ExitPassword::check(QStringLiteral("tiger")));
    EXPECT_FALSE(ExitPassword::check(QStringLiteral("Lion")));
    EXPECT_EQ(pref(QStringLiteral("DefaulttxtThumbSize")), QStringLiteral("201"));
    // The late hash stores nothing.
    ExitPassword::store(QStringLiteral("Lynx"));
    hashes.finishAll();
    EXPECT_TRUE(ExitPassword::check(QStringLiteral("Lynx")));
    EXPECT_TRUE(seams->messages.isEmpty());
}

// Another program holds the store for a moment while the parent changes a setting of the current
// user: the change lands on that user or nowhere (told, the control showing what is stored),
// never on another user because the current one could not be read.
TEST_F(SettingsStore, AChangeDuringABriefHoldLandsOnTheCurrentUserOrNowhere)
{
    setPref(QStringLiteral("Users"), QStringLiteral("Anna|"));
    setPref(QStringLiteral("currUser"), QStringLiteral("Anna"));
    for (const char* key : {"chkPassword", "chkRunStart"}) {
        setPref(QStringLiteral("Anna") + key, QStringLiteral("False"));
        setPref(QStringLiteral("Default") + key, QStringLiteral("False"));
    }
    open();
    ASSERT_EQ(w->windowTitle(), QStringLiteral("Preferences | User: Anna"));
    ASSERT_TRUE(w->rbBackground(3)->isChecked());

    struct Case {
        const char* what;
        int holdMs;
        bool afterLongWait;   // a wait on the store ran out just before
        std::function<void()> change;
        QString key;
        QString changed;
        std::function<bool()> shownChanged;
    };
    const Case cases[] = {
        {"exit password", 800, false, [this] { w->chkPassword->click(); }, QStringLiteral("chkPassword"),
         QStringLiteral("True"), [this] { return w->chkPassword->isChecked(); }},
        {"start in Kid Mode", 300, true, [this] { w->chkRunStart->click(); }, QStringLiteral("chkRunStart"),
         QStringLiteral("True"), [this] { return w->chkRunStart->isChecked(); }},
        {"background type", 800, false, [this] { w->rbBackground(1)->click(); }, QStringLiteral("bgtype"),
         QStringLiteral("1"), [this] { return w->rbBackground(1)->isChecked(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString annas = pref(QStringLiteral("Anna") + c.key);
        const QString defaults = pref(QStringLiteral("Default") + c.key);
        seams->messages.clear();
        {
            if (c.afterLongWait) {
                HeldStore other(modVaultmere::prefsPath);
                ASSERT_TRUE(other.held());
                ASSERT_EQ(modVaultmere::readPrefsData(QStringLiteral("currUser"), QString()), std::nullopt);
            }
            BriefHold hold(modVaultmere::prefsPath, c.holdMs);
            ASSERT_TRUE(hold.held());
            c.change();
        }
        EXPECT_EQ(pref(QStringLiteral("Default") + c.key), defaults);
        const bool stored = pref(QStringLiteral("Anna") + c.key) == c.changed;
        if (!stored)
            EXPECT_EQ(pref(QStringLiteral("Anna") + c.key), annas);
        EXPECT_EQ(c.shownChanged(), stored);
        EXPECT_EQ(seams->messages, stored ? QStringList() : QStringList{notSaved()});
    }
}

// Filling the window on a store that takes no write (another program's write transaction open,
// or a read-only file system) shows the stored protections and stores nothing; the parent's own
// change is told and the box goes back to what the store holds.
TEST_F(SettingsStore, OpeningOnAStoreThatTakesNoWriteShowsTheStoredProtections)
{
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only file system" : "another program's write open");
        if (readOnly) {
            disk = std::make_unique<FullDisk>(dataFolder());
            if (!disk->mounted()) {
                std::cout << "[  SKIPPED ] read-only: no tmpfs can be mounted here\n";
                continue;
            }
            openFreshStore();
        }
        for (const char* key : {"DefaultchkPassword", "DefaultchkKiosk", "DefaultchkRunStart"})
            setPref(QString::fromLatin1(key), QStringLiteral("True"));
        setPref(QStringLiteral("chkSound"), QStringLiteral("False"));
        if (readOnly) {
            ASSERT_TRUE(disk->makeReadOnly());
        } else {
            held = std::make_unique<HeldStore>(modVaultmere::prefsPath, HeldStore::Mode::Immediate);
            ASSERT_TRUE(held->held());
        }
        seams->messages.clear();
        open();
        EXPECT_TRUE(w->chkPassword->isChecked());
        EXPECT_TRUE(w->chkKiosk->isChecked());
        EXPECT_TRUE(w->chkRunStart->isChecked());
        EXPECT_FALSE(w->chkSound->isChecked());
        EXPECT_TRUE(seams->messages.isEmpty());

        w->chkKiosk->click();
        EXPECT_EQ(seams->messages, QStringList{notSaved()});
        EXPECT_TRUE(w->chkKiosk->isChecked());

        end();
        for (const char* key : {"DefaultchkPassword", "DefaultchkKiosk", "DefaultchkRunStart"})
            EXPECT_EQ(pref(QString::fromLatin1(key)), QStringLiteral("True")) << key;
        EXPECT_EQ(pref(QStringLiteral("chkSound")), QStringLiteral("False"));
        EXPECT_EQ(pref(QStringLiteral("currUser")), QStringLiteral("<none>"));
        disk.reset();
    }
}
