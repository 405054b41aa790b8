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

#include <functional>
#include <iostream>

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
}
