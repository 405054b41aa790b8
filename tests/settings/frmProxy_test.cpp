// The connection settings window without the network: opening in each stored mode, switching
// modes, the port field and its arrows, what is stored when, its layout and its remembered place.
#include "settings/proxy_Fixture.h"
#include "support/FakeKeyring.h"
#include "support/StoreTrouble.h"

#include "platform/HTMLViewer.h"
#include "platform/UpDownArrows.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

const char* const kManualKeys[] = {"sProxyServer", "iProxyPort", "bProxyAuth", "sProxyUser", "sProxyPass"};

class ProxyWindowTest : public ProxyFixture {
protected:
    static QString pref(const char* name) { return modVaultmere::getPrefsData(QString::fromLatin1(name), "<none>"); }
    static QString geometryPref(const QString& suffix)
    {
        return modVaultmere::getPrefsData(modTessaro::rbProgName + "FRMPROXY" + suffix, "<none>");
    }
    // The stored manual settings, for checking that nothing changed them.
    static QStringList manualPrefs()
    {
        QStringList values;
        for (const char* k : kManualKeys)
            values << pref(k);
        return values;
    }
    static void storeManual(const QString& server, const QString& port, bool auth, const QString& user,
                            const QString& password)
    {
        setPref("sProxyServer", server);
        setPref("iProxyPort", port);
        setPref("bProxyAuth", auth ? "True" : "False");
        setPref("sProxyUser", user);
        modUsefulFunctions::storeProxyPassword(password);
    }
    static QStringList shownManual(frmProxy* w)
    {
        return {w->txtServer->text(), w->txtPort->text(), w->chkAuth->isChecked() ? "on" : "off", w->txtUser->text(),
                w->txtPass->text()};
    }
    static QRect inWindow(frmProxy* w, QWidget* c) { return QRect(c->mapTo(w, QPoint()), c->size()); }
};

} // namespace

TEST_F(ProxyWindowTest, OpensInTheStoredModeAndStoresNothing)
{
    struct Case {
        const char* stored; // nullptr: no row at all
        int on;             // index of the button that is on, -1 for none
        bool manualEnabled;
        QString status;
        QString after;
    };
    // The absent row comes first: rows cannot be removed again.
    const Case cases[] = {
        {nullptr, 1, false, "Auto Detect: Proxy Disabled", "<none>"},
        {"0", 0, false, "Proxy Disabled", "0"},
        {"1", 1, false, "Auto Detect: Proxy Disabled", "1"},
        {"3", 3, true, "Manual: Proxy Enabled", "3"},
        {"2", -1, false, "Proxy Status", "2"},
        {"", -1, false, "Proxy Status", ""},
        {" 3", -1, false, "Proxy Status", " 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "<absent>");
        if (c.stored)
            setPref("iProxy", c.stored);
        frmProxy* w = frmProxy::instance();
        EXPECT_TRUE(w->isVisible());
        for (int index : {0, 1, 3})
            EXPECT_EQ(w->rbProxy(index)->isChecked(), index == c.on) << index;
        EXPECT_EQ(w->grpManual->isEnabled(), c.manualEnabled);
        EXPECT_EQ(w->txtStatus->text(), c.status);
        EXPECT_EQ(pref("iProxy"), c.after);
        // The test group is at its design values.
        EXPECT_EQ(w->txtURL->text(), "http://example.com/");
        EXPECT_TRUE(w->ta1->toPlainText().isEmpty());
        closeWindow();
    }
}

TEST_F(ProxyWindowTest, SwitchingModesKeepsOrClearsTheManualFields)
{
    setPref("iProxy", "3");
    storeManual("proxy.lan", "3128", true, "dad", "pa55");
    frmProxy* w = frmProxy::instance();
    const QStringList full = {"proxy.lan", "3128", "on", "dad", "pa55"};
    EXPECT_EQ(shownManual(w), full);
    EXPECT_EQ(w->txtPass->echoMode(), QLineEdit::Password);
    const QStringList stored = manualPrefs();

    // No proxy: the fields stay as they are and only the mode is stored.
    QTest::mouseClick(w->rbProxy(0), Qt::LeftButton, {}, QPoint(6, 10));
    EXPECT_TRUE(w->rbProxy(0)->isChecked());
    EXPECT_FALSE(w->grpManual->isEnabled());
    EXPECT_EQ(w->txtStatus->text(), "Proxy Disabled");
    EXPECT_EQ(shownManual(w), full);
    EXPECT_EQ(pref("iProxy"), "0");
    EXPECT_EQ(manualPrefs(), stored);

    // Automatic: the fields are emptied, and clearing the box stores authentication off.
    QTest::mouseClick(w->rbProxy(1), Qt::LeftButton, {}, QPoint(6, 10));
    EXPECT_EQ(w->txtStatus->text(), "Auto Detect: Proxy Disabled");
    EXPECT_EQ(shownManual(w), (QStringList{"", "", "off", "", ""}));
    EXPECT_EQ(pref("iProxy"), "1");
    EXPECT_EQ(pref("bProxyAuth"), "False");
    EXPECT_EQ(pref("sProxyServer"), "proxy.lan");
    EXPECT_EQ(modUsefulFunctions::getProxyPassword(), "pa55");

    // Manual again: what was stored, with authentication off.
    QTest::mouseClick(w->rbProxy(3), Qt::LeftButton, {}, QPoint(6, 10));
    EXPECT_TRUE(w->grpManual->isEnabled());
    EXPECT_EQ(w->txtStatus->text(), "Manual: Proxy Enabled");
    EXPECT_EQ(shownManual(w), (QStringList{"proxy.lan", "3128", "off", "dad", "pa55"}));
    EXPECT_EQ(pref("iProxy"), "3");
}

TEST_F(ProxyWindowTest, ManualModeShowsWhatTheStoreGives)
{
    struct Case {
        const char* port; // nullptr: never stored
        QString shown;
    };
    const Case cases[] = {{nullptr, "80"}, {"", "0"}, {"8080x", "8080"}, {"-5", "-5"}, {"99999999999", "2147483647"}};
    setPref("iProxy", "3");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port ? c.port : "<absent>");
        if (c.port)
            setPref("iProxyPort", c.port);
        frmProxy* w = frmProxy::instance();
        EXPECT_EQ(shownManual(w), (QStringList{"", c.shown, "off", "", ""}));
        // Showing a value stores nothing but the mode.
        EXPECT_EQ(pref("iProxyPort"), c.port ? c.port : "<none>");
        closeWindow();
    }
}

