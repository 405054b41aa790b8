// The site-list editor: what it shows, what it stores and when, the True/False panel, removal
// and restoring the built-in sites.
#include "sites/sites_Fixture.h"

#include "kidmode/SiteList.h"
#include "mainwindow/frmMain.h"
#include "sites/frmSites.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

namespace {

const QString kOdd = QStringLiteral("Odd|http://odd.test/|True|False|True|False|True|Local,Unknown|True*^*");
const QString kPlain = QStringLiteral("Plain|http://plain.test/|False|False|False|False|False|Local,Disney|False*^*");

} // namespace

class SitesEditor : public SitesTest {
protected:
    frmSites* open()
    {
        frmSites* w = frmSites::instance();
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        return w;
    }
    static QStringList row(frmSites* w, int r)
    {
        QStringList cells;
        for (int c = 0; c < frmSites::kColumns; ++c)
            cells << w->lstWebsites->topLevelItem(r)->text(c);
        return cells;
    }
    static QStringList names(frmSites* w)
    {
        QStringList out;
        for (int r = 0; r < w->lstWebsites->topLevelItemCount(); ++r)
            out << w->lstWebsites->topLevelItem(r)->text(0);
        return out;
    }
    // Types text into the cell's in-place editor and finishes the edit with Return.
    static void editCell(frmSites* w, int r, int c, const QString& text)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);   // earlier editors
        w->lstWebsites_CellClick(r, c);
        QLineEdit* editor = nullptr;
        for (QLineEdit* e : w->lstWebsites->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible())
                editor = e;
        ASSERT_TRUE(editor);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
};

TEST_F(SitesEditor, OpensOnTheStoredListWithItsUserInTheTitle)
{
    // An entry whose picture cannot be loaded is still a site; a damaged one is not.
    setPref(QStringLiteral("DefaultSiteList"), kOdd + QStringLiteral("Broken|http://b.test/|True*^*") + kPlain);
    modKidBrowser::LoadPages();
    ASSERT_FALSE(modKidBrowser::aClsWebsites[0]);
    frmSites* w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Manage Websites | User: Default"));
    ASSERT_EQ(w->lstWebsites->topLevelItemCount(), 2);
    EXPECT_EQ(row(w, 0), QStringList({"Odd", "http://odd.test/", "True", "False", "True", "False", "True",
                                      "Local,Unknown", "True"}));
    EXPECT_EQ(row(w, 1).at(7), QStringLiteral("Local,Disney"));
    EXPECT_TRUE(w->lstWebsites->isColumnHidden(frmSites::kPictureColumn));
    EXPECT_EQ(w->lstWebsites->headerItem()->text(2), QStringLiteral("Same Directory"));
}

