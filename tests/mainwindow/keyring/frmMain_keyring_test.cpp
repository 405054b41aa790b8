// What the parent does in the main window while a fetch waits for the keyring's unlock prompt,
// against a real keyring on a real display: once the fetch is over it is answered in order, each
// once, as without the wait (a click on a field, typing, Preferences, Enter Kid Mode), and what
// was made before a stay never acts in it (the main window's close). Where the fetch shows a box
// first, it is not done and the parent is told so once.
#include "kidmode/kidwin_Fixture.h"
#include "kidmode/web/kidwin_WebFixture.h"
#include "support/QueuedInput.h"
#include "support/RealKeyring.h"

#include "foundation/modUsefulFunctions.h"
#include "kidmode/frmBrowser.h"
#include "mainwindow/Toolbar1.h"
#include "mainwindow/frmMain.h"
#include "platform/HTMLViewer.h"
#include "settings/frmSettings.h"
#include "startup/App.h"

#include <QAction>
#include <QApplication>
#include <QWindow>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

struct Prompt {
    const char* name;
    bool answered;
};

void PrintTo(const Prompt& p, std::ostream* os)
{
    *os << p.name;
}

class MainwinKeyringFixture : public KidwinTest {
protected:
    void SetUp() override
    {
        if (!RealKeyring::present())
            GTEST_SKIP() << "needs the keyring of tests/support/run_with_keyring.sh";
        KidwinTest::SetUp();
        keyring.emplace();
        App::quitHook = [this](int code) { quits << code; };
        setPref(QStringLiteral("DefaultchkKiosk"), QStringLiteral("False"));
    }
    void TearDown() override
    {
        if (!keyring)
            return;
        if (frmBrowser::existing())
            modKidBrowser::FullscreenEnd();
        delete frmSettings::existing();
        delete main.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        App::quitHook = nullptr;
        keyring.reset();
        modUsefulFunctions::loadProxyPassword();
        KidwinTest::TearDown();
    }
    QWidget* toolButton(QAction* action) { return main->tbMain->widgetForAction(action); }

    // A fetch through a proxy that sends a password the keyring keeps, locked since it was stored,
    // and the main window open on its home page.
    void openWithALockedPassword(LocalHttpServer& srv)
    {
        srv.route("/fetched.html", kidwinPage("fetched"), "fetch.test");
        const QString login = keyring->createCollection("Login", "login-pass", true);
        ASSERT_FALSE(login.isEmpty());
        setPref("iProxy", "3");
        setPref("sProxyServer", "127.0.0.1");
        setPref("iProxyPort", QString::number(srv.port()));
        setPref("bProxyAuth", "True");
        setPref("sProxyUser", "dad");
        ASSERT_TRUE(modUsefulFunctions::storeProxyPassword("Lantern-77"));
        ASSERT_TRUE(keyring->lock(login));
        ASSERT_TRUE(keyring->letPromptsShow());
        modUsefulFunctions::proxyPasswordRefused(); // read again from the keyring at the next need
        modUsefulFunctions::endKeyringAction();

        main = frmMain::instance();
        bool home = false;
        QObject::connect(main->HTMLViewer1, &platform::HTMLViewer::DocumentComplete,
                         [&](const QString& u) { home = home || modKidBrowser::isHomePage(u); });
        main->show();
        main->activateWindow();
        ASSERT_TRUE(kidwinWaitFor([&] { return home; }));
    }

    std::optional<RealKeyring> keyring;
    QPointer<frmMain> main;
    QList<int> quits;
};

class MainwinDuringAWaitTest : public MainwinKeyringFixture, public ::testing::WithParamInterface<Prompt> {};

} // namespace

