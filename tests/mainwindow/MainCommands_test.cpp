// Command dispatch by item name: website buttons through the opener seam, the program's
// commands through the main-window operations, the About/language/help windows, Edit commands.
#include "menus_Fixture.h"
#include "support/EngineWait.h"

#include "languagefiles/frmHelp.h"
#include "languagefiles/frmLangs.h"
#include "mainwindow/MenuBar1.h"
#include "mainwindow/Toolbar1.h"
#include "mainwindow/frmAbout.h"
#include "settings/frmSettings.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>

namespace {

// Replaces five main-window operations with recorders that append their operation name to ran, so
// tests see which operation a command reached without running it.
class MenusDispatch : public MenusFixture {
protected:
    void SetUp() override
    {
        MenusFixture::SetUp();
        for (const QString& op : {MainCommands::opAddWebsiteClick, MainCommands::opSettings, MainCommands::opSites,
                                  MainCommands::opFullscreenStart, MainCommands::opQuit}) {
            // op is captured by value because the lambda outlives the loop iteration.
            MainCommands::setOperation(op, [this, op] { ran << op; });
        }
    }
    void TearDown() override
    {
        // Close any singleton windows a test opened so the next test finds none; existing() gives
        // null when none is open.
        if (frmAbout* about = frmAbout::existing())
            about->close();
        for (QWidget* w : {static_cast<QWidget*>(frmHelp::existing()), static_cast<QWidget*>(frmLangs::existing())})
            if (w)
                w->close();
        // The settings window is hidden here rather than closed.
        frmSettings::instance()->hide();
        MenusFixture::TearDown();
    }
    QStringList ran;
};

} // namespace

// Toolbar names match in any letter case. ToolItem names and unknown names run nothing and report
// false, and no row opens a website.
TEST_F(MenusDispatch, ToolbarCommandsReachTheirOperations)
{
    const struct {
        const char* item;
        const char* op;  // nullptr: nothing runs
    } rows[] = {
        {"tiFullscreen", "FullscreenStart"},
        {"TIFULLSCREEN", "FullscreenStart"},
        {"tiAddWebsite", "AddWebsiteClick"},
        {"tiSettings", "Settings"},
        {"tisites", "Sites"},
        {"ToolItem1", nullptr},
        {"ToolItem3", nullptr},
        {"nothing", nullptr},
    };
    for (const auto& row : rows) {
        ran.clear();
        const bool handled = MainCommands::dispatchToolbarCommand(QLatin1String(row.item));
        EXPECT_EQ(handled, row.op != nullptr) << row.item;
        EXPECT_EQ(ran, row.op ? QStringList{QLatin1String(row.op)} : QStringList{}) << row.item;
    }
    EXPECT_TRUE(seams().opened.isEmpty());
}

// Menu items reach the same recorded operations under their own names. Menu titles such as
// FileMenu and UntitledMenu0 are not commands.
TEST_F(MenusDispatch, MenuCommandsReachTheSameOperations)
{
    const struct {
        const char* item;
        const char* op;
    } rows[] = {
        {"mnuAddWebsite", "AddWebsiteClick"},
        {"mnuEditSites", "Sites"},
        {"mnuSettings", "Settings"},
        {"MNUKIDMODE", "FullscreenStart"},
        {"FileQuit", "Quit"},
    };
    for (const auto& row : rows) {
        ran.clear();
        EXPECT_TRUE(MainCommands::dispatchMenuCommand(QLatin1String(row.item))) << row.item;
        EXPECT_EQ(ran, QStringList{QLatin1String(row.op)}) << row.item;
    }
    ran.clear();
    EXPECT_FALSE(MainCommands::dispatchMenuCommand(QStringLiteral("FileMenu")));
    EXPECT_FALSE(MainCommands::dispatchMenuCommand(QStringLiteral("UntitledMenu0")));
    EXPECT_TRUE(ran.isEmpty());
}

