#include "mainwindow/frmMain.h"

#include "kidmode/KidFilter.h"
#include "kidmode/KidSession.h"
#include "kidmode/SiteList.h"
#include "kidmode/frmNewBrowser.h"
#include "kidmode/modKidBrowser.h"
#include "localization/modLanguages.h"
#include "mainwindow/MainCommands.h"
#include "mainwindow/MenuBar1.h"
#include "mainwindow/Toolbar1.h"
#include "mainwindow/modIcons.h"
#include "mainwindow/modMainForm.h"
#include "platform/HTMLViewer.h"
#include "settings/frmSettings.h"
#include "sites/frmAdd.h"
#include "sites/frmSites.h"
#include "kidmode/modDefaults.h"
#include "foundation/PrefKeys.h"
#include "foundation/modTessaro.h"
#include "foundation/modUsefulFunctions.h"
#include "foundation/modVaultmere.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QUrl>

#include <utility>

namespace {

constexpr QSize kDesignedArea(800, 500);
constexpr QSize kMinimumArea(584, 230);

// A plain area whose children keep their distance to the edges they are locked to when the area
// is resized (each resize moves or stretches them by the change in size).
class AnchorArea : public QWidget {
public:
    AnchorArea(QWidget* parent, const QSize& designed) : QWidget(parent), m_last(designed) { resize(designed); }

    enum Lock { Left = 1, Top = 2, Right = 4, Bottom = 8 };

    template <typename W>
    W* place(W* w, int left, int top, int width, int height, int locks)
    {
        w->setGeometry(left, top, width, height);
        m_items.append({w, locks});
        return w;
    }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        const int dw = width() - m_last.width();
        const int dh = height() - m_last.height();
        m_last = size();
        if (dw == 0 && dh == 0)
            return;
        for (const Item& it : m_items) {
            if (!it.w)
                continue;
            QRect r = it.w->geometry();
            if ((it.locks & Left) && (it.locks & Right))
                r.setWidth(r.width() + dw);
            else if (it.locks & Right)
                r.moveLeft(r.left() + dw);
            if ((it.locks & Top) && (it.locks & Bottom))
                r.setHeight(r.height() + dh);
            else if (it.locks & Bottom)
                r.moveTop(r.top() + dh);
            it.w->setGeometry(r);
        }
    }

private:
    struct Item {
        QPointer<QWidget> w;
        int locks;
    };
    QList<Item> m_items;
    QSize m_last;
};



// The site list's delimiters never come from input: they would split the entry when read back.
} // namespace

// ------------------------------------------------------------------ creation

frmMain* frmMain::instance()
{
    if (!s_instance)
        new frmMain;
    return s_instance;
}

frmMain* frmMain::existing()
{
    return s_instance;
}

std::unique_ptr<frmMain> frmMain::buildHidden()
{
    return std::unique_ptr<frmMain>(new frmMain(false));
}

frmMain::frmMain(bool open) : m_open(open)
{
    if (open)
        s_instance = this;
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Untitled"));
    createControls();
    if (open) {
        AddMenuHandlers();
        Event_Open();
    } else {
        openingTexts();
    }
}

