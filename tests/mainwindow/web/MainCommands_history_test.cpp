// Back, Forward and Home from the menu bar and the toolbar move the main window's viewer through
// the shared history and to the generated home page.
#include "../../kidmode/web/kidwin_WebFixture.h"

#include "support/SeamRecorder.h"

#include "kidmode/modKidBrowser.h"
#include "mainwindow/MainCommands.h"
#include "mainwindow/MenuBar1.h"
#include "mainwindow/Toolbar1.h"
#include "platform/HTMLViewer.h"
#include "kidmode/modDefaults.h"
#include "foundation/modGlobals.h"
#include "foundation/modTessaro.h"
#include "foundation/modVaultmere.h"

namespace {

class MenusHistoryWeb : public TempDataHome {
protected:
    // Order matters here: the preference path and database come before the pages are loaded, and
    // the history globals are reset after loading, so each test starts at page 0 with an empty
    // history.
    void SetUp() override
    {
        TempDataHome::SetUp();
        modTessaro::rbProgName = QStringLiteral("Wimblo");
        modVaultmere::setPrefsPath();
        modVaultmere::createDatabase();
        modDefaults::strDefaultWebsites = modDefaults::defaultWebsites();
        modKidBrowser::LoadPages();
        modKidBrowser::aURLS.clear();
        modKidBrowser::iCurrentPage = 0;
        modKidBrowser::bAddPage = true;
        modKidBrowser::setCaptionHook = nullptr;
        kidwinServer().route("/one", kidwinPage("one", "One"), "menus-history.test");
        kidwinServer().route("/two", kidwinPage("two", "Two"), "menus-history.test");

        viewer = std::make_unique<platform::HTMLViewer>();
        viewer->resize(800, 600);
        viewer->show();
        // Collects each finished URL; shownAfter and shownAfterNothingShould read the last one.
        QObject::connect(viewer.get(), &platform::HTMLViewer::DocumentComplete,
                         [this](const QString& url) { completed << url; });
        // Reset both here and in TearDown so operations replaced by one test never reach another.
        MainCommands::resetOperations();
        // Commands find the viewer only through this provider; TearDown resets the operations
        // before the viewer is destroyed.
        MainCommands::setViewerProvider([this] { return viewer.get(); });
    }
    void TearDown() override
    {
        MainCommands::resetOperations();
        viewer.reset();
        modKidBrowser::aURLS.clear();
        modKidBrowser::iCurrentPage = 0;
        modKidBrowser::bAddPage = true;
        modGlobals::bLoadingHomePage = false;
        TempDataHome::TearDown();
    }

    // Runs the command and waits for the page it shows; "" when none came.
    QString shownAfter(const std::function<void()>& command)
    {
        completed.clear();
        command();
        // Waits for the first completion or the fixture's timeout; last() is used because a
        // command may finish more than one load, and an empty string means a timeout.
        kidwinWaitFor([this] { return !completed.isEmpty(); });
        return completed.isEmpty() ? QString() : completed.last();
    }
    // Runs a command that must load nothing; answers what it showed all the same.
    QString shownAfterNothingShould(const std::function<void()>& command)
    {
        completed.clear();
        command();
        // There is no condition to wait for, so this waits a fixed time; any load that still
        // happens is reported so the caller can see it.
        kidwinSettle();
        return completed.isEmpty() ? QString() : completed.last();
    }

    std::unique_ptr<platform::HTMLViewer> viewer;
    QStringList completed;
    SeamRecorder seams;
};

} // namespace

