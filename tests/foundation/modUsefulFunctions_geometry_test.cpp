// Window geometry kept in the real preference database between openings.
#include "support/TempDataHome.h"

#include "localization/modLanguages.h"
#include "foundation/modTessaro.h"
#include "foundation/modUsefulFunctions.h"
#include "foundation/modVaultmere.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using modUsefulFunctions::SizeFormLoad;
using modUsefulFunctions::SizeFormSave;
using modVaultmere::getPrefsData;
using modVaultmere::savePrefsData;

namespace {

// Each test gets a fresh preference store in a temporary data home. The helpers build keys as
// rbProgName + "FRMTEST" + suffix, so they reach the same entries SizeFormSave and SizeFormLoad
// use for the form name "FRMTEST".
class GeometryTest : public TempDataHome {
protected:
    void SetUp() override
    {
        TempDataHome::SetUp();
        // The base SetUp runs first, and only then is the store opened.
        openFreshStore();
    }

    QString key(const QString& suffix) const { return modTessaro::rbProgName + "FRMTEST" + suffix; }
    QString stored(const QString& suffix) const { return getPrefsData(key(suffix), "<none>"); }
    void store(const QString& suffix, const QString& value) { savePrefsData(key(suffix), value); }

    // A window as designed: its own position and size.
    static std::unique_ptr<QWidget> designedWindow()
    {
        auto w = std::make_unique<QWidget>();
        // Every check compares against these numbers. A stored value that SizeFormLoad skipped
        // shows up as its designed value, for example a top of 120.
        w->setGeometry(100, 120, 300, 200);
        return w;
    }
};

} // namespace

TEST_F(GeometryTest, NothingStoredLeavesTheDesignedGeometry)
{
    auto w = designedWindow();
    SizeFormLoad(w.get(), "FRMTEST");
    EXPECT_EQ(w->geometry(), QRect(100, 120, 300, 200));
    EXPECT_EQ(w->windowState(), Qt::WindowNoState);
}

TEST_F(GeometryTest, NormalCloseStoresNumbersAndMaximizedCloseOnlyTheFlags)
{
    auto w = designedWindow();
    w->setGeometry(50, 60, 320, 240);
    SizeFormSave(w.get(), "FRMTEST", false, false);
    EXPECT_EQ(stored("top"), "60");
    EXPECT_EQ(stored("left"), "50");
    EXPECT_EQ(stored("height"), "240");
    EXPECT_EQ(stored("width"), "320");
    EXPECT_EQ(stored("max"), "False");
    EXPECT_EQ(stored("min"), "False");

    // Closed maximized: the numbers of the last normal close stay.
    w->setGeometry(0, 0, 800, 600);
    // With the third argument true, only the max and min flags change. Top 60 and width 320 from
    // the normal close above stay in the store.
    SizeFormSave(w.get(), "FRMTEST", true, false);
    EXPECT_EQ(stored("top"), "60");
    EXPECT_EQ(stored("width"), "320");
    EXPECT_EQ(stored("max"), "True");
    EXPECT_EQ(stored("min"), "False");

    auto again = designedWindow();
    SizeFormLoad(again.get(), "FRMTEST");
    // A stored max of "True" maximizes a newly built window.
    EXPECT_TRUE(again->windowState() & Qt::WindowMaximized);

    // Restored and closed normally: numbers stored again, and they come back.
    again->setWindowState(Qt::WindowNoState);
    again->setGeometry(70, 80, 330, 250);
    SizeFormSave(again.get(), "FRMTEST", false, false);
    auto third = designedWindow();
    SizeFormLoad(third.get(), "FRMTEST");
    EXPECT_EQ(third->windowState(), Qt::WindowNoState);
    EXPECT_EQ(third->geometry(), QRect(70, 80, 330, 250));
}

TEST_F(GeometryTest, StoredStateFlagsAreReadAsSwitches)
{
    struct Case { const char* max; const char* min; Qt::WindowState expected; };
    // The max flag is read first, so "TRUE" with min "True" gives maximized. "True", "TRUE", "1"
    // and "-1" count as on, while "yes" and "no" count as neither flag.
    const Case cases[] = {
        {"True", "False", Qt::WindowMaximized},
        {"1", "False", Qt::WindowMaximized},
        {"-1", "False", Qt::WindowMaximized},
        {"TRUE", "True", Qt::WindowMaximized}, // both: maximized wins
        {"False", "true", Qt::WindowMinimized},
        {"yes", "no", Qt::WindowNoState},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.max) + "/" + c.min);
        store("max", c.max);
        store("min", c.min);
        // A top of 10 is stored so that, when a state applies, top staying at 120 shows that the
        // numbers were not applied.
        store("top", "10");
        auto w = designedWindow();
        SizeFormLoad(w.get(), "FRMTEST");
        EXPECT_EQ(w->windowState(), c.expected);
        if (c.expected != Qt::WindowNoState) // a state stops before the numbers
            EXPECT_EQ(w->geometry().top(), 120);
    }
}