TEST_F(ProxyWindowTest, PortArrowsStepNumbersWithoutBoundsAndStoreTheText)
{
    setPref("iProxy", "3");
    frmProxy* w = frmProxy::instance();
    QToolButton* up = w->UpDownArrows1->upButton();
    QToolButton* down = w->UpDownArrows1->downButton();
    EXPECT_EQ(w->UpDownArrows1->focusPolicy(), Qt::NoFocus);

    struct Step {
        QString before;
        QToolButton* arrow;
        QString after;
    };
    const Step steps[] = {
        {"1", down, "0"},        {"0", down, "-1"},   {"-1", down, "-2"},   {"65535", up, "65536"},
        {"abc", up, "abc"},      {"abc", down, "abc"}, {"", up, ""},         {"12.7", up, "13"},
        {"2147483647", up, "2147483647"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.before.toStdString() + (s.arrow == up ? " up" : " down"));
        w->txtPort->setText(s.before);
        QTest::mouseClick(s.arrow, Qt::LeftButton);
        EXPECT_EQ(w->txtPort->text(), s.after);
        EXPECT_EQ(pref("iProxyPort"), s.after);
    }
}

TEST_F(ProxyWindowTest, TypedKeysStoreTheFieldsAndTextFromCodeStoresNothing)
{
    setPref("iProxy", "3");
    frmProxy* w = frmProxy::instance();
    const QStringList before = manualPrefs();

    w->txtServer->setText("set.by.code");
    w->txtPort->setText("1");
    w->txtUser->setText("code");
    w->txtPass->setText("code");
    EXPECT_EQ(manualPrefs(), before);

    struct Field {
        QLineEdit* edit;
        const char* key;
    };
    const Field fields[] = {{w->txtServer, "sProxyServer"}, {w->txtPort, "iProxyPort"}, {w->txtUser, "sProxyUser"}};
    for (const Field& f : fields) {
        SCOPED_TRACE(f.key);
        f.edit->clear();
        QTest::keyClicks(f.edit, "a|b 80x");
        EXPECT_EQ(pref(f.key), "a|b 80x");
        // Emptied with the keyboard: the empty text is stored.
        QTest::keyClick(f.edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(f.edit, Qt::Key_Backspace);
        EXPECT_EQ(pref(f.key), "");
    }
    w->txtPass->clear();
    QTest::keyClicks(w->txtPass, "typed pw");
    EXPECT_EQ(modUsefulFunctions::getProxyPassword(), "typed pw");

    // The check box stores each change, by a click or from code.
    QTest::mouseClick(w->chkAuth, Qt::LeftButton);
    EXPECT_EQ(pref("bProxyAuth"), "True");
    w->chkAuth->setChecked(false);
    EXPECT_EQ(pref("bProxyAuth"), "False");
}

TEST_F(ProxyWindowTest, SavingTheManualFieldsOnlyInManualMode)
{
    setPref("iProxy", "0");
    frmProxy* w = frmProxy::instance();
    w->txtServer->setText("h");
    w->txtPort->setText("81");
    w->chkAuth->setChecked(true); // stores "bProxyAuth" by itself
    w->txtUser->setText("u");
    w->txtPass->setText("p");
    const QStringList before = manualPrefs();
    w->saveProxy();
    EXPECT_EQ(manualPrefs(), before);
    EXPECT_EQ(modUsefulFunctions::getProxyPassword(), "");

    w->rbProxy(3)->setChecked(true); // fills the fields from the store
    w->txtServer->setText("proxy.lan");
    w->txtPort->setText("8 0");
    w->chkAuth->setChecked(true);
    w->txtUser->setText("mum");
    w->txtPass->setText("pw");
    w->saveProxy();
    EXPECT_EQ(pref("sProxyServer"), "proxy.lan");
    EXPECT_EQ(pref("iProxyPort"), "8 0");
    EXPECT_EQ(pref("bProxyAuth"), "True");
    EXPECT_EQ(pref("sProxyUser"), "mum");
    EXPECT_EQ(modUsefulFunctions::getProxyPassword(), "pw");
    EXPECT_EQ(pref("iProxy"), "3");
}

TEST_F(ProxyWindowTest, TranslatedByControlNameWithTheIndexOfTheLaterButtons)
{
    modLanguages::aLangData = QStringList{
        "<FRMPROXY_CAPTION>Verbindungseinstellungen</FRMPROXY_CAPTION>",
        "<FRMPROXY_rbProxy>Kein Proxy</FRMPROXY_rbProxy>",
        "<FRMPROXY_rbProxy3>Manuell:</FRMPROXY_rbProxy3>",
        "<FRMPROXY_txtStatus>Status</FRMPROXY_txtStatus>",
        "<FRMPROXY_txtURL>http://elsewhere.example/</FRMPROXY_txtURL>",
    };
    setPref("iProxy", "2");
    frmProxy* w = frmProxy::instance();
    EXPECT_EQ(w->windowTitle(), "Verbindungseinstellungen");
    EXPECT_EQ(w->rbProxy(0)->text(), "Kein Proxy");
    EXPECT_EQ(w->rbProxy(1)->text(), "Auto-detect settings for this network");
    EXPECT_EQ(w->rbProxy(3)->text(), "Manuell:");
    EXPECT_EQ(w->txtStatus->text(), "Status");
    EXPECT_EQ(w->txtURL->text(), "http://example.com/"); // text fields keep their design values
}

TEST_F(ProxyWindowTest, LayoutAndAnchoringWhenTheWindowGrows)
{
    setPref("iProxy", "3");
    frmProxy* w = frmProxy::instance();
    EXPECT_EQ(w->size(), QSize(666, 416));
    struct Place {
        QWidget* control;
        QRect rect;
    };
    const Place places[] = {
        {w->grpProxy, {20, 14, 300, 382}},       {w->rbProxy(1), {29, 57, 281, 20}},
        {w->grpManual, {29, 100, 281, 188}},     {w->lblPort, {81, 152, 44, 20}},
        {w->UpDownArrows1, {275, 152, 13, 23}},  {w->txtPass, {137, 253, 151, 22}},
        {w->txtStatus, {29, 300, 281, 20}},      {w->grpTest, {332, 17, 314, 379}},
        {w->cmdGO, {581, 37, 46, 22}},           {w->HTMLViewer1, {350, 219, 277, 169}},
        {w->ta1, {350, 77, 277, 128}},           {w->txtURL, {419, 37, 150, 22}},
    };
    for (const Place& p : places)
        EXPECT_EQ(inWindow(w, p.control), p.rect) << p.control->objectName().toStdString();

    w->resize(866, 516);
    EXPECT_EQ(inWindow(w, w->grpProxy), QRect(20, 14, 300, 482));
    EXPECT_EQ(inWindow(w, w->grpTest), QRect(332, 17, 514, 479));
    EXPECT_EQ(inWindow(w, w->cmdGO), QRect(781, 37, 46, 22));
    EXPECT_EQ(inWindow(w, w->ta1), QRect(350, 77, 277, 128));
    EXPECT_EQ(inWindow(w, w->HTMLViewer1), QRect(350, 219, 277, 169));
    EXPECT_EQ(inWindow(w, w->txtPass), QRect(137, 253, 151, 22));

    // Keyboard order: the mode buttons, the manual fields, then the test group.
    QList<QWidget*> visited;
    QWidget* c = w->rbProxy(3);
    for (int i = 0; i < 9; ++i) {
        c = c->nextInFocusChain();
        while (!(c->focusPolicy() & Qt::TabFocus) || !c->isEnabled() || c->objectName().isEmpty())
            c = c->nextInFocusChain();
        visited << c;
    }
    QStringList names;
    for (QWidget* v : visited)
        names << v->objectName();
    EXPECT_EQ(names.mid(0, 5), (QStringList{"txtServer", "txtPort", "chkAuth", "txtUser", "txtPass"}));
    EXPECT_EQ(names.mid(names.indexOf("txtURL"), 3), (QStringList{"txtURL", "cmdGO", "ta1"}));
}

TEST_F(ProxyWindowTest, ClosingKeepsThePlaceOrOnlyTheFlags)
{
    frmProxy* w = frmProxy::instance();
    w->setGeometry(60, 70, 700, 430);
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frmProxy::existing(), nullptr); // closing destroys it
    EXPECT_EQ(geometryPref("top"), "70");
    EXPECT_EQ(geometryPref("left"), "60");
    EXPECT_EQ(geometryPref("width"), "700");
    EXPECT_EQ(geometryPref("height"), "430");
    EXPECT_EQ(geometryPref("max"), "False");
    EXPECT_EQ(geometryPref("min"), "False");

    // Reopened at that place, fresh.
    w = frmProxy::instance();
    EXPECT_EQ(w->geometry(), QRect(60, 70, 700, 430));
    EXPECT_FALSE(w->bMax);

    // Maximize, then close: only the flags; the numbers of the normal close stay.
    w->setWindowState(Qt::WindowMaximized);
    EXPECT_TRUE(w->bMax);
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(geometryPref("max"), "True");
    EXPECT_EQ(geometryPref("min"), "False");
    EXPECT_EQ(geometryPref("width"), "700");

    // Reopened maximized; maximize then minimize: both flags; maximized wins next time.
    w = frmProxy::instance();
    EXPECT_TRUE(w->windowState() & Qt::WindowMaximized);
    w->setWindowState(Qt::WindowMaximized);
    w->setWindowState(Qt::WindowMaximized | Qt::WindowMinimized);
    EXPECT_TRUE(w->bMax);
    EXPECT_TRUE(w->bMin);
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(geometryPref("max"), "True");
    EXPECT_EQ(geometryPref("min"), "True");
    w = frmProxy::instance();
    EXPECT_TRUE(w->windowState() & Qt::WindowMaximized);
    EXPECT_FALSE(w->windowState() & Qt::WindowMinimized);

    // Restore, move, close: the place again and both flags off.
    w->setWindowState(Qt::WindowNoState);
    EXPECT_FALSE(w->bMax);
    EXPECT_FALSE(w->bMin);
    w->setGeometry(90, 80, 680, 420);
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(geometryPref("left"), "90");
    EXPECT_EQ(geometryPref("max"), "False");
    EXPECT_EQ(geometryPref("min"), "False");

    // Closed while minimized: it opens minimized.
    w = frmProxy::instance();
    w->setWindowState(Qt::WindowMinimized);
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(geometryPref("min"), "True");
    w = frmProxy::instance();
    EXPECT_TRUE(w->windowState() & Qt::WindowMinimized);
}

