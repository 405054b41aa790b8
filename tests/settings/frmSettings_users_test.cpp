// The users tab: adding with name cleaning, the stored list, deleting and switching the user.
#include "settings_Fixture.h"

#include "platform/PictureCanvas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Focuses the field and selects all of its text, so the keys replace what it held instead of being
// appended. keyClicks sends real key events, so the field reacts as it would to a person typing.
void typeInto(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
}

} // namespace

// Each typed name is added to a list that holds only Ben. Cleaning drops spaces, slashes,
// backslashes, colons and the bar that separates stored names, so "  big kid " becomes "bigkid". A
// name that cleans to nothing, matches Ben in any case, or is "default" in any case is refused.
TEST_F(SettingsTest, AddedNamesAreCleanedOrRefused)
{
    struct Case {
        const char* typed;
        QString users;  // "Users" afterwards, starting from "Ben|"
        bool refused;
    };
    const QString sixty(60, u'x');
    const Case cases[] = {
        {"  big kid ", "Ben|bigkid|", false},
        {"a/b\\c:d", "Ben|abcd|", false},
        {"a|b", "Ben|ab|", false},
        {" / ", "Ben|", true},
        {"BEN", "Ben|", true},
        {"default", "Ben|", true},
        {"DEFAULT", "Ben|", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case resets the list and opens the window again, so a name added by one case cannot
        // turn the next case into a duplicate.
        setPref("Users", "Ben|");
        open();
        // The recorder is emptied after open(), so only messages from this add are compared.
        seams->messages.clear();
        w->txtAddUser->setText(QString::fromUtf8(c.typed));
        w->cmdOK->click();
        EXPECT_EQ(pref("Users"), c.users);
        EXPECT_EQ(pref("currUser"), "<none>");
        EXPECT_EQ(w->cmbUser->currentText(), "Default");
        if (c.refused) {
            // A refused name produces exactly one message and stays in the field for correcting.
            // An accepted name empties the field.
            EXPECT_EQ(seams->messages, QStringList{"That name is empty or already in use."});
            EXPECT_EQ(w->txtAddUser->text(), QString::fromUtf8(c.typed));
        } else {
            EXPECT_TRUE(seams->messages.isEmpty());
            EXPECT_TRUE(w->txtAddUser->text().isEmpty());
        }
        // Closing makes the next open() build a new window that reads the reset list.
        closeWindow();
    }

    // Return in the field adds as the button does; a 60-character name keeps its first 50.
    setPref("Users", "");
    open();
    w->txtAddUser->setFocus();
    w->txtAddUser->setText(sixty);
    // A keystroke alone stores nothing. The 'A' lands after the sixty characters, so the
    // 50-character cut leaves only the x's.
    QTest::keyClick(w->txtAddUser, Qt::Key_A);
    EXPECT_EQ(pref("Users"), "");
    QTest::keyClick(w->txtAddUser, Qt::Key_Return);
    EXPECT_EQ(pref("Users"), QString(50, u'x') + u'|');
    // The new name becomes a row after the Default caption row.
    EXPECT_EQ(rows(), (QStringList{"Default", QString(50, u'x')}));
}

TEST_F(SettingsTest, TheGermanCaptionIsTheDefaultUser)
{
    // Loads the German strings. The assert guards the premise that the default user's caption is
    // "Standard".
    modLanguages::ListLangs();
    modLanguages::LoadLang("German - Deutsch");
    ASSERT_EQ(modLanguages::getCaption("MSG_DEFAULTUSER"), "Standard");
    setPref("Users", "Ben|");
    open();
    // The first row shows the translated caption, while the title still names the stored user
    // "Default", so the caption is for display only.
    EXPECT_EQ(rows(), (QStringList{"Standard", "Ben"}));
    EXPECT_EQ(w->windowTitle(), "Einstellungen | Benutzer: Default");
    // Both the caption in another case and the English stored name are refused, which gives the
    // two messages counted below.
    for (const char* name : {"standard", "Default"}) {
        w->txtAddUser->setText(name);
        w->cmdOK->click();
        EXPECT_EQ(pref("Users"), "Ben|") << name;
    }
    EXPECT_EQ(seams->messages.size(), 2);
    EXPECT_EQ(seams->messages.value(0), "Dieser Name ist leer oder wird schon verwendet.");

    // Choosing the caption row stores "Default".
    w->cmbUser->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, so the signal is emitted by hand to act as a user's
    // choice.
    emit w->cmbUser->activated(1);
    EXPECT_EQ(pref("currUser"), "Ben");
    w->cmbUser->setCurrentIndex(0);
    emit w->cmbUser->activated(0);
    // Choosing row 0 stores the fixed name "Default", not the shown "Standard".
    EXPECT_EQ(pref("currUser"), "Default");
}

// The stored list is read as bar-ended pieces. Empty and blank pieces are skipped, and text after
// the last bar gives no row, so "Anna" alone yields only Default. Spaces inside a kept piece stay,
// as in " Ann ".
TEST_F(SettingsTest, StoredUserListSkipsEmptyPieces)
{
    struct Case { const char* users; QStringList rows; };
    const Case cases[] = {
        {"a||b| |", {"Default", "a", "b"}},
        {"", {"Default"}},
        {"Anna", {"Default"}},
        {" Ann |", {"Default", " Ann "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.users);
        setPref("Users", c.users);
        open();
        EXPECT_EQ(rows(), c.rows);
        closeWindow();
    }
    // Adding writes the list back in its cleaned form.
    setPref("Users", "a||b| |");
    open();
    w->txtAddUser->setText("c");
    w->cmdOK->click();
    // "a||b| |" plus "c" is written back as "a|b|c|": the skipped pieces are gone.
    EXPECT_EQ(pref("Users"), "a|b|c|");
}

// Delete looks up the box text in any case, whatever row is selected, so "ben" with Ann selected
// deletes Ben. A name that is no row does nothing and asks nothing. The caption is refused in any
// case, and Cancel keeps the list.
TEST_F(SettingsTest, DeleteRemovesTheRowNamedInTheBox)
{
    struct Case {
        const char* name;
        const char* boxText;
        int selected;
        platform::MsgResult answer;
        QStringList messages;
        QString users;
    };
    const Case cases[] = {
        {"typed non-row", "Carl", 1, platform::MsgResult::Ok, {}, "Ann|Ben|"},
        {"other row selected", "ben", 1, platform::MsgResult::Ok, {"Are you sure you want to delete Ben?"}, "Ann|"},
        {"caption", "Default", 0, platform::MsgResult::Ok, {"You cannot delete the default user."}, "Ann|Ben|"},
        {"caption typed", "DEFAULT", 2, platform::MsgResult::Ok, {"You cannot delete the default user."}, "Ann|Ben|"},
        {"cancel", "Ann", 1, platform::MsgResult::Cancel, {"Are you sure you want to delete Ann?"}, "Ann|Ben|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setPref("Users", "Ann|Ben|");
        setPref("currUser", "Ann");
        open();
        // The answer is set before the click, so the confirmation returns this case's choice.
        seams->nextAnswer = c.answer;
        seams->messages.clear();
        {
            // The blocker keeps the index and text changes from firing the box's switch handling,
            // so only Delete runs. The block ends with the scope, before the click.
            const QSignalBlocker block(w->cmbUser);
            w->cmbUser->setCurrentIndex(c.selected);
            w->cmbUser->setEditText(c.boxText);
        }
        w->cmdOK1->click();
        EXPECT_EQ(seams->messages, c.messages);
        EXPECT_EQ(pref("Users"), c.users);
        // Deleting never switches the user.
        EXPECT_EQ(pref("currUser"), "Ann");
        closeWindow();
    }
}

// Ben is current when deleted. The list loses Ben, but currUser and the box text stay Ben. Keys
// made of the name plus a control name, such as "BenchkTimeout", are left in the store.
TEST_F(SettingsTest, DeletingTheCurrentUserKeepsItsSettings)
{
    setPref("Users", "Ann|Ben|");
    setPref("currUser", "Ben");
    setPref("BenchkTimeout", "True");
    open();
    EXPECT_EQ(w->cmbUser->currentText(), "Ben");
    // rebuilds counts setCaptionHook calls. An unchanged count shows deleting rebuilt nothing.
    const int before = rebuilds;
    w->cmdOK1->click();
    EXPECT_EQ(pref("Users"), "Ann|");
    EXPECT_EQ(pref("currUser"), "Ben");
    EXPECT_EQ(rows(), (QStringList{"Default", "Ann"}));
    EXPECT_EQ(w->cmbUser->currentText(), "Ben");
    EXPECT_EQ(rebuilds, before);

    // Adding the name again brings its settings back.
    w->txtAddUser->setText("Ben");
    w->cmdOK->click();
    EXPECT_EQ(pref("Users"), "Ann|Ben|");
    // Re-adding Ben finds the old "BenchkTimeout" still there, so its settings come back.
    EXPECT_EQ(pref("BenchkTimeout"), "True");
}

// Per-user values are stored under the user name followed by the control name, as in
// BenchkTimeout, while chkLogGood has no prefix and shows under every user.
TEST_F(SettingsTest, ChoosingAUserRefillsItsControlsAndKeepsTheGlobalOnes)
{
    setPref("Users", "Ben|");
    setPref("BenchkTimeout", "True");
    setPref("BentxtTimeout", "12");
    // One stored site record for Ben, named "Ben's site", which the switch must load in place of
    // the default sites.
    setPref("BenSiteList", "Ben's site|http://ben.example/|True|False|False|False|False|saved," + dataFolder()
                               + "/ben.png|True*^*");
    setPref("chkLogGood", "True");
    open();
    ASSERT_EQ(w->cmbUser->currentText(), "Default");
    // The default site count is recorded, so the single site after the switch shows the list was
    // replaced, not added to.
    const size_t defaultSites = modKidBrowser::aClsWebsites.size();
    EXPECT_GT(defaultSites, 1u);
    // The thumbnails stay as they are when the user changes.
    QImage marker(50, 30, QImage::Format_RGB32);
    marker.fill(Qt::blue);
    // A marker on the first thumbnail. It must still be there after the switch, so switching
    // leaves the thumbnails as they are.
    w->imgBkg(0)->setBackdrop(marker);
    // Checking the box while Default is current stores DefaultchkRunStart at once.
    w->chkRunStart->setChecked(true);
    EXPECT_EQ(pref("DefaultchkRunStart"), "True");
    const int before = rebuilds;

    w->cmbUser->setCurrentIndex(1);
    emit w->cmbUser->activated(1);
    EXPECT_EQ(pref("currUser"), "Ben");
    EXPECT_EQ(w->windowTitle(), "Preferences | User: Ben");
    ASSERT_EQ(modKidBrowser::aClsWebsites.size(), 1u);
    ASSERT_TRUE(modKidBrowser::aClsWebsites[0]);
    EXPECT_EQ(modKidBrowser::aClsWebsites[0]->Name, "Ben's site");
    EXPECT_TRUE(w->chkTimeout->isChecked());
    EXPECT_EQ(w->txtTimeout->text(), "12");
    // Ben has no chkRunStart value, so the box is cleared. Filling the controls writes nothing for
    // Ben and leaves Default's value.
    EXPECT_FALSE(w->chkRunStart->isChecked());
    EXPECT_EQ(pref("BenchkRunStart"), "<none>");  // filling stores nothing
    EXPECT_EQ(pref("DefaultchkRunStart"), "True");
    EXPECT_EQ(pref("BenchkTimeout"), "True");
    EXPECT_TRUE(w->chkLogGood->isChecked());
    EXPECT_EQ(w->imgBkg(0)->backdrop(), marker);
    // One switch gives exactly one home-page rebuild.
    EXPECT_EQ(rebuilds, before + 1);
}

// The user box switches only on Return. Typing and leaving the field change neither currUser nor
// the rebuild count.
TEST_F(SettingsTest, TypingInTheUserBoxSwitchesOnlyOnReturn)
{
    setPref("Users", "Ben|");
    open();
    QLineEdit* edit = w->cmbUser->lineEdit();
    const int before = rebuilds;
    typeInto(edit, "Be");
    edit->clearFocus();
    EXPECT_EQ(pref("currUser"), "<none>");
    EXPECT_EQ(rebuilds, before);

    // Return finds a listed name in any case and shows its stored spelling. It cleans a new name
    // and switches to it without listing it, and maps "default" to Default. A name that cleans to
    // nothing leaves the user from the previous case, Default, and leaves the typed text shown.
    struct Case { const char* typed; const char* user; const char* shown; };
    const Case cases[] = {
        {"BEN", "Ben", "Ben"},
        {" new/kid ", "newkid", "newkid"},
        {"default", "Default", "Default"},
        {" / ", "Default", " / "},  // cleans to nothing: no switch
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        typeInto(edit, c.typed);
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(pref("currUser"), c.user);
        EXPECT_EQ(w->cmbUser->currentText(), c.shown);
    }
    // Typed names are not added to the list.
    EXPECT_EQ(rows(), (QStringList{"Default", "Ben"}));
    EXPECT_EQ(pref("Users"), "Ben|");
}

TEST_F(SettingsTest, ReturnInTheUserBoxSwitchesOnce)
{
    setPref("Users", "Ben|");
    open();
    QLineEdit* edit = w->cmbUser->lineEdit();
    // The key reaches the field, or the box when it holds the focus.
    for (QWidget* target : {static_cast<QWidget*>(edit), static_cast<QWidget*>(w->cmbUser)}) {
        for (const char* typed : {"Ben", "ben", "Default", "Newkid"}) {
            SCOPED_TRACE(typed);
            const int before = rebuilds;
            typeInto(edit, typed);
            QTest::keyClick(target, Qt::Key_Return);
            EXPECT_EQ(rebuilds, before + 1);
            // Only "ben" differs from a listed name, so it maps to "Ben". The others, including
            // the unlisted "Newkid", are stored as typed.
            EXPECT_EQ(pref("currUser"), typed == std::string("ben") ? "Ben" : typed);
        }
    }
}

// Each refused name, with a per-user key appended, would spell a program-wide key: "sProxyServe"
// plus "r" is "sProxyServer", which holds the proxy host, and "bProxyPassKeyrin" plus "g" is
// "bProxyPassKeyring". The check ignores case and runs after cleaning, so " sProxy/Use " counts as
// "sProxyUse".
TEST_F(SettingsTest, ANameThatWouldSpellAGlobalPreferenceIsRefused)
{
    // Name + a per-user key ("r", "SiteList", ...) must never be a program-wide key.
    const char* const refused[] = {"currUse", "sProxyServe", "sProxyUse", "CURRUSE", " sProxy/Use ", "bProxyPassKeyrin"};
    const char* const accepted[] = {"currUs", "currUser", "sProxy", "Users"};
    setPref("Users", "Ben|");
    setPref("sProxyServer", "proxy.example");
    open();
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        seams->messages.clear();
        w->txtAddUser->setText(QString::fromUtf8(name));
        w->cmdOK->click();
        EXPECT_EQ(seams->messages, QStringList{"That name is empty or already in use."});
        EXPECT_EQ(pref("Users"), "Ben|");

        // Nor can it be switched to by typing it into the user box.
        seams->messages.clear();
        // The same refusal applies when switching: the message appears and currUser stays missing.
        typeInto(w->cmbUser->lineEdit(), QString::fromUtf8(name));
        QTest::keyClick(w->cmbUser->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(seams->messages, QStringList{"That name is empty or already in use."});
        EXPECT_EQ(pref("currUser"), "<none>");
    }
    QString users = "Ben|";
    // These names are near misses and are added one after another, so the expected list grows by
    // one name per step.
    for (const char* name : accepted) {
        SCOPED_TRACE(name);
        seams->messages.clear();
        w->txtAddUser->setText(QString::fromUtf8(name));
        w->cmdOK->click();
        EXPECT_TRUE(seams->messages.isEmpty());
        users += QString::fromUtf8(name) + u'|';
        EXPECT_EQ(pref("Users"), users);
    }
    // After every add and refusal, the global proxy host and currUser are unchanged.
    EXPECT_EQ(pref("sProxyServer"), "proxy.example");
    EXPECT_EQ(pref("currUser"), "<none>");
}
