// Window translation on a small fixture window: title, controls, control arrays, tabs,
// toolbar buttons and two menu levels.
#include "localization/modLanguages.h"
#include "foundation/modTessaro.h"
#include "support/QtPrinters.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace modLanguages;

namespace {

// Creates a T under parent, names it and adds it to the parent's layout, so the parent must
// already have a layout.
template <typename T>
T* named(QWidget* parent, const QString& name, const QString& text = QString())
{
    auto* w = new T(parent);
    w->setObjectName(name);
    // Only types with setText get the text, so QGroupBox and QTabWidget use the same helper and
    // have their text set afterwards.
    if constexpr (requires { w->setText(text); })
        w->setText(text);
    parent->layout()->addWidget(w);
    return w;
}

// A main window with one of each item kind that translateForm visits, named to match the keys in
// the tests; the tab widget, toolbar and two-level menu cover nested items.
struct FixtureWindow : QMainWindow {
    QLabel* lblName;
    QPushButton* cmdOK;
    QCheckBox* chkSound;
    QRadioButton* rbIcon[3];
    QGroupBox* grpLook;
    QLabel* lblInner;
    QTabWidget* TabPanel1;
    QLabel* lblOnTab;
    QLineEdit* txtURL;
    QToolBar* Toolbar1;
    QAction *tiBack, *tiSep, *tiHome;
    QMenu *mnuFile, *mnuRecent, *mnuHelp;
    QAction *mnuOpen, *mnuRecent1, *mnuAbout;

