// The exit password: hashed, case-insensitive, old clear values replaced once accepted; wrong
// tries in a row slow the next ones.
#include "kidwin_Fixture.h"

#include "kidmode/ExitPassword.h"
#include "kidmode/frmPass.h"
#include "support/StoreTrouble.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using KidwinExitPassword = KidwinTest;

TEST_F(KidwinExitPassword, StoredOnlyAsHashAndComparedWithoutCase)
{
    ExitPassword::store(QStringLiteral("Ärger7"));
    const QString stored = pref(QStringLiteral("txtPassword"));
    EXPECT_TRUE(ExitPassword::isHash(stored));
    EXPECT_FALSE(stored.contains(QStringLiteral("rger"), Qt::CaseInsensitive));
    struct Case { const char* typed; bool ok; };
    const Case cases[] = {
        {"Ärger7", true}, {"ärger7", true}, {"ÄRGER7", true}, {"Ärger", false}, {"", false}, {"Ärger7 ", false}, {"Arger7", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExitPassword::check(QString::fromUtf8(c.typed)), c.ok) << c.typed;
    // A check never rewrites a stored hash.
    EXPECT_EQ(pref(QStringLiteral("txtPassword")), stored);
}

TEST_F(KidwinExitPassword, OldClearValueIsAcceptedOnceThenHashed)
{
    setPref(QStringLiteral("txtPassword"), QStringLiteral("Secret"));
    EXPECT_FALSE(ExitPassword::check(QStringLiteral("wrong")));
    EXPECT_EQ(pref(QStringLiteral("txtPassword")), QStringLiteral("Secret"));
    EXPECT_TRUE(ExitPassword::check(QStringLiteral("sECRET")));
    const QString stored = pref(QStringLiteral("txtPassword"));
    EXPECT_TRUE(ExitPassword::isHash(stored));
    EXPECT_TRUE(ExitPassword::check(QStringLiteral("secret")));
    EXPECT_FALSE(ExitPassword::check(QStringLiteral("Secret1")));
}

TEST_F(KidwinExitPassword, NothingStoredAcceptsOnlyTheEmptyText)
{
    EXPECT_TRUE(ExitPassword::check(QString()));
    EXPECT_FALSE(ExitPassword::check(QStringLiteral("x")));
    ExitPassword::store(QStringLiteral("abc"));
    ExitPassword::store(QString());
    EXPECT_EQ(pref(QStringLiteral("txtPassword")), QString());
    EXPECT_TRUE(ExitPassword::check(QString()));
}

TEST_F(KidwinExitPassword, AStoreThatCannotBeReadMatchesNothing)
{
    ExitPassword::store(QStringLiteral("abc"));
    HeldStore held(modVaultmere::prefsPath);
    ASSERT_TRUE(held.held());
    for (const QString& typed : {QString(), QStringLiteral("abc"), QStringLiteral("x")})
        EXPECT_FALSE(ExitPassword::check(typed)) << typed.toStdString();
    EXPECT_EQ(ExitPassword::isSet(), std::nullopt);
}

// Wrong tries at the exit: waits that grow after the third, kept over a restart.
class KidwinPassWait : public KidwinPassTest {
protected:
    void advance(qint64 ms)
    {
        now = now.addMSecs(ms);
        ExitPassword::refreshGuards();
    }

    static void pressReturn(QWidget* target)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(target, &press);
    }

    static bool takesTries(const frmPass* w) { return w->txtPass->isEnabled() && w->cmdOK->isEnabled(); }

    static inline const QString kTriesKey = QStringLiteral("exitPasswordWrongTries");
};

