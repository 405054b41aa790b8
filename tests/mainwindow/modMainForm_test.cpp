// The main window's set-up from the identity: title, website buttons, banner off, status line,
// File menu.
#include "menus_Fixture.h"

#include "mainwindow/MenuBar1.h"
#include "mainwindow/Toolbar1.h"

#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QTimer>

namespace {

// A main window with the controls the set-up works on, in their designed places.
struct BareMain {
    // Declared first because members are built in declaration order and timBanner takes &window as
    // its parent; the window then owns every control and deletes them all when BareMain goes.
    QMainWindow window;
    // Made without a parent; the constructor gives bar, tbMain and area to the window, which takes
    // them over.
    MenuBar1* bar = new MenuBar1;
    Toolbar1* tbMain = new Toolbar1;
    QWidget* area = new QWidget;
    QWidget* Frame1 = new QWidget(area);
    QLabel* imgBanner = new QLabel(area);
    QTimer* timBanner = new QTimer(&window);
    QLabel* txtStatus = new QLabel(area);

    BareMain()
    {
        window.setMenuBar(bar);
        window.addToolBar(tbMain);
        window.setCentralWidget(area);
        // The area's fixed 800 by 500 size sets the numbers the tests check: the status line
        // starts at 482 and is 18 high, so it ends at the bottom edge, and after set-up it is
        // expected at x 22 with width 800 - 22 - 4 = 774.
        area->setFixedSize(800, 500);
        Frame1->setGeometry(20, 0, 760, 480);
        imgBanner->setGeometry(661, 14, 25, 25);
        // Starts hidden, as designed; the tests check that set-up leaves it hidden when no banner
        // can be shown.
        imgBanner->hide();
        txtStatus->setGeometry(0, 482, 800, 18);
        // Only the interval is set and the timer is never started here, so isActive() after set-up
        // shows whether set-up itself started it.
        timBanner->setInterval(1000);
    }
    // Hands out raw pointers to controls that BareMain owns, so the Controls value is only good
    // while this BareMain lives; the menu bar and the area are not passed.
    modMainForm::Controls controls()
    {
        modMainForm::Controls c;
        c.window = &window;
        c.tbMain = tbMain;
        c.Frame1 = Frame1;
        c.imgBanner = imgBanner;
        c.timBanner = timBanner;
        c.txtStatus = txtStatus;
        return c;
    }
    // Object names in toolbar order, used to count the buttons and to find the extra website
    // buttons, which come last.
    QStringList toolbarNames() const
    {
        QStringList names;
        for (QAction* a : tbMain->actions())
            names << a->objectName();
        return names;
    }
};

class MenusSetup : public MenusFixture {};

} // namespace

TEST_F(MenusSetup, ThisIdentity)
{
    BareMain m;
    // Frame1 already sits at (20, 0); set-up is expected to record exactly this spot in
    // modBanner::iOrigLeft and iOrigTop.
    m.Frame1->move(20, 0);
    modMainForm::initMainForm(m.controls());

    EXPECT_EQ(m.window.windowTitle(), QStringLiteral("Wimblo - Child Web Browser"));
    EXPECT_EQ(m.tbMain->tbWebsite->text(), QStringLiteral("www.wimblo.app"));
    // Eleven fixed actions when no extra websites are configured; extra website buttons are
    // appended after index 10.
    EXPECT_EQ(m.toolbarNames().size(), 11);
    EXPECT_TRUE(modTessaro::rbAWebCaptions.isEmpty());
    EXPECT_FALSE(m.imgBanner->isVisibleTo(m.area));
    EXPECT_FALSE(m.timBanner->isActive());
    EXPECT_EQ(m.txtStatus->x(), 22);
    EXPECT_EQ(m.txtStatus->width(), 800 - 22 - 4);
    EXPECT_EQ(modBanner::iOrigLeft, 20);
    EXPECT_EQ(modBanner::iOrigTop, 0);
    // The File menu stays: here it is the only way to Preferences and Quit.
    EXPECT_TRUE(m.bar->item(QStringLiteral("FileMenu"))->isVisible());
}

// From the rows: customer 8286 always keeps the program title; other customers take the local
// caption unless it is empty or only spaces, and a caption with text keeps its spaces as given; an
// empty program title gives "Wimblo" whatever else is set.
TEST_F(MenusSetup, TitleRules)
{
    const struct {
        const char* programTitle;
        int custID;
        const char* captionLocal;
        const char* expected;
    } rows[] = {
        {"Wimblo - Child Web Browser", 8286, "Kinderbrowser", "Wimblo - Child Web Browser"},
        {"Wimblo - Child Web Browser", 6, "Kinderbrowser", "Kinderbrowser"},
        {"Wimblo - Child Web Browser", 6, " Kinder ", " Kinder "},
        {"Wimblo - Child Web Browser", 6, "   ", "Wimblo - Child Web Browser"},
        {"Wimblo - Child Web Browser", 6, "", "Wimblo - Child Web Browser"},
        {"", 6, "Kinderbrowser", "Wimblo"},
        {"", 8286, "", "Wimblo"},
    };
    for (const auto& row : rows) {
        BareMain m;
        // The identity values are globals, so each row sets all three before building its own
        // window.
        modTessaro::rbProgramTitle = QString::fromUtf8(row.programTitle);
        modTessaro::rbCustID = row.custID;
        modLanguages::rbCaptionLocal = QString::fromUtf8(row.captionLocal);
        modMainForm::initMainForm(m.controls());
        EXPECT_EQ(m.window.windowTitle(), QString::fromUtf8(row.expected))
            << row.programTitle << "/" << row.custID << "/" << row.captionLocal;
    }
}

