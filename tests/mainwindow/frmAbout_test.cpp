// The About window: its texts, the link through the opener seam, translation, and the
// placement kept under "FRMABOUT".
#include "menus_Fixture.h"

#include "mainwindow/frmAbout.h"
#include "foundation/modUsefulFunctions.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>

namespace {

// TearDown closes any open About window and flushes deferred deletes. The next test's instance()
// then builds a fresh window that reads the stored preferences again.
class MenusAbout : public MenusFixture {
protected:
    void TearDown() override
    {
        if (frmAbout* w = frmAbout::existing())
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MenusFixture::TearDown();
    }
    static QString pref(const char* key)
    {
        return modVaultmere::getPrefsData(QStringLiteral("WimbloFRMABOUT") + QLatin1String(key), QStringLiteral("<none>"));
    }
    static void store(const char* key, const char* value)
    {
        modVaultmere::savePrefsData(QStringLiteral("WimbloFRMABOUT") + QLatin1String(key), QLatin1String(value));
    }
    static void closeAbout()
    {
        // Closing is what writes the placement preferences, as GeometryIsKeptAndRestored checks.
        frmAbout::existing()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

} // namespace

// With nothing stored, the window opens at 501×232, centred on the screen's available area to
// within 2 pixels.
TEST_F(MenusAbout, FirstOpening)
{
    frmAbout* w = frmAbout::instance();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Wimblo"));
    EXPECT_EQ(w->txtProgramName->text(), QStringLiteral("Wimblo"));
    EXPECT_EQ(w->txtProgramName->parentWidget(), w->imgBanner);
    EXPECT_EQ(w->txtOwner->text(), QStringLiteral("Harrow Lane Studio"));
    EXPECT_EQ(w->txtWebsite->text(), QStringLiteral("www.wimblo.app"));
    EXPECT_EQ(w->lblVersion->text(), QStringLiteral("Version:"));
    const QString expectedVersion = QString::number(WIMBLO_VERSION_MAJOR) + QLatin1Char('.') + QString::number(WIMBLO_VERSION_MINOR);
    EXPECT_EQ(w->txtVersion->text(), expectedVersion);
    // The version is major.minor only, so it holds exactly one dot.
    EXPECT_EQ(w->txtVersion->text().count(QLatin1Char('.')), 1);
    EXPECT_EQ(w->size(), QSize(501, 232));
    EXPECT_EQ(w->minimumSize(), QSize(501, 232));
    EXPECT_EQ(w->sFormName, QStringLiteral("FRMABOUT"));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_NEAR(w->geometry().center().x(), screen.center().x(), 2);
    EXPECT_NEAR(w->geometry().center().y(), screen.center().y(), 2);
    // Asked again while open: the same window.
    EXPECT_EQ(frmAbout::instance(), w);
}

TEST_F(MenusAbout, PressOnTheLinkOpensTheWebsite)
{
    frmAbout* w = frmAbout::instance();
    // Beyond the end of the text still counts.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(300, 8), QPointF(300, 8), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // sendEvent delivers the press directly. The opened address is recorded in seams().opened, and
    // no real browser is launched.
    QCoreApplication::sendEvent(w->txtWebsite, &press);
    ASSERT_EQ(seams().opened.size(), 1);
    EXPECT_EQ(seams().opened.at(0), QUrl(QStringLiteral("http://www.wimblo.app")));

    // The caption and the icons do nothing.
    QCoreApplication::sendEvent(w->lblWebsite, &press);
    QCoreApplication::sendEvent(w->Canvas3, &press);
    EXPECT_EQ(seams().opened.size(), 1);
}

TEST_F(MenusAbout, TranslationReplacesTitleAndTexts)
{
    // aLangData lines have the form <KEY>text</KEY>. A caption of blanks keeps the program name as
    // the title, while a non-blank one such as "Über" replaces it. Translations are applied when
    // the window is built, hence the close and reopen.
    modLanguages::aLangData = {
        QStringLiteral("<FRMABOUT_CAPTION>   </FRMABOUT_CAPTION>"),
        QStringLiteral("<FRMABOUT_lblWebsite>Webseite:</FRMABOUT_lblWebsite>"),
        QStringLiteral("<FRMABOUT_txtOwner>Someone Else</FRMABOUT_txtOwner>"),
    };
    frmAbout* w = frmAbout::instance();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Wimblo"));
    EXPECT_EQ(w->lblWebsite->text(), QStringLiteral("Webseite:"));
    EXPECT_EQ(w->txtOwner->text(), QStringLiteral("Someone Else"));
    closeAbout();

    modLanguages::aLangData = {QStringLiteral("<FRMABOUT_CAPTION>Über</FRMABOUT_CAPTION>")};
    EXPECT_EQ(frmAbout::instance()->windowTitle(), QStringLiteral("Über"));
}

// Closing stores max and min as "True" or "False", plus left, top, width and height as numbers.
// The next instance() restores the same rectangle.
TEST_F(MenusAbout, GeometryIsKeptAndRestored)
{
    frmAbout* w = frmAbout::instance();
    w->setGeometry(140, 120, 640, 300);
    closeAbout();
    EXPECT_EQ(pref("max"), QStringLiteral("False"));
    EXPECT_EQ(pref("min"), QStringLiteral("False"));
    EXPECT_EQ(pref("left"), QStringLiteral("140"));
    EXPECT_EQ(pref("top"), QStringLiteral("120"));
    EXPECT_EQ(pref("width"), QStringLiteral("640"));
    EXPECT_EQ(pref("height"), QStringLiteral("300"));

    frmAbout* again = frmAbout::instance();
    EXPECT_EQ(again->geometry(), QRect(140, 120, 640, 300));
}

// "abc" does not parse as a number, so only top falls back to the centred default. On a 1080-high
// area at y 0, that is 0 + (1080 - 232) / 2 = 424. The other stored values are still applied.
TEST_F(MenusAbout, NonNumericStoredValueIsSkipped)
{
    store("top", "abc");
    store("left", "33");
    store("width", "600");
    store("height", "250");
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    frmAbout* w = frmAbout::instance();
    EXPECT_EQ(w->geometry().left(), 33);
    EXPECT_EQ(w->width(), 600);
    EXPECT_EQ(w->height(), 250);
    EXPECT_EQ(w->geometry().top(), screen.y() + (screen.height() - 232) / 2);
}

// A stored max of "True" maximizes the window, even with a stored position. With max "False" and
// min "True", it opens minimized.
TEST_F(MenusAbout, StoredMaximizedOrMinimizedState)
{
    store("max", "True");
    store("left", "5");
    EXPECT_TRUE(frmAbout::instance()->isMaximized());
    closeAbout();

    store("max", "False");
    store("min", "True");
    EXPECT_TRUE(frmAbout::instance()->isMinimized());
}

// Event_Minimize and Event_Maximize each set their flag. With either flag set, closing stores only
// the flags and leaves the old position ("11") alone. Event_Restore clears both flags, so the next
// close stores the geometry again.
TEST_F(MenusAbout, StateFlagsDecideWhatClosingStores)
{
    store("left", "11");
    frmAbout* w = frmAbout::instance();
    w->Event_Minimize();
    w->Event_Maximize();
    EXPECT_TRUE(w->bMax);
    EXPECT_TRUE(w->bMin);
    closeAbout();
    EXPECT_EQ(pref("max"), QStringLiteral("True"));
    EXPECT_EQ(pref("min"), QStringLiteral("True"));
    EXPECT_EQ(pref("left"), QStringLiteral("11"));  // no position stored while a flag is set

    w = frmAbout::instance();
    EXPECT_TRUE(w->isMaximized());
    w->Event_Restore();
    w->setGeometry(50, 60, 700, 400);
    closeAbout();
    EXPECT_EQ(pref("max"), QStringLiteral("False"));
    EXPECT_EQ(pref("min"), QStringLiteral("False"));
    EXPECT_EQ(pref("left"), QStringLiteral("50"));
}

// Changing the window state directly also keeps bMax and bMin in step. Going back to WindowNoState
// clears both.
TEST_F(MenusAbout, WindowStateChangesKeepTheFlags)
{
    frmAbout* w = frmAbout::instance();
    w->setWindowState(Qt::WindowMaximized);
    EXPECT_TRUE(w->bMax);
    EXPECT_FALSE(w->bMin);
    w->setWindowState(Qt::WindowNoState);
    EXPECT_FALSE(w->bMax);
    EXPECT_FALSE(w->bMin);
    w->setWindowState(Qt::WindowMinimized);
    EXPECT_TRUE(w->bMin);
}
