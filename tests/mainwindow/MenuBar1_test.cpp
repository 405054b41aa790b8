// The menu bar and the toolbar as built: names, order, classes, texts, shortcuts, icons.
#include "menus_Fixture.h"

#include "mainwindow/MenuBar1.h"
#include "mainwindow/Toolbar1.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>

namespace {

// One expected entry of the menu bar. The test walks kMenuBar alongside a flattened list of the
// bar's actions, so the rows must follow the bar exactly: each top-level action first, then the
// items of its menu.
struct MenuRow {
    const char* menu;
    const char* name;
    const char* cls;
    const char* text;
    // An empty string is a real value here. The top-level rows store "" as their shortcut text,
    // and shortcutFromText("") gives an empty QKeySequence.
    const char* shortcut;  // nullptr: none set (separators)
    const char* iconFile;  // nullptr: no icon
};

// The bar in order; the first row of each group is the top-level menu.
const MenuRow kMenuBar[] = {
    {"FileMenu", "FileMenu", "MenuItem", "&File", "", nullptr},
    {"FileMenu", "mnuAddWebsite", "MenuItem", "Add Website", "Cmd++", "v_1_0904.png"},
    {"FileMenu", "mnuEditSites", "MenuItem", "Edit Websites", "Cmd+E", "v_1_02111.png"},
    {"FileMenu", "mnuSettings", "PrefsMenuItem", "Preferences", "Cmd+P", "v_1_09081.png"},
    {"FileMenu", "FileQuit", "QuitMenuItem", "&Quit", "Cmd+Q", "v_1_0907.png"},
    {"EditMenu", "EditMenu", "MenuItem", "&Edit", "", nullptr},
    {"EditMenu", "EditUndo", "MenuItem", "&Undo", "Cmd+Z", "v_1_0709.png"},
    {"EditMenu", "UntitledMenu1", "MenuItem", "-", nullptr, nullptr},
    {"EditMenu", "EditCut", "MenuItem", "Cu&t", "Cmd+X", "v_1_0608.png"},
    {"EditMenu", "EditCopy", "MenuItem", "&Copy", "Cmd+C", "v_1_0610.png"},
    {"EditMenu", "EditPaste", "MenuItem", "&Paste", "Cmd+V", "v_1_0609.png"},
    {"EditMenu", "EditClear", "MenuItem", "&Delete", "", "v_1_0809.png"},
    {"EditMenu", "UntitledMenu0", "MenuItem", "-", nullptr, nullptr},
    {"EditMenu", "EditSelectAll", "MenuItem", "Select &All", "Cmd+A", "v_1_0904.png"},
    {"mnuGo", "mnuGo", "MenuItem", "&Go", "", nullptr},
    {"mnuGo", "mnuBack", "MenuItem", "Back", "Cmd+[", "v_1_0709.png"},
    {"mnuGo", "mnuForward", "MenuItem", "Forward", "Cmd+]", "v_1_08013.png"},
    {"mnuGo", "mnuHome", "MenuItem", "Home", "Cmd+Shift+H", "v_1_01033.png"},
    {"mnuGo", "mnuKidMode", "MenuItem", "Kid Mode", "Cmd+K", "v_1_05012.png"},
    {"mnuLanguages", "mnuLanguages", "MenuItem", "&Languages", "", nullptr},
    {"mnuLanguages", "mnuChangeLanguages", "MenuItem", "&Change Language", "", "v_1_0413.png"},
    {"mnuAbout", "mnuAbout", "MenuItem", "&About", "", nullptr},
    {"mnuAbout", "mnuAboutThis", "MenuItem", "&About this software", "", "Symbol-Information.png"},
    {"mnuHelp", "mnuHelp", "MenuItem", "&Help", "", nullptr},
    {"mnuHelp", "mnuViewHelp", "MenuItem", "View &Help", "F1", "Symbol-Help.png"},
};

// The colour each icon file was written in: the icon's top-left pixel tells which file it shows.
QRgb pixelOfIcon(const QIcon& icon)
{
    // The icon is rendered at a fixed 32×32, so the pixel read does not depend on which sizes the
    // icon offers. Its top-left pixel is then compared with the same pixel of the file on disk.
    return icon.pixmap(32, 32).toImage().pixel(0, 0);
}

// Writes the icon pictures before each test, so MenuBar1 and Toolbar1 find their files under
// resourcesDir() when they are built.
class MenusStructure : public MenusFixture {
protected:
    void SetUp() override
    {
        // The base setup must run first, because writeAllPictures fills resourcesDir(), which the
        // base fixture provides.
        MenusFixture::SetUp();
        writeAllPictures();
    }
    QRgb fileColour(const char* file) const
    {
        // Reads the picture straight from its file. The expected colour therefore does not come
        // through the menu code's own icon loading.
        return QImage(QDir(resourcesDir()).filePath(QString::fromLatin1(file))).pixel(0, 0);
    }
};

} // namespace