TEST_F(MenusSetup, NoWebsiteCaptionRemovesTheButtonButExtrasKeepItsIcon)
{
    BareMain m;
    // Taken before set-up; cacheKey equality later shows that the extra button reuses this very
    // icon even though tbWebsite itself is removed.
    const qint64 iconKey = m.tbMain->tbWebsite->icon().cacheKey();
    modTessaro::rbWebsiteCaption.clear();
    modTessaro::rbSecondaryWebsites = QStringLiteral("A");
    modTessaro::rbSecondaryURLs = QStringLiteral("http://a.example/");
    modMainForm::initMainForm(m.controls());
    const QStringList names = m.toolbarNames();
    EXPECT_FALSE(names.contains(QStringLiteral("tbWebsite")));
    ASSERT_EQ(names.last(), QStringLiteral("tbWebsite0"));
    EXPECT_EQ(m.tbMain->actions().last()->icon().cacheKey(), iconKey);
}

// Rows show the caption list is trimmed and split on commas: "A,B" gains a trailing comma in the
// stored text, " A ,B," is stored unchanged, "," yields one empty caption, and an empty caption or
// URL list adds no buttons and appends nothing.
TEST_F(MenusSetup, ExtraWebsiteButtons)
{
    const struct {
        const char* captions;
        const char* urls;
        QStringList expectCaptions;
        const char* storedCaptions;  // the identity text afterwards
    } rows[] = {
        {"A,B", "http://a.example/,http://b.example/", {"A", "B"}, "A,B,"},
        {" A ,B,", "http://a.example/,http://b.example/,", {"A", "B"}, " A ,B,"},
        {",", "http://a.example/", {""}, ","},
        {"", "http://a.example/", {}, ""},
        {"A", "", {}, "A"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.captions);
        BareMain m;
        modTessaro::rbSecondaryWebsites = QString::fromUtf8(row.captions);
        modTessaro::rbSecondaryURLs = QString::fromUtf8(row.urls);
        // Cleared per row so that entries left over from an earlier row cannot make the emptiness
        // checks at the end pass or fail.
        modTessaro::rbAWebCaptions.clear();
        modTessaro::rbAWebUrls.clear();
        modMainForm::initMainForm(m.controls());

        const QList<QAction*> items = m.tbMain->actions();
        // The eleven fixed actions come first, then one button per caption, named tbWebsite0,
        // tbWebsite1 and so on, all sharing tbWebsite's icon.
        ASSERT_EQ(items.size(), 11 + row.expectCaptions.size());
        for (qsizetype k = 0; k < row.expectCaptions.size(); ++k) {
            QAction* b = items.at(11 + k);
            EXPECT_EQ(b->objectName(), QStringLiteral("tbWebsite") + QString::number(k));
            EXPECT_EQ(b->text(), row.expectCaptions.at(k));
            EXPECT_EQ(b->icon().cacheKey(), m.tbMain->tbWebsite->icon().cacheKey());
        }
        EXPECT_EQ(modTessaro::rbSecondaryWebsites, QString::fromUtf8(row.storedCaptions));
        if (row.expectCaptions.isEmpty()) {
            EXPECT_TRUE(modTessaro::rbAWebCaptions.isEmpty());
            EXPECT_TRUE(modTessaro::rbAWebUrls.isEmpty());
        }
    }
}

TEST_F(MenusSetup, ExtraButtonClickOpensItsAddress)
{
    BareMain m;
    modTessaro::rbSecondaryWebsites = QStringLiteral("A,B");
    modTessaro::rbSecondaryURLs = QStringLiteral("http://a.example/,http://b.example/");
    modMainForm::initMainForm(m.controls());
    // The last action is the button for "B", so it must open the second URL; the fixture's seams
    // record the opened address.
    m.tbMain->actions().last()->trigger();
    ASSERT_EQ(seams().opened.size(), 1);
    EXPECT_EQ(seams().opened.at(0), QUrl(QStringLiteral("http://b.example/")));
}

// The banner is switched on but given nothing to show: the image stays hidden, Frame1 keeps its
// designed geometry and the rotation timer stays off.
TEST_F(MenusSetup, BannerOnButNoAddressStaysHidden)
{
    BareMain m;
    modTessaro::rbBanner = true;
    modMainForm::initMainForm(m.controls());
    EXPECT_FALSE(m.imgBanner->isVisibleTo(m.area));
    EXPECT_EQ(m.Frame1->geometry(), QRect(20, 0, 760, 480));
    EXPECT_FALSE(m.timBanner->isActive());
}
