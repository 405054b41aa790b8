// The agreement and splash windows, without the main window behind them.
#include "support/EngineWait.h"
#include "support/SeamRecorder.h"
#include "support/TempDataHome.h"

#include "localization/modLanguages.h"
#include "startup/App.h"
#include "foundation/Resources.h"
#include "startup/frmAgreement.h"
#include "startup/frmSplash.h"
#include "startup/frmStartup.h"
#include "foundation/modTessaro.h"
#include "foundation/modVaultmere.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Deletes only the three startup window kinds, leaving other top-level windows; the guarded
// pointers skip a window that an earlier deletion already took.
void deleteStartupWindows()
{
    QList<QPointer<QWidget>> doomed;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<frmStartup*>(w) || qobject_cast<frmAgreement*>(w) || qobject_cast<frmSplash*>(w))
            doomed.append(w);
    for (const auto& w : doomed)
        delete w.data();
}

// First top-level widget of type W, or null; it lets a test see that a window is absent without
// calling that window's instance().
template <class W>
W* existing()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* x = qobject_cast<W*>(w))
            return x;
    return nullptr;
}

class StartupWindowsTest : public TempDataHome {
protected:
    void SetUp() override
    {
        TempDataHome::SetUp();
        // Deleting here too means existing() never finds a window left by an earlier test.
        deleteStartupWindows();
        openFreshStore();
        // The hook records exit codes instead of ending the test program.
        App::quitHook = [this](int code) { quits.append(code); };
    }
    void TearDown() override
    {
        deleteStartupWindows();
        App::quitHook = nullptr;
        modLanguages::aLangData.clear();
        TempDataHome::TearDown();
    }
    static QString agreementPref() { return modVaultmere::getPrefsData("UserAgreement2", "<none>"); }

    QList<int> quits;
    SeamRecorder seams;
};

} // namespace

TEST_F(StartupWindowsTest, AgreementOpensWithItsTextAndNextFollowsTheCheckBox)
{
    frmStartup::instance(); // the decision: nothing accepted yet
    frmAgreement* a = existing<frmAgreement>();
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->isVisible());
    EXPECT_FALSE(frmStartup::instance()->isVisible());
    EXPECT_EQ(existing<frmSplash>(), nullptr);

    EXPECT_EQ(a->windowTitle(), modTessaro::rbProgName);
    EXPECT_EQ(a->size(), QSize(541, 417));
    EXPECT_EQ(a->txtEULA->toPlainText(), installagreement());
    EXPECT_FALSE(a->txtEULA->isReadOnly());
    EXPECT_EQ(a->txtAgree->text(), "User Agreement");
    EXPECT_EQ(a->chkUser->text(), "I agree to the User Agreement");
    EXPECT_FALSE(a->chkUser->isChecked());
    EXPECT_FALSE(a->cmdNext->isEnabled());
    EXPECT_TRUE(a->cmdCancel->isEnabled());
    EXPECT_FALSE(a->windowFlags() & Qt::WindowMaximizeButtonHint);

    // Each click toggles the check box, and Next follows it both ways.
    a->chkUser->click();
    EXPECT_TRUE(a->cmdNext->isEnabled());
    a->chkUser->click();
    EXPECT_FALSE(a->cmdNext->isEnabled());

    // Only the text follows the window's size.
    a->resize(641, 517);
    // After growing by 100 each way, the text area keeps 20-pixel side margins (20 + 601 + 20 =
    // 641), while the button and check box keep their places.
    EXPECT_EQ(a->txtEULA->geometry(), QRect(20, 99, 601, 325));
    EXPECT_EQ(a->cmdNext->geometry(), QRect(420, 368, 101, 29));
    EXPECT_EQ(a->chkUser->geometry(), QRect(20, 336, 501, 20));

    // Running the decision again shows the same single window.
    frmStartup::instance()->doOpen();
    EXPECT_EQ(existing<frmAgreement>(), a);
    EXPECT_EQ(existing<frmSplash>(), nullptr);
    EXPECT_TRUE(quits.isEmpty());
}

