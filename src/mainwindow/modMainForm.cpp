/*
 * Fits the main window to the program identity held in modTessaro and dispatches its global menu
 * and toolbar commands. initMainForm stores the controls in `controls` and wires the banner timer
 * and picture box once. It then records Frame1's place, sets the title and website buttons, starts
 * the banner and lays out the status line. The handlers run later from that stored state:
 * handleTbMainClickGlobal reads the caption and URL lists that initMainForm split, and the banner
 * handlers read modBanner's index and array.
 */
#include "mainwindow/modMainForm.h"

#include "kidmode/modKidBrowser.h"
#include "languagefiles/frmHelp.h"
#include "languagefiles/frmLangs.h"
#include "localization/modLanguages.h"
#include "mainwindow/MainCommands.h"
#include "mainwindow/frmAbout.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/modBanner.h"
#include "mainwindow/modSocial.h"
#include "platform/Seams.h"
#include "foundation/modTessaro.h"

#include <QAction>
#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QWidget>

namespace modMainForm {

namespace {

// Case-insensitive match of an item name against a command: "MNUABOUTTHIS" matches "mnuAboutThis".
bool is(const QString& name, const char* command)
{
    return name.compare(QLatin1String(command), Qt::CaseInsensitive) == 0;
}

// Raises and activates as well as showing, so a window that is already open comes to the front; a
// null instance is ignored.
void showWindow(QWidget* w)
{
    if (!w)
        return;
    w->show();
    w->raise();
    w->activateWindow();
}

// A press on the banner box follows its link.
class BannerPress : public QObject {
public:
    using QObject::QObject;
    // Returns false so the press still reaches the label after the link is followed.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonPress)
            handleBannerMousedown();
        return false;
    }
};

void wireBanner(const Controls& c)
{
    // The dynamic property marks a control as already wired, so a second initMainForm call neither
    // connects the timeout twice nor stacks another filter.
    if (c.timBanner && !c.timBanner->property("wimbloBannerWired").toBool()) {
        c.timBanner->setProperty("wimbloBannerWired", true);
        QObject::connect(c.timBanner, &QTimer::timeout, c.timBanner, [] { handleTimBanner(); });
    }
    if (c.imgBanner && !c.imgBanner->property("wimbloBannerWired").toBool()) {
        c.imgBanner->setProperty("wimbloBannerWired", true);
        // The filter is parented to the label and is deleted with it.
        c.imgBanner->installEventFilter(new BannerPress(c.imgBanner));
    }
}

#ifdef Q_OS_MACOS
QMenuBar* windowMenuBar(QWidget* window)
{
    if (!window)
        return nullptr;
    if (QMenuBar* bar = window->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly))
        return bar;
    return window->findChild<QMenuBar*>();
}
#endif

void openWebAddress(const QString& address)
{
    platform::openExternal(QUrl(address));
}

} // namespace

namespace {

// Adds a comma only when it is missing, so "A,B" and "A,B," both split into "A", "B" and an empty
// last piece, which the callers count on.
QString withTrailingComma(QString list)
{
    if (!list.endsWith(QLatin1Char(',')))
        list += QLatin1Char(',');
    return list;
}

} // namespace

void setMainFormTexts(const Controls& c)
{
    QWidget* window = c.window;

    // Title.
    if (window) {
        // With no identity title the program name is used; customer 6 with a non-blank local
        // caption gets that caption; otherwise the identity title is used.
        if (modTessaro::rbProgramTitle.isEmpty())
            window->setWindowTitle(modTessaro::rbProgName);
        else if (modTessaro::rbCustID == 6 && !modLanguages::rbCaptionLocal.trimmed().isEmpty())
            window->setWindowTitle(modLanguages::rbCaptionLocal);
        else
            window->setWindowTitle(modTessaro::rbProgramTitle);
    }

    // The website button: the product website's caption, or gone when there is none.
    QIcon websiteIcon;
    if (window) {
        for (QToolBar* bar : window->findChildren<QToolBar*>()) {
            for (QAction* a : bar->actions()) {
                if (a->objectName().compare(QLatin1String("tbWebsite"), Qt::CaseInsensitive) != 0)
                    continue;
                // The icon is read before a possible removal, so the extra website buttons still
                // get it when the main website button goes.
                websiteIcon = a->icon();
                if (!modTessaro::rbWebsiteCaption.isEmpty())
                    a->setText(modTessaro::rbWebsiteCaption);
                else
                    bar->removeAction(a);
            }
        }
    }

    // One button per extra website of the identity.
    if (c.tbMain && !modTessaro::rbSecondaryWebsites.isEmpty() && !modTessaro::rbSecondaryURLs.isEmpty()) {
        const QStringList captions = withTrailingComma(modTessaro::rbSecondaryWebsites).split(QLatin1Char(','));
        // The loop stops one short of the trailing empty piece: "News,Shop" gives buttons News and
        // Shop, named tbWebsite0 and tbWebsite1.
        for (int k = 0; k < captions.size() - 1; ++k) {
            auto* button = new QAction(c.tbMain);
            button->setText(captions.at(k).trimmed());
            button->setObjectName(QStringLiteral("tbWebsite") + QString::number(k));
            button->setIcon(websiteIcon);
            c.tbMain->addAction(button);
        }
    }
}