// Triggering the real actions dispatches by object name: mnuKidMode reaches FullscreenStart and
// ToolItem2 runs nothing.
TEST_F(MenusDispatch, ChoosingItemsAndClickingButtonsDispatchByName)
{
    MenuBar1 bar;
    Toolbar1 tools;
    bar.item(QStringLiteral("mnuKidMode"))->trigger();
    tools.tiSettings->trigger();
    tools.ToolItem2->trigger();
    EXPECT_EQ(ran, (QStringList{QStringLiteral("FullscreenStart"), QStringLiteral("Settings")}));
}

// tbWebsite opens rbWebsiteURL through the opener seam. With the URL cleared the command still
// counts as handled but opens nothing, so the count stays at 1.
TEST_F(MenusDispatch, WebsiteButtonOpensTheProductWebsite)
{
    MainCommands::dispatchToolbarCommand(QStringLiteral("tbWebsite"));
    ASSERT_EQ(seams().opened.size(), 1);
    EXPECT_EQ(seams().opened.at(0), QUrl(QStringLiteral("http://www.wimblo.app")));

    modTessaro::rbWebsiteURL.clear();
    EXPECT_TRUE(MainCommands::dispatchToolbarCommand(QStringLiteral("TBWEBSITE")));
    EXPECT_EQ(seams().opened.size(), 1);
}

// tbWebsiteN opens piece N of rbAWebUrls. With four pieces, an empty piece (3) or an index of 4 or
// more opens nothing but is still handled. A suffix that is not a non-negative number is not a
// command.
TEST_F(MenusDispatch, ExtraWebsiteButtonsNeverIndexPastTheirAddresses)
{
    modTessaro::rbAWebUrls = {QStringLiteral("http://a.example/"), QStringLiteral("http://b.example/"),
                              QStringLiteral("http://c.example/"), QString()};
    const struct {
        const char* item;
        const char* opens;  // nullptr: nothing opens
    } rows[] = {
        {"tbWebsite0", "http://a.example/"},
        {"TBWEBSITE2", "http://c.example/"},
        {"tbWebsite3", nullptr},   // the empty piece after the trailing comma
        {"tbWebsite4", nullptr},   // beyond the list
        {"tbWebsite12", nullptr},
    };
    for (const auto& row : rows) {
        seams().opened.clear();
        EXPECT_TRUE(MainCommands::dispatchToolbarCommand(QLatin1String(row.item))) << row.item;
        if (row.opens) {
            ASSERT_EQ(seams().opened.size(), 1) << row.item;
            EXPECT_EQ(seams().opened.at(0), QUrl(QLatin1String(row.opens)));
        } else {
            EXPECT_TRUE(seams().opened.isEmpty()) << row.item;
        }
    }
    EXPECT_TRUE(ran.isEmpty());
    seams().opened.clear();
    EXPECT_FALSE(MainCommands::dispatchToolbarCommand(QStringLiteral("tbWebsiteX")));
    EXPECT_FALSE(MainCommands::dispatchToolbarCommand(QStringLiteral("tbWebsite-1")));
    EXPECT_TRUE(seams().opened.isEmpty());
}

// With strLangShort set to "de", the opened address is rbWebsiteURL followed by
// googleLangString().
TEST_F(MenusDispatch, WebsiteButtonAddsTheLanguageFragmentForTheMakersSite)
{
    modLanguages::strLangShort = QStringLiteral("de");
    const QString expected = modTessaro::rbWebsiteURL + modLanguages::googleLangString();
    MainCommands::dispatchToolbarCommand(QStringLiteral("tbWebsite"));
    ASSERT_EQ(seams().opened.size(), 1);
    EXPECT_EQ(seams().opened.at(0), QUrl(expected));
}

// Help and About open by name in any letter case, and choosing About again reuses the open window.
// An unknown name passed to handleMenuGlobal opens no language window.
TEST_F(MenusDispatch, GlobalMenuWindowsOpenByNameIgnoringCase)
{
    modLanguages::strLang = QStringLiteral("English - English"); // the built-in help: no download offer
    MainCommands::dispatchMenuCommand(QStringLiteral("MNUVIEWHELP"));
    ASSERT_NE(frmHelp::existing(), nullptr);
    EXPECT_TRUE(frmHelp::existing()->isVisible());
    EXPECT_TRUE(seams().messages.isEmpty());

    MainCommands::dispatchMenuCommand(QStringLiteral("mnuAboutThis"));
    frmAbout* about = frmAbout::existing();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    MainCommands::dispatchMenuCommand(QStringLiteral("mnuaboutthis"));
    EXPECT_EQ(frmAbout::existing(), about);

    modMainForm::handleMenuGlobal(QStringLiteral("mnuSomethingElse"));
    EXPECT_EQ(frmLangs::existing(), nullptr);
}