TEST_F(KidwinPassWait, ThirdWrongTryDisablesTheWindowUntilTheWaitEnds)
{
    ExitPassword::store(QStringLiteral("Secret"));
    frmPass* w = frmPass::instance();
    w->txtPass->setText(QStringLiteral("nope"));
    pressReturn(w->txtPass);
    w->cmdOK->click();
    EXPECT_TRUE(takesTries(w));
    pressReturn(w->txtPass);
    EXPECT_EQ(seams->messages.size(), 3);
    // One hash check per try, Return and OK alike.
    EXPECT_EQ(ExitPassword::verifications, 3);
    EXPECT_FALSE(w->txtPass->isEnabled());
    EXPECT_FALSE(w->cmdOK->isEnabled());
    EXPECT_TRUE(w->cmdCancel->isEnabled());
    EXPECT_EQ(w->StaticText1->text(), QStringLiteral("Please enter your password to continue:"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Password Required"));
    if (qEnvironmentVariableIsSet("KIDPASS_SHOT"))
        w->grab().save(qEnvironmentVariable("KIDPASS_SHOT"));

    // While the wait runs nothing reaches the check, not even the right password.
    w->txtPass->setText(QStringLiteral("secret"));
    pressReturn(w->txtPass);
    w->cmdOK->click();
    w->checkPass();
    EXPECT_EQ(ExitPassword::verifications, 3);
    EXPECT_EQ(seams->messages.size(), 3);
    EXPECT_FALSE(modKidBrowser::bTimeout);

    advance(999);
    EXPECT_FALSE(takesTries(w));
    advance(1);
    EXPECT_TRUE(takesTries(w));
    w->cmdOK->click();
    EXPECT_EQ(ExitPassword::verifications, 4);
    EXPECT_TRUE(modKidBrowser::bTimeout);
    EXPECT_EQ(ExitPassword::wrongTries(), 0);
    EXPECT_EQ(ExitPassword::waitLeftMs(), 0);
}

TEST_F(KidwinPassWait, FieldTakesTheKeysAgainAndANoteCountsTheWaitDown)
{
    ExitPassword::store(QStringLiteral("Secret"));
    KidwinOpenBoxes boxes(*seams);
    frmPass* w = frmPass::instance();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    ASSERT_EQ(QApplication::focusWidget(), w->txtPass);
    EXPECT_FALSE(w->lblWait->isVisible());

    // Three wrong tries typed as the parent types them; each box is read and dismissed.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_TRUE(boxes.open);
        if (i < 2)
            ASSERT_TRUE(boxes.dismiss(w));
    }
    EXPECT_EQ(ExitPassword::verifications, 3);
    EXPECT_FALSE(w->txtPass->isEnabled());
    ASSERT_TRUE(w->lblWait->isVisible());
    EXPECT_EQ(w->lblWait->text(), QStringLiteral("Too many wrong tries. Seconds to wait: 1"));
    EXPECT_GT(w->lblWait->geometry().top(), w->txtPass->geometry().bottom());
    EXPECT_LT(w->lblWait->geometry().bottom(), w->cmdOK->geometry().top());
    if (qEnvironmentVariableIsSet("KIDPASS_SHOT"))
        w->grab().save(qEnvironmentVariable("KIDPASS_SHOT"));
    // The count is no text of the window for a translation.
    EXPECT_TRUE(frmPass::buildHidden()->lblWait->text().isEmpty());

    // The wait ends while the last box is still open: the window gets the field back as the
    // widget its keys go to, and the field has the focus once the box is dismissed.
    advance(1000);
    EXPECT_TRUE(takesTries(w));
    EXPECT_FALSE(w->lblWait->isVisible());
    EXPECT_EQ(w->focusWidget(), w->txtPass);
    ASSERT_TRUE(boxes.dismiss(w));
    ASSERT_EQ(QApplication::focusWidget(), w->txtPass);
    w->txtPass->clear();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("secret"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(ExitPassword::verifications, 4);
    EXPECT_TRUE(modKidBrowser::bTimeout);
    EXPECT_EQ(seams->messages.size(), 3);
}

TEST_F(KidwinPassWait, WaitsDoubleFromOneSecondUpToFiveMinutes)
{
    using ExitPassword::Try;
    // An old clear value compares at once, so many tries cost nothing.
    const QString stored = QStringLiteral("Secret");
    setPref(QStringLiteral("txtPassword"), stored);
    const int waits[] = {0, 0, 1, 2, 4, 8, 16, 32, 64, 128, 256, 300, 300};
    int n = 0;
    for (int wait : waits) {
        ++n;
        ASSERT_EQ(ExitPassword::waitLeftMs(), 0);
        EXPECT_EQ(ExitPassword::attempt(QStringLiteral("wrong"), stored), Try::Wrong);
        EXPECT_EQ(ExitPassword::wrongTries(), n);
        EXPECT_EQ(ExitPassword::waitLeftMs(), wait * 1000LL) << n;
        if (wait > 0) {
            now = now.addMSecs(wait * 1000LL - 1);
            EXPECT_EQ(ExitPassword::attempt(stored, stored), Try::Waiting) << n;
            now = now.addMSecs(1);
        }
    }
    EXPECT_EQ(ExitPassword::attempt(QStringLiteral("sECRET"), stored), Try::Right);
    EXPECT_EQ(ExitPassword::wrongTries(), 0);
    EXPECT_EQ(ExitPassword::attempt(QStringLiteral("wrong"), stored), Try::Wrong);
    EXPECT_EQ(ExitPassword::waitLeftMs(), 0);
}

TEST_F(KidwinPassWait, CountOutlivesARestartAndADamagedOneFailsClosed)
{
    using ExitPassword::Try;
    const QString stored = QStringLiteral("Secret");
    for (int i = 0; i < 4; ++i) {
        now = now.addMSecs(ExitPassword::waitLeftMs());
        EXPECT_EQ(ExitPassword::attempt(QStringLiteral("x"), stored), Try::Wrong);
    }
    // The program starts again a second later: the count and its wait are still there.
    now = now.addSecs(1);
    ExitPassword::loadTries();
    EXPECT_EQ(ExitPassword::wrongTries(), 4);
    EXPECT_EQ(ExitPassword::waitLeftMs(), 1000);

    const QString ms = QString::number(now.toMSecsSinceEpoch());
    const QString secondAgo = QString::number(now.toMSecsSinceEpoch() - 1000);
    const QString tomorrow = QString::number(now.toMSecsSinceEpoch() + 86400000LL);
    struct Case { QString value; int tries; qint64 waitMs; };
    const Case cases[] = {
        {QString(), 0, 0},
        {QStringLiteral("2,") + ms, 2, 0},
        {QStringLiteral("5,") + secondAgo, 5, 3000},
        // A time ahead of the clock counts from now, never from the future.
        {QStringLiteral("5,") + tomorrow, 5, 4000},
        // Damaged: as three wrong tries made now.
        {QStringLiteral("garbage"), 3, 1000},
        {QStringLiteral("-1,") + ms, 3, 1000},
        {QStringLiteral("4"), 3, 1000},
        {QStringLiteral("4,abc"), 3, 1000},
        {QStringLiteral("4,") + ms + QStringLiteral(",1"), 3, 1000},
    };
    for (const Case& c : cases) {
        setPref(kTriesKey, c.value);
        ExitPassword::loadTries();
        EXPECT_EQ(ExitPassword::wrongTries(), c.tries) << qPrintable(c.value);
        EXPECT_EQ(ExitPassword::waitLeftMs(), c.waitMs) << qPrintable(c.value);
    }
    // A huge count waits five minutes and no longer.
    setPref(kTriesKey, QStringLiteral("99999999999999,") + ms);
    ExitPassword::loadTries();
    EXPECT_EQ(ExitPassword::waitLeftMs(), 300000);
    now = now.addSecs(300);
    EXPECT_EQ(ExitPassword::waitLeftMs(), 0);
    EXPECT_EQ(ExitPassword::attempt(stored, stored), Try::Right);
    ExitPassword::loadTries();
    EXPECT_EQ(ExitPassword::wrongTries(), 0);
}