TEST_F(SitesEditor, SaveWebsitesWritesEveryRowAsTenFields)
{
    // Switch cells count as on when they read as the current "True" caption, in any case.
    struct Case {
        const char* trueCaption;
        QStringList cells;
        const char* stored;
    } cases[] = {
        {"True", {"N", "http://n.test/", "True", "True", "True", "True", "True", "Local,Disney", "False"},
         "N|http://n.test/|True|True|True|True|True|Local,Disney|False|*^*"},
        {"Ja", {"N", "u", "ja", "JA", "Ja", "True", "", "saved,/a b", "Nein"},
         "N|u|True|True|True|False|False|saved,/a b|False|*^*"},
        {"True", {"", "", "true", "TRUE", "no", "1", "-1", "", "True"}, "||True|True|False|False|False||True|*^*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        modLanguages::aLangData = {QStringLiteral("<MSG_TRUE>%1</MSG_TRUE>").arg(QLatin1String(c.trueCaption))};
        setPref(QStringLiteral("DefaultSiteList"), QStringLiteral("None"));
        frmSites* w = open();
        auto* item = new QTreeWidgetItem(c.cells);
        w->lstWebsites->addTopLevelItem(item);
        w->SaveWebsites();
        EXPECT_EQ(siteList(), QString::fromUtf8(c.stored));
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // No rows: "None".
    setPref(QStringLiteral("DefaultSiteList"), QStringLiteral("None"));
    frmSites* w = open();
    w->SaveWebsites();
    EXPECT_EQ(siteList(), QStringLiteral("None"));
}

TEST_F(SitesEditor, EditsAndAddedSitesSurviveCloseAndReopen)
{
    setPref(QStringLiteral("DefaultSiteList"), kOdd + kPlain);
    modKidBrowser::LoadPages();
    frmSites* w = open();

    editCell(w, 0, 0, QStringLiteral("Renamed|*^*"));   // delimiters never reach the store
    EXPECT_EQ(siteList(), QStringLiteral("Renamed|http://odd.test/|True|False|True|False|True|Local,Unknown|True|*^*"
                                         "Plain|http://plain.test/|False|False|False|False|False|Local,Disney|False|*^*"));
    // Kid Mode's list is untouched until Apply.
    EXPECT_FALSE(modKidBrowser::aClsWebsites[0]);

    // Meanwhile the Add Website window appends a site; the next edit keeps it.
    ASSERT_TRUE(frmMain::AddWebsite(QStringLiteral("New"), QStringLiteral("http://new.test/"),
                                    QStringLiteral("/x/n.png"), true, true, true, true, true, false));
    editCell(w, 1, 1, QStringLiteral("http://plain2.test/"));
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    w = open();
    EXPECT_EQ(names(w), QStringList({"Renamed", "Plain", "New"}));
    EXPECT_EQ(row(w, 1).at(1), QStringLiteral("http://plain2.test/"));
    EXPECT_EQ(row(w, 0).at(7), QStringLiteral("Local,Unknown"));
}

TEST_F(SitesEditor, RuleSwitchesOnlyReachTheStoreWithTheNextSave)
{
    setPref(QStringLiteral("DefaultSiteList"), kPlain);
    frmSites* w = open();
    w->lstWebsites_CellClick(0, 4);
    ASSERT_TRUE(w->Canvas1->isVisible());
    EXPECT_TRUE(w->rbTrue[1]->isChecked());   // the cell reads False
    w->rbTrue[0]->click();
    EXPECT_FALSE(w->Canvas1->isVisible());
    EXPECT_EQ(row(w, 0).at(4), QStringLiteral("True"));
    EXPECT_EQ(siteList(), kPlain);   // nothing stored yet

    // The picture column opens nothing.
    w->lstWebsites_CellClick(0, frmSites::kPictureColumn);
    EXPECT_FALSE(w->Canvas1->isVisible());

    w->cmdOK_Action();
    EXPECT_TRUE(siteList().startsWith(QStringLiteral("Plain|http://plain.test/|False|False|True|")));
    ASSERT_EQ(modKidBrowser::aClsWebsites.size(), 1u);
    ASSERT_TRUE(modKidBrowser::aClsWebsites[0]);
    EXPECT_TRUE(modKidBrowser::aClsWebsites[0]->AllowParallel);
}

TEST_F(SitesEditor, PanelOpensOverTheClickedCellOfAScrolledList)
{
    setPref(QStringLiteral("DefaultSiteList"), QStringLiteral("None"));
    frmSites* w = open();
    w->resize(750, 200);
    for (int i = 0; i < 3; ++i)
        w->cmdDefaults_Action();
    ASSERT_EQ(w->lstWebsites->topLevelItemCount(), 39);
    QCoreApplication::processEvents();
    w->lstWebsites->scrollToItem(w->lstWebsites->topLevelItem(30));
    QCoreApplication::processEvents();
    ASSERT_GT(w->lstWebsites->verticalScrollBar()->value(), 0);

    const QModelIndex cell = w->lstWebsites->model()->index(30, 5);
    const QRect rect = w->lstWebsites->visualRect(cell);
    QTest::mouseClick(w->lstWebsites->viewport(), Qt::LeftButton, {}, rect.center());
    ASSERT_TRUE(w->Canvas1->isVisible());
    EXPECT_EQ(w->iRow, 30);
    EXPECT_EQ(w->iCol, 5);
    EXPECT_EQ(w->Canvas1->pos(), w->lstWebsites->viewport()->mapTo(w, rect.topLeft()));
    EXPECT_EQ(w->Canvas1->width(), w->lstWebsites->columnWidth(5));
    EXPECT_EQ(w->Canvas1->height(), 40);

    // The choice lands in the clicked row, not in the row with that number from the top.
    w->rbTrue[1]->click();
    EXPECT_EQ(row(w, 30).at(5), QStringLiteral("False"));
    EXPECT_EQ(row(w, 4).at(5), QStringLiteral("True"));

    // A press in the list hides the panel; a click on a name cell leaves it hidden.
    QTest::mouseClick(w->lstWebsites->viewport(), Qt::LeftButton, {}, rect.center());
    ASSERT_TRUE(w->Canvas1->isVisible());
    const QRect name = w->lstWebsites->visualRect(w->lstWebsites->model()->index(31, 0));
    QTest::mouseClick(w->lstWebsites->viewport(), Qt::LeftButton, {}, name.center());
    EXPECT_FALSE(w->Canvas1->isVisible());
}

TEST_F(SitesEditor, RemovalsHideThePanelAndAChoiceNeverWritesIntoAGoneRow)
{
    setPref(QStringLiteral("DefaultSiteList"), QStringLiteral("None"));
    frmSites* w = open();
    w->cmdDefaults_Action();
    ASSERT_EQ(w->lstWebsites->topLevelItemCount(), 13);

    // Two neighbouring rows selected: both go, the panel with them.
    w->lstWebsites_CellClick(12, 2);
    ASSERT_TRUE(w->Canvas1->isVisible());
    w->lstWebsites->topLevelItem(11)->setSelected(true);
    w->lstWebsites->topLevelItem(12)->setSelected(true);
    w->cmdRemove_Action();
    EXPECT_FALSE(w->Canvas1->isVisible());
    EXPECT_EQ(w->lstWebsites->topLevelItemCount(), 11);
    w->rbTrue_Action(1);   // the cell it was opened on is gone
    EXPECT_EQ(w->lstWebsites->topLevelItemCount(), 11);

    // Remove All asks; Cancel keeps every row, OK removes them all. Nothing is stored.
    seams->nextAnswer = platform::MsgResult::Cancel;
    w->cmdRemove1_Action();
    EXPECT_EQ(w->lstWebsites->topLevelItemCount(), 11);
    ASSERT_EQ(seams->messages, QStringList({"Delete all websites?"}));
    w->lstWebsites_CellClick(0, 3);
    seams->nextAnswer = platform::MsgResult::Ok;
    w->cmdRemove1_Action();
    EXPECT_EQ(w->lstWebsites->topLevelItemCount(), 0);
    EXPECT_FALSE(w->Canvas1->isVisible());
    w->rbTrue_Action(0);
    EXPECT_EQ(siteList(), QStringLiteral("None"));
}

TEST_F(SitesEditor, RestoreDefaultsAppendsTranslatedRowsAndCloseDropsThem)
{
    modLanguages::aLangData = {QStringLiteral("<MSG_TRUE>Ja</MSG_TRUE>"), QStringLiteral("<MSG_FALSE>Nein</MSG_FALSE>")};
    frmSites* w = open();   // nothing stored: the 13 built-in sites
    ASSERT_EQ(w->lstWebsites->topLevelItemCount(), 13);
    w->cmdDefaults_Action();
    ASSERT_EQ(w->lstWebsites->topLevelItemCount(), 26);
    EXPECT_EQ(row(w, 13), row(w, 0));
    EXPECT_EQ(row(w, 25).mid(2), QStringList({"Ja", "Ja", "Ja", "Ja", "Ja", "Local,ZuiTube", "Nein"}));
    w->lstWebsites_CellClick(20, 3);
    EXPECT_TRUE(w->rbTrue[0]->isChecked());

    w->cmdCancel_Action();
    EXPECT_EQ(siteList(), QStringLiteral("<none>"));

    w = open();
    w->cmdDefaults_Action();
    w->cmdOK_Action();
    const QStringList entries = siteList().split(QStringLiteral("*^*"), Qt::SkipEmptyParts);
    ASSERT_EQ(entries.size(), 26);
    EXPECT_EQ(entries.at(25), QStringLiteral("ZuiTube|http://www.zuitube.com|True|True|True|True|True|Local,ZuiTube|False|"));
}

TEST_F(SitesEditor, DroppedRowsMoveWholeAndApplyStoresTheNewOrder)
{
    // The offscreen platform runs no drag, so the drop's move is driven directly.
    setPref(QStringLiteral("DefaultSiteList"), kOdd + kPlain
                + QStringLiteral("Third|http://third.test/|True|True|True|True|True|Local,Disney|True*^*"));
    frmSites* w = open();
    const QStringList odd = row(w, 0);
    w->lstWebsites->topLevelItem(0)->setSelected(true);
    w->moveSelectedRows(3);
    EXPECT_EQ(names(w), QStringList({"Plain", "Third", "Odd"}));
    EXPECT_EQ(row(w, 2), odd);
    EXPECT_TRUE(siteList().startsWith(QStringLiteral("Odd|")));   // moving stores nothing

    // Two rows apart keep their order and land together.
    w->lstWebsites->clearSelection();
    w->lstWebsites->topLevelItem(0)->setSelected(true);
    w->lstWebsites->topLevelItem(2)->setSelected(true);
    w->moveSelectedRows(2);
    EXPECT_EQ(names(w), QStringList({"Third", "Plain", "Odd"}));
    EXPECT_EQ(w->lstWebsites->topLevelItemCount(), 3);

    w->cmdOK_Action();
    EXPECT_TRUE(siteList().startsWith(QStringLiteral("Third|")));
    EXPECT_TRUE(siteList().endsWith(QStringLiteral("Odd|http://odd.test/|True|False|True|False|True|Local,Unknown|True|*^*")));
}

namespace {

// One entry in the editor's form; each site has a picture file of its own.
QString entry(const char* name, const char* url, const char* picture, bool sameDir = true)
{
    return QStringLiteral("%1|%2|%3|True|True|True|True|saved,/pictures/%4.png|True|*^*")
        .arg(QLatin1String(name), QLatin1String(url), sameDir ? QStringLiteral("True") : QStringLiteral("False"),
             QLatin1String(picture));
}

const QString kA = entry("A", "http://a.test/", "a");
const QString kB = entry("B", "http://b.test/", "b");
const QString kC = entry("C", "http://c.test/", "c");
const QString kD = entry("D", "http://d.test/", "d");

} // namespace

// The list is A, B, C when the editor opens; another copy of the program then stores its own
// change; the editor makes its own and Apply stores. Nothing either side did may be lost, and
// a site removed on either side must not be allowed again.
TEST_F(SitesEditor, ApplyMergesItsChangesIntoTheListStoredMeanwhile)
{
    using Here = std::function<void(frmSites*)>;
    const Here nothing = [](frmSites*) {};
    auto cell = [](int r, int c, const char* text) {
        return [=](frmSites* w) { w->lstWebsites->topLevelItem(r)->setText(c, QString::fromUtf8(text)); };
    };
    struct Case {
        const char* what;
        QString elsewhere;   // stored by the other copy after the editor opened
        Here here;           // done in the editor before Apply
        QString expected;
    };
    const Case cases[] = {
        {"B removed and D added elsewhere", kA + kC + kD, nothing, kA + kC + kD},
        {"removed and added elsewhere, a switch changed here", kA + kC + kD, cell(0, 2, "False"),
         entry("A", "http://a.test/", "a", false) + kC + kD},
        {"address changed elsewhere", kA + entry("B", "http://b2.test/", "b") + kC, nothing,
         kA + entry("B", "http://b2.test/", "b") + kC},
        {"name edited in place elsewhere, address here", entry("Apple", "http://a.test/", "a") + kB + kC,
         cell(0, 1, "http://a2.test/"), entry("Apple", "http://a2.test/", "a") + kB + kC},
        {"edited elsewhere and another site here", kA + entry("Bee", "http://b.test/", "b") + kC,
         cell(2, 0, "Sea"), kA + entry("Bee", "http://b.test/", "b") + entry("Sea", "http://c.test/", "c")},
        {"both changed the same field: the editor's change wins",
         kA + entry("B", "http://elsewhere.test/", "b", false) + kC, cell(1, 1, "http://here.test/"),
         kA + entry("B", "http://here.test/", "b", false) + kC},
        {"emptied to None elsewhere, edited here", QStringLiteral("None"), cell(1, 0, "Bee"), QStringLiteral("None")},
        {"emptied to None elsewhere, built-in sites restored here", QStringLiteral("None"),
         [](frmSites* w) { w->cmdDefaults_Action(); }, QString()},
        {"emptied here, D added elsewhere", kA + kB + kC + kD, [](frmSites* w) { w->lstWebsites->clear(); }, kD},
        {"B removed here, D added elsewhere", kA + kB + kC + kD,
         [](frmSites* w) { delete w->lstWebsites->topLevelItem(1); }, kA + kC + kD},
        {"reordered here, B removed and D added elsewhere", kA + kC + kD,
         [](frmSites* w) {
             w->lstWebsites->topLevelItem(2)->setSelected(true);
             w->moveSelectedRows(0);
         },
         kC + kA + kD},
        {"reordered elsewhere, a name changed here", kC + kA + kB, cell(1, 0, "Bee"),
         kC + kA + entry("Bee", "http://b.test/", "b")},
    };
    const QString defaults = modDefaults::defaultWebsites();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setPref(QStringLiteral("DefaultSiteList"), kA + kB + kC);
        frmSites* w = open();
        setPref(QStringLiteral("DefaultSiteList"), c.elsewhere);
        c.here(w);
        w->cmdOK_Action();
        if (c.expected.isNull()) {
            // The built-in sites, in the editor's form.
            const QStringList stored = siteList().split(QStringLiteral("*^*"), Qt::SkipEmptyParts);
            EXPECT_EQ(stored.size(), 13);
            EXPECT_TRUE(stored.value(0).startsWith(defaults.section(u'|', 0, 1)));
        } else {
            EXPECT_EQ(siteList(), c.expected);
        }
        // The rows now show what was stored, and a second Apply changes nothing.
        const QString stored = siteList();
        int sites = 0;
        for (const auto& e : siteList::parse(stored))
            sites += e ? 1 : 0;
        EXPECT_EQ(w->lstWebsites->topLevelItemCount(), sites);
        w->cmdOK_Action();
        EXPECT_EQ(siteList(), stored);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Sites that share a picture field (the built-in sites restored twice, hand-made lists) are told
// apart by what else they hold: each change of either side lands on the site it was made on.
TEST_F(SitesEditor, ApplyTellsApartSitesThatShareAPicture)
{
    auto site = [](const char* name, const char* url, const char* picture, bool subDomains = true) {
        return QStringLiteral("%1|%2|True|True|True|True|%3|Local,%4|True|*^*")
            .arg(QLatin1String(name), QLatin1String(url), subDomains ? QStringLiteral("True") : QStringLiteral("False"),
                 QLatin1String(picture));
    };
    const QString x = site("Disney", "http://disney.test/", "Disney");
    const QString y = site("Disney Junior", "http://junior.test/", "Disney");
    const QString z = site("Crayola", "http://crayola.test/", "Crayola");
    const QString yMoved = site("Disney Junior", "http://junior-new.test/", "Disney");
    const QString juniorTv = site("Junior TV", "http://junior.test/", "Disney");
    const QString disneyChannel = site("Disney Channel", "http://disney.test/", "Disney");

    using Here = std::function<void(frmSites*)>;
    auto cell = [](int r, int c, const char* text) {
        return [=](frmSites* w) { w->lstWebsites->topLevelItem(r)->setText(c, QString::fromUtf8(text)); };
    };
    auto removeRow = [](int r) { return [=](frmSites* w) { delete w->lstWebsites->topLevelItem(r); }; };
    struct Case {
        const char* what;
        QString base;        // stored when the editor opens
        QString elsewhere;   // stored by the other copy after the editor opened
        Here here;           // done in the editor before Apply
        QString expected;
    };
    const Case cases[] = {
        {"removed here, the other removed elsewhere and the address of the one left changed", x + y + z,
         yMoved + z, removeRow(0), yMoved + z},
        {"sub-domains off here on the site whose address changed elsewhere", x + y + z, yMoved + z, cell(1, 6, "False"),
         site("Disney Junior", "http://junior-new.test/", "Disney", false) + z},
        {"address changed here on the site removed elsewhere", x + y + z, yMoved + z,
         cell(0, 1, "http://disney-kids.test/"), yMoved + z},
        {"both renamed elsewhere and their order swapped, one removed here", x + y + z, juniorTv + disneyChannel + z,
         removeRow(0), juniorTv + z},
        {"both renamed and swapped elsewhere, sub-domains off here", x + y + z, juniorTv + disneyChannel + z,
         cell(1, 6, "False"), site("Junior TV", "http://junior.test/", "Disney", false) + disneyChannel + z},
        {"removed here; elsewhere the other took the removed one's address: the stored site stays", x + y + z,
         site("Disney Junior", "http://disney.test/", "Disney") + z, removeRow(0),
         site("Disney Junior", "http://disney.test/", "Disney") + z},
        {"two equal sites: the first removed on both sides, the second's address changed elsewhere", x + x + z,
         site("Disney", "http://disney-new.test/", "Disney") + z, removeRow(0),
         site("Disney", "http://disney-new.test/", "Disney") + z},
        {"two equal sites, one removed on either side: which one cannot be told, so one stays", x + x + z, x + z,
         removeRow(0), x + z},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setPref(QStringLiteral("DefaultSiteList"), c.base);
        frmSites* w = open();
        setPref(QStringLiteral("DefaultSiteList"), c.elsewhere);
        c.here(w);
        w->cmdOK_Action();
        EXPECT_EQ(siteList(), c.expected);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(SitesEditor, ChangesStoredElsewhereShowWhenTheEditorIsUsedAgainWithItsOwnEdits)
{
    setPref(QStringLiteral("DefaultSiteList"), kA + kB + kC);
    frmSites* w = open();
    w->lstWebsites->topLevelItem(0)->setText(0, QStringLiteral("Apple"));   // not stored yet
    setPref(QStringLiteral("DefaultSiteList"), kA + kC + kD);

    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(w, &activate);
    EXPECT_EQ(names(w), QStringList({"Apple", "C", "D"}));
    EXPECT_EQ(siteList(), kA + kC + kD);   // nothing stored by the refresh

    // The edit is still the editor's own: Apply stores it, and only it.
    setPref(QStringLiteral("DefaultSiteList"), kA + kC + kD + kB);
    w->cmdOK_Action();
    EXPECT_EQ(siteList(), entry("Apple", "http://a.test/", "a") + kC + kD + kB);
    EXPECT_EQ(names(w), QStringList({"Apple", "C", "D", "B"}));
}

// The in-place edit of a site another copy removed meanwhile: the edit stores at once, the
// removal holds, and the edited row goes from the editor.
TEST_F(SitesEditor, AnInPlaceEditOfASiteRemovedElsewhereKeepsItRemoved)
{
    setPref(QStringLiteral("DefaultSiteList"), kA + kB + kC);
    frmSites* w = open();
    setPref(QStringLiteral("DefaultSiteList"), kA + kC);
    editCell(w, 1, 0, QStringLiteral("Bee"));
    EXPECT_EQ(siteList(), kA + kC);
    EXPECT_EQ(names(w), QStringList({"A", "C"}));
    editCell(w, 1, 0, QStringLiteral("Sea"));
    EXPECT_EQ(siteList(), kA + entry("Sea", "http://c.test/", "c"));
}