void frmMain::createControls()
{
    auto* area = new AnchorArea(this, kDesignedArea);
    area->setObjectName(QStringLiteral("qt_frmMain_area"));
    area->setMinimumSize(kMinimumArea);
    area->setMaximumSize(32000, 32000);
    setCentralWidget(area);

    txtStatus = area->place(new QLabel(area), 0, 482, 800, 18, AnchorArea::Left | AnchorArea::Right | AnchorArea::Bottom);
    txtStatus->setObjectName(QStringLiteral("txtStatus"));
    txtStatus->setTextFormat(Qt::PlainText);
    txtStatus->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    txtStatus->setWordWrap(false);

    timBanner = new QTimer(this);
    timBanner->setObjectName(QStringLiteral("timBanner"));
    timBanner->setInterval(1000);

    imgBanner = area->place(new QLabel(area), 661, 14, 25, 25, 0);
    imgBanner->setObjectName(QStringLiteral("imgBanner"));
    imgBanner->setVisible(false);

    auto* frame = area->place(new AnchorArea(area, QSize(760, 480)), 20, 0, 760, 480,
                              AnchorArea::Left | AnchorArea::Top | AnchorArea::Right | AnchorArea::Bottom);
    Frame1 = frame;
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFocusPolicy(Qt::NoFocus);

    // Children of the frame: the table's window coordinates less the frame's own left edge.
    const int fx = 20;
    // The caption may run up to the address field: translations are longer than "URL:".
    lblURL = frame->place(new QLabel(QStringLiteral("URL:"), frame), 20 - fx, 11, 65, 20, AnchorArea::Left | AnchorArea::Top);
    lblURL->setObjectName(QStringLiteral("lblURL"));
    cmdGo = frame->place(new QPushButton(QStringLiteral("Go"), frame), 435 - fx, 10, 80, 22, AnchorArea::Right);
    cmdGo->setObjectName(QStringLiteral("cmdGo"));
    cmdGo->setAutoDefault(false);
    cmdGo->setDefault(false);
    txtURL = frame->place(new QLineEdit(frame), 87 - fx, 11, 336, 22, AnchorArea::Left | AnchorArea::Top | AnchorArea::Right);
    txtURL->setObjectName(QStringLiteral("txtURL"));
    // Opaque: each blink of the caret then repaints the field alone, not the frame, the area
    // and the window behind it.
    txtURL->setAutoFillBackground(true);
    HTMLViewer1 = frame->place(new platform::HTMLViewer(frame), 20 - fx, 43, 760, 437,
                               AnchorArea::Left | AnchorArea::Top | AnchorArea::Right | AnchorArea::Bottom);
    HTMLViewer1->setObjectName(QStringLiteral("HTMLViewer1"));
    txtSearch = frame->place(new QLineEdit(frame), 527 - fx, 10, 131, 22, AnchorArea::Right);
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    cmdSearch = frame->place(new QPushButton(QStringLiteral("Search"), frame), 670 - fx, 10, 94, 22, AnchorArea::Right);
    cmdSearch->setObjectName(QStringLiteral("cmdSearch"));
    cmdSearch->setAutoDefault(false);
    cmdSearch->setDefault(false);

    tbMain = new Toolbar1(this);
    addToolBar(Qt::TopToolBarArea, tbMain);

    timKiosk = new QTimer(this);
    timKiosk->setObjectName(QStringLiteral("timKiosk"));
    timKiosk->setInterval(500);

    // The shared bar goes with the window that shows it: one never opened takes a bar of its own.
    MenuBar1 = m_open ? ::MenuBar1::instance() : new ::MenuBar1(this);
    setMenuBar(MenuBar1);

    m_resizeSettle = new QTimer(this);
    m_resizeSettle->setSingleShot(true);
    m_resizeSettle->setInterval(kResizeSettleMs);
    connect(m_resizeSettle, &QTimer::timeout, this, [this] {
        // Only while the generated home page itself is shown: its columns follow the width. A
        // hidden window (Kid Mode runs) must not rewrite the page file the child's window shows.
        if (isVisible() && modKidBrowser::isHomePage(HTMLViewer1->currentURL()))
            modKidBrowser::MakeHomePage(HTMLViewer1);
    });

    // Designed size: the page area plus what the menu bar and the toolbar take.
    resize(kDesignedArea.width(),
           kDesignedArea.height() + MenuBar1->sizeHint().height() + tbMain->sizeHint().height());

    // Wiring.
    connect(cmdGo, &QPushButton::clicked, this, &frmMain::cmdGo_Action);
    connect(cmdSearch, &QPushButton::clicked, this, &frmMain::cmdSearch_Action);
    txtURL->installEventFilter(this);
    txtSearch->installEventFilter(this);
    HTMLViewer1->setCancelLoadHandler([this](const QString& url, bool main) { return HTMLViewer1_CancelLoad(url, main); });
    HTMLViewer1->setNewWindowHandler([this] { return HTMLViewer1_NewWindow(); });
    // Ad servers get nothing from this viewer either: pictures, scripts and frames included.
    KidFilter::blockAdServers(HTMLViewer1);
    connect(HTMLViewer1, &platform::HTMLViewer::DocumentBegin, this, &frmMain::HTMLViewer1_DocumentBegin);
    connect(HTMLViewer1, &platform::HTMLViewer::TitleChanged, this, &frmMain::HTMLViewer1_TitleChanged);
    connect(HTMLViewer1, &platform::HTMLViewer::StatusChanged, this, &frmMain::HTMLViewer1_StatusChanged);
    connect(timKiosk, &QTimer::timeout, this, &frmMain::timKiosk_Action);

    m_captionRetry = new QTimer(this);
    m_captionRetry->setSingleShot(true);
    m_captionRetry->setInterval(kCaptionRetryMs);
    connect(m_captionRetry, &QTimer::timeout, this, [this] {
        if (isVisible())
            setCaption();
    });
}