// Checks that the bar matches kMenuBar row for row: name, menu class, text, shortcut text and key,
// enabled and visible state, and icon.
TEST_F(MenusStructure, MenuBarHoldsTheTableInOrder)
{
    MenuBar1 bar;
    // Builds the table's order: each top-level action, followed by the actions of its menu.
    QList<QAction*> flat;
    for (QAction* top : bar.actions()) {
        flat << top;
        // This is a fatal check, since the next lines dereference menu().
        ASSERT_NE(top->menu(), nullptr);
        // A top-level action and its QMenu share an objectName. That is why a top-level row
        // repeats the menu name in both of its first two fields.
        EXPECT_EQ(top->menu()->objectName(), top->objectName());
        flat << top->menu()->actions();
    }
    // The counts must agree before the index loop, or at(i) or kMenuBar[i] could run past the end.
    ASSERT_EQ(flat.size(), static_cast<qsizetype>(std::size(kMenuBar)));

    for (qsizetype i = 0; i < flat.size(); ++i) {
        const MenuRow& row = kMenuBar[i];
        QAction* a = flat.at(i);
        SCOPED_TRACE(row.name);
        EXPECT_EQ(a->objectName(), QLatin1String(row.name));
        EXPECT_EQ(a->property("menuClass").toString(), QLatin1String(row.cls));
        // A row is top-level when its menu and name are equal, e.g. {"FileMenu", "FileMenu", ...}.
        // Only those actions own a submenu.
        const bool topLevel = qstrcmp(row.menu, row.name) == 0;
        EXPECT_EQ(a->menu() != nullptr, topLevel);
        // Separator rows carry the text "-". They must have no shortcutText property at all (an
        // invalid QVariant), not merely an empty one.
        if (qstrcmp(row.text, "-") == 0) {
            EXPECT_TRUE(a->isSeparator());
            EXPECT_FALSE(a->property("shortcutText").isValid());
            EXPECT_TRUE(a->shortcut().isEmpty());
            EXPECT_TRUE(a->icon().isNull());
            continue;
        }
        EXPECT_FALSE(a->isSeparator());
        EXPECT_EQ(a->text(), QString::fromUtf8(row.text));
        EXPECT_EQ(a->property("shortcutText").toString(), QLatin1String(row.shortcut));
        // The real key sequence must equal the parse of the stored text, so the two stay in step.
        EXPECT_EQ(a->shortcut(), MenuBar1::shortcutFromText(QLatin1String(row.shortcut)));
        EXPECT_TRUE(a->isEnabled());
        EXPECT_TRUE(a->isVisible());
        if (row.iconFile) {
            ASSERT_FALSE(a->icon().isNull());
            // Only colours are compared. Two rows naming the same file, such as mnuAddWebsite and
            // EditSelectAll (both v_1_0904.png), therefore expect matching icons.
            EXPECT_EQ(pixelOfIcon(a->icon()), fileColour(row.iconFile));
        } else {
            EXPECT_TRUE(a->icon().isNull());
        }
    }
}

// Qt's default TextHeuristicRole can move items such as "&About this software" into the
// application menu on macOS. Requiring NoRole everywhere except mnuSettings and FileQuit rules
// that out.
TEST_F(MenusStructure, PlatformRolesOnlyForPreferencesAndQuit)
{
    MenuBar1 bar;
    for (QAction* top : bar.actions()) {
        for (QAction* a : top->menu()->actions()) {
            // Separators carry no role worth checking.
            if (a->isSeparator())
                continue;
            const QAction::MenuRole expected = a->objectName() == QLatin1String("mnuSettings") ? QAction::PreferencesRole
                                               : a->objectName() == QLatin1String("FileQuit") ? QAction::QuitRole
                                                                                               : QAction::NoRole;
            EXPECT_EQ(a->menuRole(), expected) << a->objectName().toStdString();
        }
    }
}

// "Cmd" maps to Qt::CTRL, which Qt shows as the Command key on macOS. In "Cmd++" the second "+" is
// the key itself, giving Key_Plus. The empty text gives an empty sequence.
TEST(MenusShortcuts, CommandKeyIsControl)
{
    const struct {
        const char* text;
        QKeySequence expected;
    } rows[] = {
        {"Cmd++", QKeySequence(Qt::CTRL | Qt::Key_Plus)},
        {"Cmd+E", QKeySequence(Qt::CTRL | Qt::Key_E)},
        {"Cmd+[", QKeySequence(Qt::CTRL | Qt::Key_BracketLeft)},
        {"Cmd+]", QKeySequence(Qt::CTRL | Qt::Key_BracketRight)},
        {"Cmd+Shift+H", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H)},
        {"F1", QKeySequence(Qt::Key_F1)},
        {"", QKeySequence()},
    };
    for (const auto& row : rows)
        EXPECT_EQ(MenuBar1::shortcutFromText(QLatin1String(row.text)), row.expected) << row.text;
}

