// The connection settings window as the web fetch opens it: translated, and its place kept
// under "FRMPROXY" from one opening to the next.
#include "support/TempDataHome.h"

#include "localization/modLanguages.h"
#include "settings/frmProxy.h"
#include "startup/modTessaro.h"
#include "startup/modVaultmere.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

class ProxyWindowTest : public TempDataHome {
protected:
    void SetUp() override
    {
        TempDataHome::SetUp();
        modDoTessaro::doTessaro();
        modLanguages::setMessages();
        // Cleared so that a test's translations are only the ones it sets.
        modLanguages::aLangData.clear();
        modVaultmere::setDBPaths();
        modVaultmere::createDatabase();
    }
    void TearDown() override
    {
        // The single instance is deleted, so the next test gets a fresh window that reads the
        // store again.
        delete frmProxy::instance();
        modLanguages::aLangData.clear();
        TempDataHome::TearDown();
    }
    static QString stored(const QString& suffix)
    {
        // Keys are the program name, then FRMPROXY, then top, left, width, height, max or min.
        return modVaultmere::getPrefsData(modTessaro::rbProgName + "FRMPROXY" + suffix, "<none>");
    }
};

} // namespace

TEST_F(ProxyWindowTest, OpensTranslatedAtItsStoredPlace)
{
    // The stored place is applied when instance() first makes the window: left 30, top 40,
    // 500x300.
    modLanguages::aLangData = QStringList{"<FRMPROXY_CAPTION>Verbindungseinstellungen</FRMPROXY_CAPTION>"};
    const QString prefix = modTessaro::rbProgName + "FRMPROXY";
    modVaultmere::savePrefsData(prefix + "top", "40");
    modVaultmere::savePrefsData(prefix + "left", "30");
    modVaultmere::savePrefsData(prefix + "width", "500");
    modVaultmere::savePrefsData(prefix + "height", "300");

    frmProxy* w = frmProxy::instance();
    // A second instance() call returns the same window.
    EXPECT_EQ(frmProxy::instance(), w);
    EXPECT_EQ(w->windowTitle(), "Verbindungseinstellungen");
    EXPECT_EQ(w->geometry(), QRect(30, 40, 500, 300));
    EXPECT_FALSE(w->isModal());
}

TEST_F(ProxyWindowTest, ClosingStoresItsPlaceOrOnlyItsMaximizedState)
{
    frmProxy* w = frmProxy::instance();
    w->show();
    w->setGeometry(60, 70, 520, 330);
    // Closing in the normal state stores all four numbers and both flags as "False".
    w->close();
    EXPECT_EQ(stored("top"), "70");
    EXPECT_EQ(stored("left"), "60");
    EXPECT_EQ(stored("width"), "520");
    EXPECT_EQ(stored("height"), "330");
    EXPECT_EQ(stored("max"), "False");
    EXPECT_EQ(stored("min"), "False");

    w->show();
    w->setWindowState(Qt::WindowMaximized);
    // bMax follows the window state as soon as it changes, before any close.
    EXPECT_TRUE(w->bMax);
    w->close();
    EXPECT_EQ(stored("max"), "True");
    EXPECT_EQ(stored("min"), "False");
    EXPECT_EQ(stored("width"), "520"); // the numbers of the last normal close stay

    // The next window opens maximized; restored, it forgets the state again.
    delete w;
    frmProxy* again = frmProxy::instance();
    // The stored max flag alone is applied, and the window is maximized before it is shown.
    EXPECT_TRUE(again->windowState() & Qt::WindowMaximized);
    again->show();
    // Restoring the window clears both flags.
    again->setWindowState(Qt::WindowNoState);
    EXPECT_FALSE(again->bMax);
    EXPECT_FALSE(again->bMin);
}