void frmMain::AddMenuHandlers()
{
    // The menu bar and toolbar dispatch reach this window's viewer and operations.
    MainCommands::setViewerProvider([]() -> platform::HTMLViewer* {
        frmMain* w = existing();
        return w ? w->HTMLViewer1 : nullptr;
    });
    MainCommands::setOperation(MainCommands::opAddWebsiteClick, &frmMain::AddWebsiteClick);
    MainCommands::setOperation(MainCommands::opSettings, &frmMain::Settings);
    MainCommands::setOperation(MainCommands::opSites, &frmMain::Sites);
    // The home page's builds and the translation of "FRMMAIN" refresh the title.
    modKidBrowser::setCaptionHook = [] {
        if (frmMain* w = existing())
            w->setCaption();
    };
    modLanguages::frmMainInitListColumns = [] {
        if (frmMain* w = existing())
            w->initListColumns();
    };
}

QAction* frmMain::menuItem(const QString& name) const
{
    return MenuBar1 ? MenuBar1->item(name) : nullptr;
}

// ------------------------------------------------------------------ opening, closing, resizing

void frmMain::Event_Open()
{
    modDefaults::strDefaultWebsites = modDefaults::defaultWebsites();
    handleFormOpen();
    setWindowState(windowState() | Qt::WindowMaximized);
    // The ad-server list is read once per run.
    if (modKidBrowser::aAdServers.isEmpty())
        modKidBrowser::loadAdServers();
    // This window is the main window from its first line on: the step finds HTMLViewer1.
    siteList::reloadSitesAndHomePage();
    // Whether this start goes on to Kid Mode is the start-up sequence's decision, read once from
    // the store: told so, the window stays hidden and Kid Mode starts once the opening is over.
    if (std::exchange(startInKidMode, false)) {
        timKiosk->setSingleShot(true);
        timKiosk->start();
    }
    update();
}

void frmMain::handleFormOpen()
{
    const QString key = QStringLiteral("FRMMAIN");
    modIcons::changeFormIcons(this, key);
    modLanguages::translateForm(this, key);
    Frame1->move(Frame1->x(), 0);
    modUsefulFunctions::AdjustButtons(this);
    modMainForm::Controls c;
    c.window = this;
    c.tbMain = tbMain;
    c.Frame1 = Frame1;
    c.imgBanner = imgBanner;
    c.timBanner = timBanner;
    c.txtStatus = txtStatus;
    modMainForm::initMainForm(c);
    modDoTessaro::doCustomChanges();
    modIcons::changeFormIcons(this, key);
    modUsefulFunctions::SizeFormLoad(this, key);
}

void frmMain::openingTexts()
{
    const QString key = QStringLiteral("FRMMAIN");
    modIcons::changeFormIcons(this, key);
    modLanguages::translateForm(this, key);
    modUsefulFunctions::AdjustButtons(this);
    modMainForm::Controls c;
    c.window = this;
    c.tbMain = tbMain;
    modMainForm::setMainFormTexts(c);
    // The home page's build leaves this title on the opened window.
    setCaption();
}

void frmMain::Event_Close()
{
    modProgramSpecific::eventFormUnload();
}

void frmMain::closeEvent(QCloseEvent* e)
{
    // Hidden during a stay, the window stays: closing it would end the program under the stay.
    if (modKidBrowser::bKidsMode) {
        e->ignore();
        return;
    }
    // Only the opened window's closing ends the program.
    if (m_open)
        Event_Close();
    e->accept();
}

void frmMain::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    Event_Resized();
}

void frmMain::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (m_captionUnread)
        setCaption();
}