TEST_F(StartupWindowsTest, NextStoresTheAcceptanceAndShowsTheSplash)
{
    frmStartup::instance();
    frmAgreement* a = frmAgreement::instance();
    a->txtEULA->setPlainText("typed over");
    a->chkUser->click();
    a->cmdNext->click();

    // Acceptance is stored as the string "True" under UserAgreement2.
    EXPECT_EQ(agreementPref(), "True");
    EXPECT_FALSE(a->isVisible());
    ASSERT_NE(existing<frmSplash>(), nullptr);
    EXPECT_TRUE(frmSplash::instance()->isVisible());
    EXPECT_TRUE(quits.isEmpty());
    EXPECT_TRUE(seams.messages.isEmpty());
    // Nothing typed into the agreement is kept.
    EXPECT_EQ(modVaultmere::getPrefsData("txtEULA", "<none>"), "<none>");
}

TEST_F(StartupWindowsTest, NextGoesOnToTheSplashWhenTheAcceptanceCannotBeStored)
{
    frmStartup::instance();
    frmAgreement* a = frmAgreement::instance();
    // With the store file removed the save cannot succeed; Next must still move on without making
    // the file again.
    ASSERT_TRUE(QFile::remove(modVaultmere::prefsPath));
    a->chkUser->click();
    a->cmdNext->click();

    EXPECT_FALSE(QFile::exists(modVaultmere::prefsPath));
    EXPECT_FALSE(a->isVisible());
    ASSERT_NE(existing<frmSplash>(), nullptr);
    EXPECT_TRUE(frmSplash::instance()->isVisible());
    EXPECT_TRUE(quits.isEmpty());
}

TEST_F(StartupWindowsTest, CancelAndTheCloseBoxEndTheProgramStoringNothing)
{
    frmStartup::instance();
    frmAgreement::instance()->chkUser->click();
    frmAgreement::instance()->cmdCancel->click();
    // Cancel quits with code 0 even with the box checked, and stores nothing.
    EXPECT_EQ(quits, QList<int>{0});
    EXPECT_EQ(agreementPref(), "<none>");

    quits.clear();
    // The close box ends the program the same way, and the splash never appears.
    frmAgreement::instance()->close();
    EXPECT_EQ(quits, QList<int>{0});
    EXPECT_EQ(agreementPref(), "<none>");
    EXPECT_EQ(existing<frmSplash>(), nullptr);
}

TEST_F(StartupWindowsTest, AgreementTitleIsTheProgramNameInEveryLanguage)
{
    // Of the three entries, only the button caption is applied: the title stays the program name
    // and the text area keeps the agreement text.
    modLanguages::aLangData = QStringList{
        "<FRMAGREEMENT_CAPTION>Nutzungsvertrag</FRMAGREEMENT_CAPTION>",
        "<FRMAGREEMENT_cmdNext>Weiter</FRMAGREEMENT_cmdNext>",
        "<FRMAGREEMENT_txtEULA>not for the text area</FRMAGREEMENT_txtEULA>",
    };
    frmStartup::instance();
    frmAgreement* a = frmAgreement::instance();
    EXPECT_EQ(a->windowTitle(), modTessaro::rbProgName);
    EXPECT_EQ(a->cmdNext->text(), "Weiter");
    EXPECT_EQ(a->txtEULA->toPlainText(), installagreement());
}

TEST_F(StartupWindowsTest, AnyStoredAcceptanceGoesStraightToTheSplash)
{
    modVaultmere::savePrefsData("UserAgreement2", "False"); // only emptiness counts
    frmStartup::instance();
    EXPECT_EQ(existing<frmAgreement>(), nullptr);
    frmSplash* s = existing<frmSplash>();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->isVisible());
    EXPECT_EQ(s->windowTitle(), modTessaro::rbProgName);
    EXPECT_EQ(s->size(), QSize(480, 320));
    // Equal minimum and maximum sizes fix the splash at 480x320.
    EXPECT_EQ(s->minimumSize(), s->maximumSize());
    EXPECT_FALSE(s->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(s->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(s->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(s->imgSplash->geometry(), QRect(0, 0, 480, 320));
    // One 3000 ms single shot, already running when the splash shows.
    EXPECT_TRUE(s->timSplash->isSingleShot());
    EXPECT_EQ(s->timSplash->interval(), 3000);
    EXPECT_TRUE(s->timSplash->isActive());

    // The user cannot close it; showing it again neither restarts its timer.
    s->close();
    EXPECT_TRUE(s->isVisible());
    // A coarse timer may fire up to 5% late, so leave more than that before looking.
    engineSettle(400);
    frmStartup::instance()->doOpen();
    EXPECT_EQ(existing<frmSplash>(), s);
    // After at least 400 ms of the 3000, under 2800 ms must remain; a restarted timer would show
    // close to 3000.
    EXPECT_LT(s->timSplash->remainingTime(), 2800);
}