// Opened while another program holds the store for a moment: a mode the store could not give is
// neither shown nor stored over the one it holds.
TEST_F(ProxyWindowTest, OpeningDuringABriefHoldStoresNoModeOverTheStoredOne)
{
    setPref("iProxy", "3");
    {
        HoldUntilReleased hold(modVaultmere::prefsPath);
        ASSERT_TRUE(hold.held());
        frmProxy* w = frmProxy::instance();
        for (int index : {0, 1, 3})
            EXPECT_FALSE(w->rbProxy(index)->isChecked()) << index;
    }
    EXPECT_EQ(seams.messages, QStringList{modLanguages::getCaption(QStringLiteral("MSG_PREFSNOTREAD"))});
    EXPECT_EQ(pref("iProxy"), "3");
}

// A change the store does not take is told (once for a run of typed keys), and the mode and the
// switch show what the store holds again.
TEST_F(ProxyWindowTest, AChangeTheStoreDoesNotTakeIsToldAndTheStoredOneShown)
{
    setPref("iProxy", "3");
    setPref("bProxyAuth", "False");
    frmProxy* w = frmProxy::instance();
    w->show();
    const QStringList before = manualPrefs();
    const QString notSaved = modLanguages::getCaption(QStringLiteral("MSG_NOTSAVED"));
    {
        HeldStore held(modVaultmere::prefsPath);
        ASSERT_TRUE(held.held());
        QTest::keyClicks(w->txtServer, "proxy");
        EXPECT_EQ(seams.messages, QStringList{notSaved});

        seams.messages.clear();
        QTest::mouseClick(w->chkAuth, Qt::LeftButton);
        EXPECT_FALSE(w->chkAuth->isChecked());
        EXPECT_EQ(seams.messages, QStringList{notSaved});

        seams.messages.clear();
        w->rbProxy(0)->click();
        EXPECT_TRUE(w->rbProxy(3)->isChecked());
        EXPECT_TRUE(w->grpManual->isEnabled());
        EXPECT_EQ(seams.messages, QStringList{notSaved});
    }
    EXPECT_EQ(pref("iProxy"), "3");
    EXPECT_EQ(manualPrefs(), before);
    // Once the store takes saves again, the next key stores the whole field.
    QTest::keyClick(w->txtServer, Qt::Key_X);
    EXPECT_EQ(pref("sProxyServer"), w->txtServer->text());
}