TEST_P(MainwinDuringAWaitTest, WhatTheParentDidIsAnsweredInOrderOrToldOnce)
{
    const Prompt& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(openWithALockedPassword(kidwinServer()));

    // The parent's action: a fetch, which waits on the unlock prompt. Meanwhile the parent clicks
    // the search field, types, clicks Preferences and Enter Kid Mode, and closes the main window.
    bool queued = false;
    bool fetchDone = false;
    QString fetched;
    QTimer::singleShot(0, [&] {
        const auto poll = keyring->whenPromptShows([&] {
            queuedInput::click(main->txtSearch);
            for (QChar ch : QStringLiteral("owls"))
                queuedInput::character(main, ch);
            queuedInput::click(toolButton(main->tbMain->tiSettings));
            queuedInput::click(toolButton(main->tbMain->tiFullscreen));
            queuedInput::close(main);
            queued = true;
            if (c.answered)
                keyring->answerPrompt("login-pass");
            else
                keyring->endPrompter();
        });
        fetched = modUsefulFunctions::getURLSource(QStringLiteral("http://fetch.test/fetched.html"));
        fetchDone = true;
    });
    ASSERT_TRUE(kidwinWaitFor([&] { return fetchDone && queuedInput::queueEmpty(); }));
    ASSERT_TRUE(queued) << "the keyring showed no prompt";
    kidwinSettle();

    const QStringList told{modLanguages::getCaption("MSG_INPUTNOTDONE"), modLanguages::getCaption("MSG_KEYRINGNOTREAD")};
    EXPECT_EQ(fetched.contains("fetched"), c.answered);
    if (c.answered) {
        EXPECT_TRUE(seams->messages.isEmpty()) << seams->messages.join('\n').toStdString();
        EXPECT_EQ(main->txtSearch->text(), "owls");
        EXPECT_TRUE(frmSettings::existing()) << "the click on Preferences was lost";
        EXPECT_TRUE(modKidBrowser::bKidsMode) << "the click on Enter Kid Mode was lost";
        EXPECT_TRUE(frmBrowser::existing() && frmBrowser::existing()->isVisible());
    } else {
        EXPECT_EQ(seams->messages, told);
        EXPECT_EQ(main->txtSearch->text(), "");
        EXPECT_FALSE(frmSettings::existing());
        EXPECT_FALSE(modKidBrowser::bKidsMode);
    }
    EXPECT_TRUE(quits.isEmpty()) << "the program quit";
    ASSERT_TRUE(main);
    EXPECT_NE(main->isVisible(), c.answered);
}

INSTANTIATE_TEST_SUITE_P(Prompt, MainwinDuringAWaitTest,
                         ::testing::Values(Prompt{"AnsweredTheFetchIsServed", true},
                                           Prompt{"CancelledTheFetchTellsInABox", false}),
                         [](const ::testing::TestParamInfo<Prompt>& info) { return std::string(info.param.name); });

// The page in the main window shows an alert while a fetch waits on the keyring's prompt. The
// alert's box runs its own loop inside the wait, which would swallow in silence what the parent
// typed meanwhile: it is dropped and the parent told, once, before the alert, which can be
// answered from the keyboard.
TEST_F(MainwinKeyringFixture, APagesAlertDuringAWaitTellsWhatItDropped)
{
    ASSERT_NO_FATAL_FAILURE(openWithALockedPassword(kidwinServer()));
    bool queued = false;
    bool alertAnswered = false;
    bool fetchDone = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box || !box->windowHandle() || !box->windowHandle()->isExposed())
            return;
        answer.stop();
        queuedInput::key(box, Qt::Key_Return, Qt::NoModifier);
        alertAnswered = true;
        keyring->endPrompter();
    });
    QTimer::singleShot(0, [&] {
        const auto poll = keyring->whenPromptShows([&] {
            queuedInput::click(main->txtSearch);
            for (QChar ch : QStringLiteral("owls"))
                queuedInput::character(main, ch);
            queued = true;
            main->HTMLViewer1->page()->runJavaScript(QStringLiteral("alert('hello')"));
            answer.start(20);
        });
        modUsefulFunctions::getURLSource(QStringLiteral("http://fetch.test/fetched.html"));
        fetchDone = true;
    });
    ASSERT_TRUE(kidwinWaitFor([&] { return fetchDone && queuedInput::queueEmpty() && !QApplication::activeModalWidget(); }));
    ASSERT_TRUE(queued) << "the keyring showed no prompt";
    EXPECT_TRUE(alertAnswered);
    kidwinSettle();
    EXPECT_EQ(seams->messages, (QStringList{modLanguages::getCaption("MSG_INPUTNOTDONE"),
                                            modLanguages::getCaption("MSG_KEYRINGNOTREAD")}));
    EXPECT_EQ(main->txtSearch->text(), "");
    EXPECT_TRUE(quits.isEmpty());
}