void frmMain::Event_Resized()
{
    // Rebuilding at every step of a live resize would reload the page over and over.
    if (m_open && m_resizeSettle)
        m_resizeSettle->start();
}

// ------------------------------------------------------------------ address and search fields

bool frmMain::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::ShortcutOverride && (watched == txtURL || watched == txtSearch)) {
        // The fields claim keys of their own for editing (Ctrl+E goes to the end of the line,
        // Ctrl+K deletes to it); a menu command's shortcut wins over them. Left unaccepted, the
        // event lets the shortcut run.
        if (isMenuCommandKey(static_cast<QKeyEvent*>(e)))
            return true;
    }
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (watched == txtURL)
            return txtURL_KeyDown(key);
        if (watched == txtSearch)
            return txtSearch_KeyDown(key);
    }
    return QMainWindow::eventFilter(watched, e);
}

bool frmMain::isMenuCommandKey(const QKeyEvent* e) const
{
    if (!MenuBar1 || e->modifiers() == Qt::NoModifier)
        return false;
    const QKeySequence pressed(e->keyCombination());
    for (QAction* top : MenuBar1->actions()) {
        QMenu* m = top->menu();
        // The edit commands are what the field does itself with the same keys.
        if (!m || m == MenuBar1->menu(QStringLiteral("EditMenu")))
            continue;
        for (QAction* a : m->actions()) {
            if (a->isEnabled() && !a->shortcut().isEmpty() && a->shortcut() == pressed)
                return true;
        }
    }
    return false;
}

void frmMain::cmdGo_Action()
{
    modKidBrowser::LoadPage(txtURL->text(), HTMLViewer1);
}

bool frmMain::txtURL_KeyDown(int key)
{
    // Return only: the keypad's Enter does nothing here.
    if (key == Qt::Key_Return)
        cmdGo_Action();
    return false;
}

bool frmMain::txtSearch_KeyDown(int key)
{
    if (key == Qt::Key_Return)
        doSearch();
    return false;
}

void frmMain::cmdSearch_Action()
{
    doSearch();
}

QString frmMain::defaultSearchAddress()
{
    return prefKeys::defaultSearchAddress();
}

QString frmMain::searchAddress(const QString& words)
{
    // The words are percent-encoded, so "&", "#" and blanks stay part of the query.
    return modVaultmere::getPrefsData(prefKeys::txtSearch, defaultSearchAddress())
        + QString::fromLatin1(QUrl::toPercentEncoding(words));
}

void frmMain::doSearch()
{
    modKidBrowser::LoadPage(searchAddress(txtSearch->text()), HTMLViewer1);
}

// ------------------------------------------------------------------ the viewer's events

bool frmMain::HTMLViewer1_CancelLoad(const QString& url, bool isMainFrame)
{
    if (!modKidBrowser::isWebAddress(url))
        return false;
    if (modKidBrowser::isURLAdServer(url))
        return true;
    if (!isMainFrame)
        return false;
    // The preview: what Kid Mode would do with this page. Nothing is logged, nothing beeps.
    modKidBrowser::sCancelReason.clear();
    if (modKidBrowser::isWebsiteAccepted(url)) {
        txtStatus->setText(modLanguages::getCaption(QStringLiteral("MSG_ACCEPTED")) + QStringLiteral(" URL: ") + url);
    } else {
        txtStatus->setText(modLanguages::getCaption(QStringLiteral("MSG_REJECTED")) + QStringLiteral(" URL: ") + url
                           + QStringLiteral(" - Reason: ") + modKidBrowser::sCancelReason);
    }
    // A clicked link's address goes away with the old page, and Chromium reports that as an
    // empty status: it must not wipe the preview. A link hovered next still replaces it.
    m_viewerStatus.clear();
    return false;
}

void frmMain::HTMLViewer1_DocumentBegin(const QString& url)
{
    if (modKidBrowser::isHomePage(url)) {
        modKidBrowser::currURL = QStringLiteral("kbhomepage.html");
        txtURL->setText(QStringLiteral("http://www."));
        // The verdict was about the page left, and may no longer hold (a site added meanwhile).
        txtStatus->clear();
        return;
    }
    if (modKidBrowser::isURLHistoryWorthy(url, QString()) && !modKidBrowser::isURLAdServer(url)) {
        txtURL->setText(url);
        modKidBrowser::currURL = url;
        modKidBrowser::webAddPage(url);
    }
}