// Opened while the keyring does not give the password, the window says so and shows no password;
// neither a key released in the empty field nor the connection test stores it over the parent's,
// also once the keyring is unlocked meanwhile. What the parent types there is stored.
TEST_F(ProxyWindowTest, APasswordTheKeyringDidNotGiveIsNeverStoredOver)
{
    FakeKeyring keyring;
    modUsefulFunctions::loadProxyPassword();
    setPref("iProxy", "3");
    storeManual("proxy.lan", "3128", true, "dad", "Lantern-77");
    ASSERT_EQ(keyring.held(), "Lantern-77");
    keyring.locked = true;
    modUsefulFunctions::loadProxyPassword();
    seams.messages.clear();

    frmProxy* w = frmProxy::instance();
    EXPECT_EQ(shownManual(w), (QStringList{"proxy.lan", "3128", "on", "dad", ""}));
    // Opening the window fetches nothing: its text says what is true then.
    EXPECT_EQ(seams.messages, QStringList{modLanguages::getCaption(QStringLiteral("MSG_KEYRINGLOCKED"))});
    EXPECT_FALSE(seams.messages.join("").contains("fetched"));

    keyring.locked = false; // another program unlocks it
    QTest::keyRelease(w->txtPass, Qt::Key_Tab);
    w->saveProxy(); // as the connection test begins
    EXPECT_EQ(keyring.held(), "Lantern-77");
    EXPECT_EQ(pref("sProxyPass"), "");
    modUsefulFunctions::loadProxyPassword();
    EXPECT_EQ(modUsefulFunctions::getProxyPassword(), "Lantern-77");

    // Typed by the parent: stored, with the keyring locked again too.
    keyring.locked = true;
    QTest::keyClicks(w->txtPass, "new pw");
    EXPECT_EQ(modUsefulFunctions::getProxyPassword(), "new pw");
    keyring.locked = false;
    modUsefulFunctions::loadProxyPassword();
    EXPECT_EQ(modUsefulFunctions::getProxyPassword(), "new pw");
    EXPECT_EQ(keyring.held(), "new pw");
    modUsefulFunctions::storeProxyPassword("");
}

// Opened while the keyring is open and holds no password (removed in a keyring manager, or a
// keyring made anew), the window says so, not that the keyring is locked, and says to type it
// there; what the parent types is stored.
TEST_F(ProxyWindowTest, APasswordTheOpenKeyringDoesNotHoldIsAskedForThere)
{
    FakeKeyring keyring;
    modUsefulFunctions::loadProxyPassword();
    setPref("iProxy", "3");
    storeManual("proxy.lan", "3128", true, "dad", "Lantern-77");
    keyring.entries.clear();
    modUsefulFunctions::loadProxyPassword();
    seams.messages.clear();

    frmProxy* w = frmProxy::instance();
    EXPECT_EQ(shownManual(w), (QStringList{"proxy.lan", "3128", "on", "dad", ""}));
    EXPECT_EQ(seams.messages, QStringList{modLanguages::getCaption(QStringLiteral("MSG_KEYRINGNOPASSHERE"))});
    QTest::keyClicks(w->txtPass, "typed");
    EXPECT_EQ(keyring.held(), "typed");
    modUsefulFunctions::storeProxyPassword("");
}
