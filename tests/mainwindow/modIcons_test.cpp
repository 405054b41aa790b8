// The icon override table and the packaged main-window pictures.
#include "menus_Fixture.h"

#include "mainwindow/MenuBar1.h"
#include "mainwindow/Toolbar1.h"
#include "foundation/PackagedItems.h"

#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QToolButton>

namespace {

// An entry with an empty Image still matches its name but carries no picture.
std::shared_ptr<clsIcons> entry(const QString& name, const QImage& img)
{
    auto e = std::make_shared<clsIcons>();
    e->Name = name;
    e->Image = img;
    return e;
}

QRgb iconPixel(const QIcon& icon)
{
    // Renders at 32 x 32 and reads the top-left pixel, which is enough to tell the one-colour test
    // pictures apart.
    return icon.pixmap(32, 32).toImage().pixel(0, 0);
}

class MenusIcons : public MenusFixture {};

} // namespace

TEST_F(MenusIcons, LastMatchingEntryWinsWhateverTheCase)
{
    const QImage a = solid(Qt::red);
    const QImage b = solid(Qt::blue);
    modIcons::aIconArray = {entry(QStringLiteral("frmmain_tiback"), a), entry(QStringLiteral("FRMMAIN_TIBACK"), b),
                            entry(QStringLiteral("FRMMAIN_tiHome"), a)};
    // Two entries match tiBack whatever the case; the later one, blue, is returned.
    EXPECT_EQ(modIcons::getIcon(QStringLiteral("FrmMain_TiBack")), b);
    EXPECT_EQ(modIcons::getIcon(QStringLiteral("FRMMAIN_TIHOME")), a);
    EXPECT_TRUE(modIcons::getIcon(QStringLiteral("FRMMAIN_tiForward")).isNull());

    // A later match without a picture hides the earlier one.
    modIcons::aIconArray.push_back(entry(QStringLiteral("FRMMAIN_tiBack"), QImage()));
    EXPECT_TRUE(modIcons::getIcon(QStringLiteral("FRMMAIN_tiBack")).isNull());

    // An empty table gives a null image for any name.
    modIcons::aIconArray.clear();
    EXPECT_TRUE(modIcons::getIcon(QStringLiteral("FRMMAIN_tiBack")).isNull());
}

TEST_F(MenusIcons, WalkReachesToolbarMenusAndDirectItemsOnly)
{
    // Pictures are written before the menu bar and toolbar are made, so the icons compared below
    // come from these files.
    writeAllPictures();
    QMainWindow window;
    auto* bar = new MenuBar1;
    window.setMenuBar(bar);
    auto* tools = new Toolbar1(&window);
    window.addToolBar(tools);
    // An item two levels down is never visited.
    QMenu* nested = bar->menu(QStringLiteral("mnuHelp"))->addMenu(QStringLiteral("More"));
    QAction* deep = nested->addAction(QStringLiteral("Deep"));
    deep->setObjectName(QStringLiteral("mnuDeep"));
    auto* bevel = new QToolButton(&window);
    bevel->setObjectName(QStringLiteral("cmdBevel"));

    const QRgb homeBefore = iconPixel(tools->tiHome->icon());
    const QImage red = solid(Qt::red);
    // Entries reach a toolbar item, a top menu, a direct menu item and a plain tool button;
    // mnuDeep sits two menus down and must get no icon.
    modIcons::aIconArray = {entry(QStringLiteral("FRMMAIN_tiBack"), red),
                            entry(QStringLiteral("frmmain_ToolItem1"), red),
                            entry(QStringLiteral("FRMMAIN_FileMenu"), red),
                            entry(QStringLiteral("FRMMAIN_mnuAddWebsite"), red),
                            entry(QStringLiteral("FRMMAIN_mnuDeep"), red),
                            entry(QStringLiteral("FRMMAIN_cmdBevel"), red),
                            entry(QStringLiteral("FRMMAIN_tiHome"), red),
                            entry(QStringLiteral("FRMMAIN_tiHome"), QImage())};
    // FRMMAIN is the form prefix the entry names start with, matched whatever the case.
    modIcons::changeFormIcons(&window, QStringLiteral("FRMMAIN"));

    const QRgb redPixel = QColor(Qt::red).rgb();
    EXPECT_EQ(iconPixel(tools->tiBack->icon()), redPixel);
    EXPECT_EQ(iconPixel(tools->ToolItem1->icon()), redPixel);
    EXPECT_EQ(iconPixel(bar->item(QStringLiteral("FileMenu"))->icon()), redPixel);
    EXPECT_EQ(iconPixel(bar->item(QStringLiteral("mnuAddWebsite"))->icon()), redPixel);
    EXPECT_EQ(iconPixel(bevel->icon()), redPixel);
    EXPECT_TRUE(deep->icon().isNull());
    // A match without a picture leaves the packaged icon.
    EXPECT_EQ(iconPixel(tools->tiHome->icon()), homeBefore);
    // Items without an entry keep theirs; Select All still shows the Add Website picture file.
    EXPECT_NE(iconPixel(bar->item(QStringLiteral("EditSelectAll"))->icon()), redPixel);
    // EditMenu has no packaged picture and no entry, so its icon stays null.
    EXPECT_TRUE(bar->item(QStringLiteral("EditMenu"))->icon().isNull());
}