void initMainForm(const Controls& c)
{
    // Kept for later calls that take no controls, such as hideFileMenu.
    controls = c;
    wireBanner(c);

    // 1. The frame's designed place, which the banner placement starts from.
    if (c.Frame1) {
        modBanner::iOrigTop = c.Frame1->y();
        modBanner::iOrigLeft = c.Frame1->x();
    }

    // 2. to 4. Title and website buttons.
    setMainFormTexts(c);
    // The extra websites' lists, which their buttons' clicks read.
    if (!modTessaro::rbSecondaryWebsites.isEmpty() && !modTessaro::rbSecondaryURLs.isEmpty()) {
        // The lists are stored back in the same comma form as the buttons were made from, so
        // button tbWebsiteK lines up with rbAWebUrls[K].
        modTessaro::rbSecondaryWebsites = withTrailingComma(modTessaro::rbSecondaryWebsites);
        modTessaro::rbSecondaryURLs = withTrailingComma(modTessaro::rbSecondaryURLs);
        modTessaro::rbAWebCaptions = modTessaro::rbSecondaryWebsites.split(QLatin1Char(','));
        modTessaro::rbAWebUrls = modTessaro::rbSecondaryURLs.split(QLatin1Char(','));
    }

    // 5. Banner.
    if (modTessaro::rbBanner) {
        if (modBanner::getBannerData()) {
            // The first banner is shown with a zeroed tick count, so the first rotation comes a
            // full bannerRotateSeconds later.
            modBanner::bannerIndex = 0;
            modBanner::iTimBanner = 0;
            modBanner::loadBanner();
            if (c.imgBanner)
                c.imgBanner->setVisible(true);
            if (modBanner::bannerRotate && c.timBanner) {
                // One tick per second; handleTimBanner counts the ticks up to bannerRotateSeconds.
                c.timBanner->setInterval(1000);
                c.timBanner->setSingleShot(false);
                c.timBanner->start();
            }
        }
    } else if (c.imgBanner) {
        c.imgBanner->setVisible(false);
    }

    // 6. Status line beside the social-network icons.
    const int icons = modSocial::arrangeSocialIcons();
    if (QWidget* status = c.txtStatus) {
        QWidget* area = status->parentWidget() ? status->parentWidget() : c.window.data();
        // Each social icon takes 22 pixels and another 22 come before the text. The width fills
        // the parent less a 4-pixel margin: a 600-wide area with no icons gives x 22 and width
        // 574.
        const int left = 22 * icons + 22;
        const int width = (area ? area->width() : status->width()) - left - 4;
        status->setGeometry(left, status->y(), width, status->height());
    }

    // 7. File menu.
    hideFileMenu();
}

void hideFileMenu()
{
#ifdef Q_OS_MACOS
    // Preferences and Quit stand in the application menu there.
    if (QMenuBar* bar = windowMenuBar(controls.window)) {
        for (QAction* top : bar->actions()) {
            const QString name = top->menu() ? top->menu()->objectName() : top->objectName();
            if (name.compare(QLatin1String("FileMenu"), Qt::CaseInsensitive) == 0) {
                top->setVisible(false);
                break;
            }
        }
    }
#endif
}