void frmMain::HTMLViewer1_TitleChanged(const QString& title)
{
    modKidBrowser::currPage = title;
}

void frmMain::HTMLViewer1_StatusChanged(const QString& text)
{
    // Chromium reports an empty status at every navigation although nothing was shown; only a
    // real change (a link hovered, or left) replaces the line, else the preview would vanish.
    if (text == m_viewerStatus)
        return;
    m_viewerStatus = text;
    txtStatus->setText(text);
}

platform::HTMLViewer* frmMain::HTMLViewer1_NewWindow()
{
    // The pop-up rule is asked about the page that asks for the window.
    const QString asking = HTMLViewer1->currentURL();
    // A refusal that sets no reason (an empty page) must not log a stale one.
    modKidBrowser::sCancelReason = modLanguages::getCaption(QStringLiteral("MSG_RULE05"));
    if (modKidBrowser::isWebsitePopupAllowed(asking)) {
        auto* pop = new frmNewBrowser(this);
        pop->show();
        return pop->HTMLViewer1;
    }
    modKidBrowser::writeLog(asking, false, modKidBrowser::sCancelReason, false, false);
    modKidBrowser::RejectPage();
    return nullptr;
}

void frmMain::timKiosk_Action()
{
    timKiosk->stop();
    if (modKidBrowser::FullscreenStart(false))
        return;
    // The store could not be read for the stay: this window stays hidden, never the way in
    // instead of Kid Mode.
    if (kidModeStartFailedHook)
        kidModeStartFailedHook();
}

// ------------------------------------------------------------------ title

QString frmMain::captionFor(const QString& user)
{
    QString base = modTessaro::rbProgramTitle;
    if (modTessaro::rbCustID == 6 && !modLanguages::rbCaptionLocal.isEmpty())
        base = modLanguages::rbCaptionLocal;
    return base + QStringLiteral(" | ") + modLanguages::getCaption(QStringLiteral("MSG_USER")) + QStringLiteral(": ") + user;
}

QString frmMain::captionText()
{
    return captionFor(modVaultmere::readCurrentUser().value_or(QString()));
}

void frmMain::setCaption()
{
    const std::optional<QString> user = modVaultmere::readCurrentUser();
    // A user the store could not give is shown as none, never as another user (the one shown
    // may no longer be current); the window asks again until the store gives it.
    setWindowTitle(captionFor(user.value_or(QString())));
    m_captionUnread = !user;
    if (!m_open)
        return;
    // Only while the window shows: a hidden one (Kid Mode runs) asks when it shows again.
    if (m_captionUnread && isVisible())
        m_captionRetry->start();
    else
        m_captionRetry->stop();
}

void frmMain::initListColumns()
{
    setCaption();
    // The window speaks another language now: a verdict in the former one goes.
    txtStatus->clear();
}

// ------------------------------------------------------------------ adding a site, other windows

QString frmMain::siteEntry(const QString& name, const QString& url, const QString& picturePath, bool sameDir,
                           bool parentDirs, bool subDirs, bool subDomains, bool parallelDirs, bool popups)
{
    return siteList::entry(name, url, picturePath, sameDir, parentDirs, subDirs, subDomains, parallelDirs, popups);
}

bool frmMain::AddWebsite(const QString& name, const QString& url, const QString& picturePath, bool sameDir,
                         bool parentDirs, bool subDirs, bool subDomains, bool parallelDirs, bool popups)
{
    return siteList::addWebsite(name, url, picturePath, sameDir, parentDirs, subDirs, subDomains, parallelDirs, popups);
}

void frmMain::AddWebsiteClick()
{
    frmAdd* w = frmAdd::instance();
    w->show();
    w->raise();
    w->activateWindow();
    w->updateForm();
}

void frmMain::KillFrmAdd()
{
    frmAdd::KillFrmAdd();
}

void frmMain::Settings()
{
    QWidget* w = frmSettings::instance();
    w->show();
    w->raise();
    w->activateWindow();
}

void frmMain::Sites()
{
    QWidget* w = frmSites::instance();
    w->show();
    w->raise();
    w->activateWindow();
}