// instance() hands back one shared bar. A QMainWindow takes ownership of its menu bar, so when w
// goes out of scope the bar is deleted. The next instance() must then give a bar that works, not
// the deleted one.
TEST_F(MenusStructure, SharedBarIsRebuiltAfterItsWindowIsGone)
{
    MenuBar1* first = MenuBar1::instance();
    EXPECT_EQ(MenuBar1::instance(), first);
    {
        QMainWindow w;
        w.setMenuBar(first);
    }
    MenuBar1* second = MenuBar1::instance();
    ASSERT_NE(second, nullptr);
    // The upper-case name still finds the item, because lookup ignores case.
    EXPECT_NE(second->item(QStringLiteral("MNUADDWEBSITE")), nullptr);
    // No window took this bar, so the test deletes it itself.
    delete second;
}

// item() and menu() match the objectName regardless of case. An unknown name gives nullptr.
TEST_F(MenusStructure, ItemLookupIgnoresCaseAndFindsMenus)
{
    MenuBar1 bar;
    ASSERT_NE(bar.item(QStringLiteral("editselectall")), nullptr);
    EXPECT_EQ(bar.item(QStringLiteral("editselectall"))->objectName(), QStringLiteral("EditSelectAll"));
    ASSERT_NE(bar.menu(QStringLiteral("filemenu")), nullptr);
    EXPECT_EQ(bar.item(QStringLiteral("nothing")), nullptr);
}

TEST_F(MenusStructure, ToolbarHoldsTheTableInOrder)
{
    const struct {
        const char* name;
        const char* caption;
        const char* iconFile;  // nullptr: separator
    } rows[] = {
        {"tiBack", "Back", "v_1_07092.png"},
        {"tiForward", "Forward", "v_1_08011.png"},
        {"tiHome", "Home", "v_1_01032.png"},
        {"ToolItem3", "Untitled", nullptr},
        {"tiAddWebsite", "Add Website", "v_1_09041.png"},
        {"tiSites", "Manage Websites", "v_1_0211.png"},
        {"tiSettings", "Preferences", "v_1_0908.png"},
        {"ToolItem1", "Untitled", nullptr},
        {"tiFullscreen", "Enter Kid Mode", "v_1_05011.png"},
        {"ToolItem2", "Untitled", nullptr},
        {"tbWebsite", nullptr, "v_1_0308.png"},
    };
    // The toolbar's actions() must follow the rows: the same count, names and order, with every
    // action enabled.
    Toolbar1 bar;
    const QList<QAction*> items = bar.actions();
    ASSERT_EQ(items.size(), static_cast<qsizetype>(std::size(rows)));
    for (qsizetype i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        QAction* a = items.at(i);
        EXPECT_EQ(a->objectName(), QLatin1String(rows[i].name));
        EXPECT_TRUE(a->isEnabled());
        if (!rows[i].iconFile) {
            EXPECT_TRUE(a->isSeparator());
            continue;
        }
        // tbWebsite has a null caption, so its text goes unchecked and only its icon is compared.
        if (rows[i].caption)
            EXPECT_EQ(a->text(), QLatin1String(rows[i].caption));
        ASSERT_FALSE(a->icon().isNull());
        EXPECT_EQ(pixelOfIcon(a->icon()), fileColour(rows[i].iconFile));
    }
    // The public members point at the same actions as positions 0 and 10 of actions().
    EXPECT_EQ(bar.tiBack, items.at(0));
    EXPECT_EQ(bar.tbWebsite, items.at(10));
    EXPECT_EQ(bar.toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
}

// The file is removed after SetUp wrote it and before the bar is built. EditCut alone loses its
// icon, while EditCopy and EditUndo still load theirs.
TEST_F(MenusStructure, MissingIconFileLeavesOnlyThatItemBare)
{
    QFile::remove(QDir(resourcesDir()).filePath(QStringLiteral("v_1_0608.png")));
    MenuBar1 bar;
    EXPECT_TRUE(bar.item(QStringLiteral("EditCut"))->icon().isNull());
    EXPECT_FALSE(bar.item(QStringLiteral("EditCopy"))->icon().isNull());
    EXPECT_FALSE(bar.item(QStringLiteral("EditUndo"))->icon().isNull());
}