TEST_F(GeometryTest, NonNumericValuesAreSkippedOneByOne)
{
    // Each number is parsed on its own. Top "abc" and an empty height leave 120 and 200, while
    // left 30 and width 400 apply, giving QRect(30, 120, 400, 200).
    store("top", "abc");
    store("left", "30");
    store("width", "400");
    store("height", "");
    auto w = designedWindow();
    SizeFormLoad(w.get(), "FRMTEST");
    EXPECT_EQ(w->geometry(), QRect(30, 120, 400, 200));

    store("top", "45.7");  // a number: its integer part applies
    // This value overflows, so the height stays at 200, while top "45.7" becomes 45.
    store("height", "1e999");
    auto w2 = designedWindow();
    SizeFormLoad(w2.get(), "FRMTEST");
    EXPECT_EQ(w2->geometry().top(), 45);
    EXPECT_EQ(w2->geometry().height(), 200);
}

TEST_F(GeometryTest, APositionOffEveryScreenComesBackOntoTheNearestOne)
{
    ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The stored position lies 5000 pixels below and 9000 right of the primary screen. After
    // loading, the window must overlap that screen and keep its stored 300x200 size.
    store("top", QString::number(screen.bottom() + 5000));
    store("left", QString::number(screen.right() + 9000));
    store("width", "300");
    store("height", "200");
    auto w = designedWindow();
    SizeFormLoad(w.get(), "FRMTEST");
    EXPECT_TRUE(screen.intersects(w->geometry()));
    EXPECT_EQ(w->geometry().size(), QSize(300, 200));

    // Partly on a screen: left where it was put.
    store("top", QString::number(screen.bottom() - 50));
    store("left", QString::number(screen.left() + 10));
    auto w2 = designedWindow();
    SizeFormLoad(w2.get(), "FRMTEST");
    EXPECT_EQ(w2->geometry().topLeft(), QPoint(screen.left() + 10, screen.bottom() - 50));
}

TEST_F(GeometryTest, WindowKeysAreSharedByAllUsers)
{
    // Even with a current user set, the key carries no user prefix, and the designed top of 120 is
    // what gets saved.
    savePrefsData("currUser", "Anna");
    auto w = designedWindow();
    SizeFormSave(w.get(), "FRMTEST", false, false);
    EXPECT_EQ(getPrefsData("WimbloFRMTESTtop", "<none>"), "120");
    EXPECT_EQ(getPrefsData("AnnaWimbloFRMTESTtop", "<none>"), "<none>");
}

TEST_F(GeometryTest, DamagedNumbersGiveAUsableWindowOnTheScreen)
{
    ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
    // availableGeometry is the screen area without the parts the window system reserves. A damaged
    // width or height falls back to the 160x100 minimum, and an oversized one is cut to this area.
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize minimum(160, 100);
    const QString maxInt = "2147483647", minInt = "-2147483648";

    struct Case { const char* name; QString left, top, width, height; QSize size; };
    // One case starts at left -5000 with width 6000, reaching to x 1000. Once the width is cut to
    // the available width, the window at -5000 would be off screen, so it has to be moved.
    const Case cases[] = {
        {"huge size", "0", "0", "2000000000", "2000000000", avail.size()},
        {"negative and zero size", "10", "10", "-50", "0", minimum},
        {"left and top at the end of Int32", maxInt, maxInt, "300", "200", QSize(300, 200)},
        {"left and top at the start of Int32", minInt, minInt, "300", "200", QSize(300, 200)},
        {"left and width at the end of Int32", maxInt, "0", maxInt, "200", QSize(avail.width(), 200)},
        {"numbers past Int32", "99999999999999", "-99999999999999", "300", "200", QSize(300, 200)},
        {"on screen only before the size is cut", "-5000", "0", "6000", "200", QSize(avail.width(), 200)},
        {"ordinary", "30", "40", "320", "240", QSize(320, 240)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store("left", c.left);
        store("top", c.top);
        store("width", c.width);
        store("height", c.height);
        auto w = designedWindow();
        SizeFormLoad(w.get(), "FRMTEST");
        EXPECT_EQ(w->size(), c.size);
        // On failure, the message prints the position the window ended at.
        EXPECT_TRUE(avail.intersects(w->geometry())) << w->geometry().x() << "," << w->geometry().y();

        // What the window stores when it closes is as sound as what it was given.
        SizeFormSave(w.get(), "FRMTEST", false, false);
        // After a load, the stored size matches the size the window was given, so damaged numbers
        // are not written back.
        EXPECT_EQ(stored("width").toInt(), c.size.width());
        EXPECT_EQ(stored("height").toInt(), c.size.height());
    }
    // The last case, "ordinary", is on screen, so its left 30 and top 40 are saved unchanged.
    EXPECT_EQ(stored("left"), "30");
    EXPECT_EQ(stored("top"), "40");

    // A window that needs more room than the general minimum keeps its own.
    store("width", "10");
    store("height", "10");
    auto big = designedWindow();
    // The stored 10x10 is below both minimums. The window keeps its own 400x300 rather than the
    // general 160x100.
    big->setMinimumSize(400, 300);
    SizeFormLoad(big.get(), "FRMTEST");
    EXPECT_EQ(big->size(), QSize(400, 300));
}