TEST_F(MenusHistoryWeb, MenuAndToolbarWalkTheSharedHistory)
{
    const QString one = QStringLiteral("http://menus-history.test/one");
    const QString two = QStringLiteral("http://menus-history.test/two");
    // Index 0 is the empty slot that stands for the home page. Trace: Back 2 to 1 shows one,
    // Forward 1 to 2 shows two, Forward at 2 stays, Back 2 to 1 shows one, Back 1 to 0 shows the
    // generated home page.
    modKidBrowser::aURLS = {QString(), one, two};
    modKidBrowser::iCurrentPage = 2;
    // Stand-alone bar and toolbar; their actions reach this viewer only through the provider set
    // in SetUp.
    MenuBar1 bar;
    Toolbar1 tools;

    EXPECT_EQ(shownAfter([&] { bar.item(QStringLiteral("mnuBack"))->trigger(); }), one);
    EXPECT_EQ(shownAfter([&] { tools.tiForward->trigger(); }), two);
    // Forward from the last entry stays there and loads nothing.
    EXPECT_TRUE(shownAfterNothingShould([&] { bar.item(QStringLiteral("mnuForward"))->trigger(); }).isEmpty());
    EXPECT_EQ(modKidBrowser::iCurrentPage, 2);

    EXPECT_EQ(shownAfter([&] { tools.tiBack->trigger(); }), one);
    // Back onto the empty first entry shows the generated home page.
    EXPECT_TRUE(shownAfter([&] { tools.tiBack->trigger(); }).contains(QLatin1String("kbhomepage.html")));
    EXPECT_EQ(modKidBrowser::iCurrentPage, 0);
}

TEST_F(MenusHistoryWeb, HomeShowsTheGeneratedHomePageAlsoWithAnEmptyHistory)
{
    MenuBar1 bar;
    Toolbar1 tools;
    EXPECT_TRUE(shownAfter([&] { bar.item(QStringLiteral("mnuHome"))->trigger(); }).contains(QLatin1String("kbhomepage.html")));
    EXPECT_TRUE(shownAfter([&] { tools.tiHome->trigger(); }).contains(QLatin1String("kbhomepage.html")));
    modKidBrowser::aURLS.clear();
    modKidBrowser::iCurrentPage = 0;
    // With no history at all, Back still falls back to the generated home page instead of failing.
    EXPECT_TRUE(shownAfter([&] { bar.item(QStringLiteral("mnuBack"))->trigger(); }).contains(QLatin1String("kbhomepage.html")));
}

TEST_F(MenusHistoryWeb, DeleteInThePageRemovesOnlyASelection)
{
    kidwinServer().route("/edit",
                         kidwinPage("<input id='f' value='abcdef'><div id='d' contenteditable='true'>ghijkl</div>", "Edit"),
                         "menus-history.test");
    ASSERT_FALSE(shownAfter([&] { viewer->loadURL(QStringLiteral("http://menus-history.test/edit")); }).isEmpty());
    // Scripts run in order, so a read queued after the command sees what the command did.
    auto js = [this](const QString& code) {
        QVariant result;
        bool done = false;
        viewer->page()->runJavaScript(code, [&](const QVariant& v) {
            result = v;
            done = true;
        });
        kidwinWaitFor([&] { return done; });
        return result.toString();
    };
    // A collapsed caret deletes nothing (2,2 leaves "abcdef"; a caret at 3 leaves "ghijkl"), while
    // a selection is removed: 1 to 3 drops "bc", giving "adef", and 0 to 2 drops "gh", giving
    // "ijkl".
    const struct {
        const char* select;
        const char* read;
        const char* expected;
    } rows[] = {
        {"var f = document.getElementById('f'); f.focus(); f.setSelectionRange(2, 2);", "document.getElementById('f').value", "abcdef"},
        {"var f = document.getElementById('f'); f.focus(); f.setSelectionRange(1, 3);", "document.getElementById('f').value", "adef"},
        {"var d = document.getElementById('d'); d.focus(); getSelection().collapse(d.firstChild, 3);", "document.getElementById('d').textContent", "ghijkl"},
        {"var d = document.getElementById('d'); d.focus(); getSelection().setBaseAndExtent(d.firstChild, 0, d.firstChild, 2);", "document.getElementById('d').textContent", "ijkl"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.select);
        js(QLatin1String(r.select));
        // Returns true because "EditClear" names a known command; what it did is read by the
        // script queued after it.
        EXPECT_TRUE(MainCommands::dispatchMenuCommand(QStringLiteral("EditClear")));
        EXPECT_EQ(js(QLatin1String(r.read)), QLatin1String(r.expected));
    }
}