    FixtureWindow()
    {
        setWindowTitle(QStringLiteral("Layout title"));
        auto* central = new QWidget(this);
        central->setLayout(new QVBoxLayout);
        setCentralWidget(central);
        lblName = named<QLabel>(central, "lblName", "Name:");
        cmdOK = named<QPushButton>(central, "cmdOK", "OK");
        chkSound = named<QCheckBox>(central, "chkSound", "Sound");
        // The three radio buttons share one object name and are told apart by the ctlIndex
        // property, like a control array. Index 0's key has no number and indices 1 and 2 append
        // theirs, e.g. RBICON2.
        for (int i = 0; i < 3; ++i) {
            rbIcon[i] = named<QRadioButton>(central, "rbIcon", QStringLiteral("Icon %1").arg(i));
            rbIcon[i]->setProperty("ctlIndex", i);
        }
        grpLook = named<QGroupBox>(central, "grpLook");
        grpLook->setTitle(QStringLiteral("Look"));
        grpLook->setLayout(new QVBoxLayout);
        lblInner = named<QLabel>(grpLook, "lblInner", "Inner");
        TabPanel1 = named<QTabWidget>(central, "TabPanel1");
        for (int i = 0; i < 3; ++i) {
            // Pages are created without a parent; addTab reparents each one to the tab widget,
            // which then owns it.
            auto* page = new QWidget;
            page->setLayout(new QVBoxLayout);
            TabPanel1->addTab(page, QStringLiteral("Tab %1").arg(i));
        }
        // lblOnTab sits on page 1 to check that translation reaches the controls inside tab pages.
        lblOnTab = named<QLabel>(TabPanel1->widget(1), "lblOnTab", "On a tab");
        txtURL = named<QLineEdit>(central, "txtURL", "http://");

        Toolbar1 = addToolBar(QStringLiteral("tools"));
        Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
        tiBack = Toolbar1->addAction(QStringLiteral("Back"));
        tiBack->setObjectName(QStringLiteral("tiBack"));
        // The separator is named too, so the test can give it a key and check that it still gets
        // no text.
        tiSep = Toolbar1->addSeparator();
        tiSep->setObjectName(QStringLiteral("tiSep"));
        tiHome = Toolbar1->addAction(QStringLiteral("Home"));
        tiHome->setObjectName(QStringLiteral("tiHome"));

        menuBar()->setObjectName(QStringLiteral("MenuBar1"));
        mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
        mnuFile->setObjectName(QStringLiteral("mnuFile"));
        mnuOpen = mnuFile->addAction(QStringLiteral("Open"));
        mnuOpen->setObjectName(QStringLiteral("mnuOpen"));
        // Recent is a submenu: its own title is translated, but its action mnuRecent1 is two
        // levels below the bar.
        mnuRecent = mnuFile->addMenu(QStringLiteral("Recent"));
        mnuRecent->setObjectName(QStringLiteral("mnuRecent"));
        mnuRecent1 = mnuRecent->addAction(QStringLiteral("First"));
        mnuRecent1->setObjectName(QStringLiteral("mnuRecent1"));
        mnuHelp = menuBar()->addMenu(QStringLiteral("Help"));
        mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
        mnuAbout = mnuHelp->addAction(QStringLiteral("About"));
        mnuAbout->setObjectName(QStringLiteral("mnuAbout"));
    }
};

class TranslateForm : public ::testing::Test {
protected:
    // Each test starts with no language lines, translation turned on, no local caption and a
    // customer id other than 6.
    void SetUp() override
    {
        setMessages();
        aLangData.clear();
        bNoTrans = false;
        rbCaptionLocal.clear();
        modTessaro::rbProgName = QStringLiteral("Wimblo");
        modTessaro::rbCustID = 8286;
    }
    void TearDown() override
    {
        aLangData.clear();
        bNoTrans = false;
        // Removing the hook stops a lambda that captures one test's locals from being called after
        // that test ends.
        frmMainInitListColumns = nullptr;
        modTessaro::rbCustID = 8286;
    }
    // Splits on LF into one language line per element, the form aLangData holds.
    static QStringList lines(const QString& text) { return text.split(u'\n'); }
};

// A key is the form name in upper case, an underscore and the item's object name in upper case,
// with an index suffix for array members and tab pages. This is why "frmFixture" finds the
// FRMFIXTURE_ keys.
TEST_F(TranslateForm, EveryKindOfItemUnderItsKey)
{
    aLangData = lines(QStringLiteral(
        "<FRMFIXTURE_CAPTION>Fenster</FRMFIXTURE_CAPTION>\n"
        "<FRMFIXTURE_LBLNAME>name:</FRMFIXTURE_LBLNAME>\n"
        "<FRMFIXTURE_CMDOK>Weiter & fertig</FRMFIXTURE_CMDOK>\n"
        "<FRMFIXTURE_CHKSOUND>Ton</FRMFIXTURE_CHKSOUND>\n"
        "<FRMFIXTURE_RBICON>Symbol null</FRMFIXTURE_RBICON>\n"
        "<FRMFIXTURE_RBICON1>Symbol eins</FRMFIXTURE_RBICON1>\n"
        "<FRMFIXTURE_RBICON2>Symbol zwei</FRMFIXTURE_RBICON2>\n"
        "<FRMFIXTURE_GRPLOOK>Aussehen</FRMFIXTURE_GRPLOOK>\n"
        "<FRMFIXTURE_LBLINNER><b>Innen</b></FRMFIXTURE_LBLINNER>\n"
        "<FRMFIXTURE_TABPANEL1>Panel</FRMFIXTURE_TABPANEL1>\n"
        "<FRMFIXTURE_TABPANEL10>Reiter 0</FRMFIXTURE_TABPANEL10>\n"
        "<FRMFIXTURE_TABPANEL12>Reiter & 2</FRMFIXTURE_TABPANEL12>\n"
        "<FRMFIXTURE_LBLONTAB>Auf dem Reiter</FRMFIXTURE_LBLONTAB>\n"
        "<FRMFIXTURE_TXTURL>Nie</FRMFIXTURE_TXTURL>\n"
        "<FRMFIXTURE_TIBACK>Vor & zurück</FRMFIXTURE_TIBACK>\n"
        "<FRMFIXTURE_TISEP>Nie</FRMFIXTURE_TISEP>\n"
        "<FRMFIXTURE_TOOLBAR1_TIHOME>Nie</FRMFIXTURE_TOOLBAR1_TIHOME>\n"
        "<FRMFIXTURE_MNUFILE>&Datei</FRMFIXTURE_MNUFILE>\n"
        "<FRMFIXTURE_MNUOPEN>Ö&ffnen</FRMFIXTURE_MNUOPEN>\n"
        "<FRMFIXTURE_MNURECENT>Zuletzt</FRMFIXTURE_MNURECENT>\n"
        "<FRMFIXTURE_MNURECENT1>Nie</FRMFIXTURE_MNURECENT1>\n"
        "<FRMFIXTURE_MNUABOUT>Über</FRMFIXTURE_MNUABOUT>\n"));
    FixtureWindow w;
    translateForm(&w, QStringLiteral("frmFixture")); // mixed-case key finds upper-case items

    EXPECT_EQ(w.windowTitle(), QStringLiteral("Fenster"));
    // A translation that differs from the current text only in letter case leaves the text as it
    // was.
    EXPECT_EQ(w.lblName->text(), QStringLiteral("Name:"));
    // Buttons treat '&' as a mnemonic marker, so the translation's '&' is doubled to make it show.
    EXPECT_EQ(w.cmdOK->text(), QStringLiteral("Weiter && fertig")) << "a '&' shows as itself";
    EXPECT_EQ(w.chkSound->text(), QStringLiteral("Ton"));
    EXPECT_EQ(w.rbIcon[0]->text(), QStringLiteral("Symbol null"));
    EXPECT_EQ(w.rbIcon[1]->text(), QStringLiteral("Symbol eins"));
    EXPECT_EQ(w.rbIcon[2]->text(), QStringLiteral("Symbol zwei"));
    EXPECT_EQ(w.grpLook->title(), QStringLiteral("Aussehen"));
    EXPECT_EQ(w.lblInner->text(), QStringLiteral("<b>Innen</b>"));
    EXPECT_EQ(w.lblInner->textFormat(), Qt::PlainText) << "a translation never becomes markup";
    // A tab's key is the tab widget's key plus the tab index. Tab 1 has no key (that would be
    // TABPANEL11) and keeps its layout text.
    EXPECT_EQ(w.TabPanel1->tabText(0), QStringLiteral("Reiter 0"));
    EXPECT_EQ(w.TabPanel1->tabText(1), QStringLiteral("Tab 1"));
    EXPECT_EQ(w.TabPanel1->tabText(2), QStringLiteral("Reiter && 2")) << "a '&' shows as itself";
    EXPECT_EQ(w.lblOnTab->text(), QStringLiteral("Auf dem Reiter")) << "controls on tab pages are translated too";
    // Line edits get no caption, so their key changes nothing.
    EXPECT_EQ(w.txtURL->text(), QStringLiteral("http://"));
    // The tool button caption goes to iconText with its '&' left single.
    EXPECT_EQ(w.tiBack->iconText(), QStringLiteral("Vor & zurück")) << "the tool button's caption keeps its '&'";
    EXPECT_TRUE(w.tiSep->text().isEmpty()) << "a separator is no tool button";
    // Tool buttons are keyed by their object name alone. The key with the toolbar name in front is
    // not looked up, so Home keeps its layout text.
    EXPECT_EQ(w.tiHome->text(), QStringLiteral("Home"));
    EXPECT_EQ(w.mnuFile->title(), QStringLiteral("&Datei"));
    EXPECT_EQ(w.mnuOpen->text(), QStringLiteral("Ö&ffnen")) << "menus keep '&' as the mnemonic";
    EXPECT_EQ(w.mnuRecent->title(), QStringLiteral("Zuletzt"));
    EXPECT_EQ(w.mnuRecent1->text(), QStringLiteral("First")) << "two levels down has no key";
    EXPECT_EQ(w.mnuHelp->title(), QStringLiteral("Help"));
    EXPECT_EQ(w.mnuAbout->text(), QStringLiteral("Über"));
}

// With no lines loaded, every layout text stays and rbCaptionLocal stays empty. The frmScreenshot
// form is the exception: it still gets a fixed waiting title.
TEST_F(TranslateForm, NoLanguageKeepsLayoutTextsButTheCaptureTitle)
{
    FixtureWindow w;
    translateForm(&w, QStringLiteral("FRMFIXTURE"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Layout title"));
    EXPECT_EQ(w.lblName->text(), QStringLiteral("Name:"));
    EXPECT_EQ(w.rbIcon[1]->text(), QStringLiteral("Icon 1"));
    EXPECT_EQ(w.mnuFile->title(), QStringLiteral("&File"));
    EXPECT_TRUE(rbCaptionLocal.isEmpty());

    QWidget capture;
    translateForm(&capture, QStringLiteral("frmScreenshot"));
    EXPECT_EQ(capture.windowTitle(), QStringLiteral("Please wait while the page loads"));
}

// A second pass over the same window changes only items whose new text is not blank. The all-space
// captions for the title and lblName leave the texts from the first pass.
TEST_F(TranslateForm, BlankTitleAndSecondLanguageLeaveEarlierTexts)
{
    FixtureWindow w;
    aLangData = lines(QStringLiteral("<FRMFIXTURE_CAPTION>Fenster</FRMFIXTURE_CAPTION>\n"
                                     "<FRMFIXTURE_LBLNAME>Name:</FRMFIXTURE_LBLNAME>\n"
                                     "<FRMFIXTURE_CMDOK>Gut</FRMFIXTURE_CMDOK>"));
    translateForm(&w, QStringLiteral("FRMFIXTURE"));
    aLangData = lines(QStringLiteral("<FRMFIXTURE_CAPTION>   </FRMFIXTURE_CAPTION>\n"
                                     "<FRMFIXTURE_CMDOK>Bien</FRMFIXTURE_CMDOK>\n"
                                     "<FRMFIXTURE_LBLNAME>  </FRMFIXTURE_LBLNAME>"));
    translateForm(&w, QStringLiteral("FRMFIXTURE"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Fenster"));
    EXPECT_EQ(w.cmdOK->text(), QStringLiteral("Bien"));
    EXPECT_EQ(w.lblName->text(), QStringLiteral("Name:"));
}

// The hook runs once for each main-form translation, whatever the letter case and even with
// bNoTrans set, but not for other forms.
TEST_F(TranslateForm, MainWindowAlwaysEndsWithItsTitleHook)
{
    int calls = 0;
    frmMainInitListColumns = [&calls] { ++calls; };
    aLangData = lines(QStringLiteral("<RBPROGNAME>Wimbelino</RBPROGNAME>\n<FRMMAIN_CMDOK>Gut</FRMMAIN_CMDOK>"));

    FixtureWindow w;
    // bNoTrans skips every caption and the program-name lookup, but not the hook.
    bNoTrans = true;
    translateForm(&w, QStringLiteral("FRMMAIN"));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(w.cmdOK->text(), QStringLiteral("OK"));
    EXPECT_TRUE(rbCaptionLocal.isEmpty());

    bNoTrans = false;
    // The main form's pass stores RBPROGNAME in rbCaptionLocal.
    translateForm(&w, QStringLiteral("frmMain"));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(w.cmdOK->text(), QStringLiteral("Gut"));
    EXPECT_EQ(rbCaptionLocal, QStringLiteral("Wimbelino"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Layout title")) << "program name is a title only for customer 6";

    // Only customer id 6 makes the translated program name the window title.
    modTessaro::rbCustID = 6;
    translateForm(&w, QStringLiteral("FRMMAIN"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Wimbelino"));

    // Another form name leaves the count at 3.
    translateForm(&w, QStringLiteral("FRMOTHER"));
    EXPECT_EQ(calls, 3);
}

} // namespace