void handleMenuGlobal(const QString& itemName)
{
    if (is(itemName, "mnuAboutThis")) {
        showWindow(frmAbout::instance());
    } else if (is(itemName, "mnuChangeLanguages")) {
        // The QPointer turns null once the stored window is destroyed, and then frmMain's instance
        // is used.
        QWidget* main = controls.window;
        if (!main)
            main = frmMain::instance();
        // These are set before the languages window is shown, so it finds them when it opens.
        modLanguages::frmCalling = main;
        modLanguages::frmCallingName = QStringLiteral("FRMMAIN");
        showWindow(frmLangs::instance());
    } else if (is(itemName, "mnuViewHelp")) {
        showWindow(frmHelp::instance());
    }
}

bool handleTbMainClickGlobal(const QString& itemName)
{
    if (is(itemName, "tbWebsite")) {
        // Returns true even with no address, so the button never falls through to the program's
        // own commands.
        if (!modTessaro::rbWebsiteURL.isEmpty())
            openWebAddress(modTessaro::rbWebsiteURL + modLanguages::googleLangString());
        return true;
    }
    // "tbWebsite" and a decimal number: that extra website, when the identity gave its address.
    static const QLatin1String prefix("tbWebsite");
    // "tbWebsite2" gives k 2, while "tbWebsite02" and "tbWebsite+2" fail the comparison with
    // QString::number and go on to handleTbMainClick.
    if (itemName.size() > prefix.size() && itemName.startsWith(prefix, Qt::CaseInsensitive)) {
        bool ok = false;
        const QString digits = itemName.mid(prefix.size());
        const int k = digits.toInt(&ok);
        if (ok && k >= 0 && digits == QString::number(k)) {
            // An index past the list or a blank entry, such as the split's trailing empty piece,
            // is consumed without opening anything.
            if (k < modTessaro::rbAWebUrls.size() && !modTessaro::rbAWebUrls.at(k).trimmed().isEmpty())
                openWebAddress(modTessaro::rbAWebUrls.at(k) + modLanguages::googleLangString());
            return true;
        }
    }
    return modProgramSpecific::handleTbMainClick(itemName);
}

void handleTimBanner()
{
    if (modBanner::bannerArray.empty())
        return;
    // With bannerRotateSeconds 5 the banner changes on every fifth tick; with 0 or less it changes
    // on every tick.
    ++modBanner::iTimBanner;
    if (modBanner::iTimBanner >= modBanner::bannerRotateSeconds) {
        modBanner::iTimBanner = 0;
        ++modBanner::bannerIndex;
        // Past the end it wraps to the first banner; a negative index is reset too.
        if (modBanner::bannerIndex < 0 || static_cast<size_t>(modBanner::bannerIndex) >= modBanner::bannerArray.size())
            modBanner::bannerIndex = 0;
        modBanner::loadBanner();
    }
}

void handleBannerMousedown()
{
    const int i = modBanner::bannerIndex;
    // An index outside the array or a null entry leaves nothing to open.
    if (i < 0 || static_cast<size_t>(i) >= modBanner::bannerArray.size())
        return;
    const auto& banner = modBanner::bannerArray[static_cast<size_t>(i)];
    if (!banner)
        return;
    // The list comes from outside: only web addresses are handed to the system's opener.
    const QUrl link(banner->LinkURL);
    const QString scheme = link.scheme().toLower();
    // Links that do not parse, and schemes such as file, are dropped.
    if (link.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
        platform::openExternal(link);
}

} // namespace modMainForm

namespace modProgramSpecific {

bool handleTbMainClick(const QString& itemName)
{
    // This local lambda shadows the file's helper with the same case-insensitive test, bound to
    // itemName.
    auto is = [&itemName](const char* c) { return itemName.compare(QLatin1String(c), Qt::CaseInsensitive) == 0; };
    if (is("tiFullscreen")) {
        MainCommands::runOperation(MainCommands::opFullscreenStart);
    } else if (is("tiBack") || is("tiForward") || is("tiHome")) {
        // Without a main viewer the navigation buttons do nothing but still count as handled.
        if (platform::HTMLViewer* v = MainCommands::mainViewer()) {
            if (is("tiBack"))
                modKidBrowser::webBack(v);
            else if (is("tiForward"))
                modKidBrowser::webForward(v);
            else
                modKidBrowser::webHome(v);
        }
    } else if (is("tiAddWebsite")) {
        MainCommands::runOperation(MainCommands::opAddWebsiteClick);
    } else if (is("tiSettings")) {
        MainCommands::runOperation(MainCommands::opSettings);
    } else if (is("tiSites")) {
        MainCommands::runOperation(MainCommands::opSites);
    } else {
        return false;
    }
    return true;
}

} // namespace modProgramSpecific