TEST_F(MenusIcons, EmptyTableKeepsEveryPackagedIcon)
{
    writeAllPictures();
    QMainWindow window;
    auto* bar = new MenuBar1;
    window.setMenuBar(bar);
    auto* tools = new Toolbar1(&window);
    window.addToolBar(tools);
    // Records the top-left pixel, or 0 for no icon, of every toolbar item, top menu and direct
    // menu item, to compare after the walk.
    QList<QRgb> before;
    QList<QAction*> all = tools->actions();
    for (QAction* top : bar->actions())
        all << top << top->menu()->actions();
    for (QAction* a : all)
        before << (a->icon().isNull() ? 0u : iconPixel(a->icon()));
    modIcons::changeFormIcons(&window, QStringLiteral("FRMMAIN"));
    for (qsizetype i = 0; i < all.size(); ++i)
        EXPECT_EQ(all.at(i)->icon().isNull() ? 0u : iconPixel(all.at(i)->icon()), before.at(i))
            << all.at(i)->objectName().toStdString();
}

TEST_F(MenusIcons, PackagedPictureIsLoadedOnceAndShared)
{
    writeAllPictures();
    const QImage first = v_1_0709();
    ASSERT_FALSE(first.isNull());
    // Gone from disk: the cached picture still answers, and it is the same picture.
    ASSERT_TRUE(QFile::remove(QDir(resourcesDir()).filePath(QStringLiteral("v_1_0709.png"))));
    const QImage second = v_1_0709();
    // Equal cache keys mean the same image data, not just equal pixels, so the file was not read a
    // second time.
    EXPECT_EQ(second.cacheKey(), first.cacheKey());
}

TEST_F(MenusIcons, MaskGreyLevelsBecomeOpacity)
{
    // A 4 x 1 green picture with a mask of black, white, grey 128 and black: black gives opacity
    // 255, white 0 and grey about 255 - 128 = 127.
    writePicture(QStringLiteral("v_1_0709.png"), solid(Qt::green, 4, 1));
    QImage mask(4, 1, QImage::Format_RGB32);
    mask.setPixel(0, 0, qRgb(0, 0, 0));
    mask.setPixel(1, 0, qRgb(255, 255, 255));
    mask.setPixel(2, 0, qRgb(128, 128, 128));
    mask.setPixel(3, 0, qRgb(0, 0, 0));
    writePicture(QStringLiteral("v_1_0709Mask3.png"), mask);
    const QImage pic = v_1_0709();
    ASSERT_FALSE(pic.isNull());
    EXPECT_EQ(qAlpha(pic.pixel(0, 0)), 255);
    EXPECT_EQ(qAlpha(pic.pixel(1, 0)), 0);
    EXPECT_NEAR(qAlpha(pic.pixel(2, 0)), 127, 2);
    // Opaque pixels keep their colour.
    EXPECT_EQ(qGreen(pic.pixel(0, 0)), 255);
}

TEST_F(MenusIcons, WebsiteButtonPictureReadsItsOwnFileName)
{
    writePicture(QStringLiteral("v_1_0308.png"), solid(Qt::blue));
    writePicture(QStringLiteral("v_1_03081.png"), solid(Qt::red));
    writePicture(QStringLiteral("v_1_0308Mask1.png"), solid(Qt::black));
    // v_1_03081 shows the blue of v_1_0308.png, not the red of the v_1_03081.png beside it.
    EXPECT_EQ(v_1_03081().pixel(0, 0), QColor(Qt::blue).rgb());
}

TEST_F(MenusIcons, MissingPictureIsLookedForAgain)
{
    // A missing file gives a null image that is not kept, so once the file is written the next
    // call finds it.
    EXPECT_TRUE(v_1_0608().isNull());
    writePicture(QStringLiteral("v_1_0608.png"), solid(Qt::yellow));
    EXPECT_FALSE(v_1_0608().isNull());
}