// Opening the language window stores the main window in frmCalling and "FRMMAIN" in
// frmCallingName.
TEST_F(MenusDispatch, ChangeLanguageNamesTheMainWindowAsCaller)
{
    QMainWindow main;
    modMainForm::controls.window = &main;
    MainCommands::dispatchMenuCommand(QStringLiteral("mnuChangeLanguages"));
    EXPECT_EQ(modLanguages::frmCalling, &main);
    EXPECT_EQ(modLanguages::frmCallingName, QStringLiteral("FRMMAIN"));
    ASSERT_NE(frmLangs::existing(), nullptr);
    EXPECT_TRUE(frmLangs::existing()->isVisible());
    // Closing the language window ends the main window's claim on re-translation.
    frmLangs::existing()->close();
    EXPECT_TRUE(modLanguages::frmCallingName.isEmpty());
}

// resetOperations puts back the real Settings operation. The menu and the toolbar then both show
// the same single settings window.
TEST_F(MenusDispatch, PreferencesFromMenuThenToolbarLeavesOneWindow)
{
    MainCommands::resetOperations();
    MainCommands::dispatchMenuCommand(QStringLiteral("mnuSettings"));
    QWidget* first = frmSettings::instance();
    MainCommands::dispatchToolbarCommand(QStringLiteral("tiSettings"));
    EXPECT_EQ(frmSettings::instance(), first);
    EXPECT_TRUE(first->isVisible());
    int settingsWindows = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        settingsWindows += qobject_cast<frmSettings*>(w) ? 1 : 0;
    EXPECT_EQ(settingsWindows, 1);
}

// Edit commands act on the focused widget, so the wait polls until the field really holds focus.
TEST_F(MenusDispatch, EditCommandsActOnTheFocusedField)
{
    QWidget window;
    auto* field = new QLineEdit(&window);
    window.show();
    window.activateWindow();
    field->setFocus();
    ASSERT_TRUE(engineWaitFor([&] { return QApplication::focusWidget() == field; }));

    field->setText(QStringLiteral("hello world"));
    EXPECT_TRUE(MainCommands::dispatchMenuCommand(QStringLiteral("EditSelectAll")));
    EXPECT_EQ(field->selectedText(), QStringLiteral("hello world"));
    EXPECT_TRUE(MainCommands::dispatchMenuCommand(QStringLiteral("EditCut")));
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_TRUE(MainCommands::dispatchMenuCommand(QStringLiteral("EditPaste")));
    EXPECT_EQ(field->text(), QStringLiteral("hello world"));
    // Undo reverses only the paste, leaving the field empty as the cut left it.
    EXPECT_TRUE(MainCommands::dispatchMenuCommand(QStringLiteral("EditUndo")));
    EXPECT_TRUE(field->text().isEmpty());

    field->setText(QStringLiteral("abc"));
    field->setSelection(1, 1);
    // Only the selected character, "b", is removed.
    EXPECT_TRUE(MainCommands::dispatchMenuCommand(QStringLiteral("EditClear")));
    EXPECT_EQ(field->text(), QStringLiteral("ac"));
}

// When the viewer provider gives null, the navigation commands still report that they were handled
// but run no operation.
TEST_F(MenusDispatch, BackForwardHomeWithoutAViewerDoNothing)
{
    MainCommands::setViewerProvider([] { return static_cast<platform::HTMLViewer*>(nullptr); });
    for (const char* name : {"mnuBack", "mnuForward", "mnuHome"})
        EXPECT_TRUE(MainCommands::dispatchMenuCommand(QLatin1String(name)));
    for (const char* name : {"tiBack", "tiForward", "tiHome"})
        EXPECT_TRUE(MainCommands::dispatchToolbarCommand(QLatin1String(name)));
    EXPECT_TRUE(ran.isEmpty());
}
