/*
 * Runs the full-screen Kid Mode window. The constructor builds the viewer, both timers, the hidden
 * toolbar, the hidden picture buttons, the status line and the hidden password panel. Only
 * instance() calls Event_Open, which hides the main window, goes full screen, shows the picture
 * buttons and builds the home page. Every viewer load is decided in HTMLViewer1_CancelLoad, from
 * KidFilter's verdict and the time-out flag kept in modKidBrowser. m_closing gates the window's
 * end: only closeForExit sets it, and closeEvent ignores every close made without it.
 */
#include "kidmode/frmBrowser.h"

#include "kidmode/ExitPassword.h"
#include "kidmode/KidFilter.h"
#include "kidmode/KidViewer.h"
#include "kidmode/KidSession.h"
#include "kidmode/Toolbar2.h"
#include "kidmode/frmNewBrowser.h"
#include "kidmode/modKidBrowser.h"
#include "localization/modLanguages.h"
#include "platform/Desktops.h"
#include "platform/HTMLViewer.h"
#include "platform/LabelFit.h"
#include "platform/Seams.h"
#include "foundation/MainWindowHooks.h"
#include "foundation/modGlobals.h"
#include "foundation/PackagedItems.h"
#include "foundation/modTessaro.h"
#include "foundation/modUsefulFunctions.h"

#include <QAction>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace {

// Used both as the status line's height and to place the line flush with the window's bottom edge.
constexpr int kStatusHeight = 18;

QToolButton* pictureButton(QWidget* parent, const QString& name, const QImage& picture, int left)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    if (!picture.isNull()) {
        b->setIcon(QIcon(QPixmap::fromImage(picture)));
        b->setIconSize(QSize(32, 32));
    }
    // The lefts passed in (20, 123, 226, 329) are 103 points apart. With 91-point-wide buttons
    // that leaves a 12-point gap between them. All start hidden until Event_Open shows them.
    b->setGeometry(left, 10, 91, 41);
    b->setVisible(false);
    return b;
}

// A case-insensitive substring test, so a file address ending in "KBHomePage.html" matches
// "kbhomepage.html".
bool containsText(const QString& url, const char* what)
{
    return url.contains(QLatin1String(what), Qt::CaseInsensitive);
}

} // namespace

frmBrowser* frmBrowser::instance()
{
    // A window already marked as closing is not handed out again; a new one replaces it.
    // s_instance is a QPointer, so it turns null once a window deleted on close is destroyed.
    if (s_instance && !s_instance->m_closing)
        return s_instance;
    auto* w = new frmBrowser;
    // s_instance is set before Event_Open runs, so calls made during the opening that ask
    // instance() or existing() get this window instead of creating a second one.
    s_instance = w;
    w->Event_Open();
    return w;
}

frmBrowser* frmBrowser::existing()
{
    return s_instance && !s_instance->m_closing ? s_instance.data() : nullptr;
}

// With CustomizeWindowHint and only the title hint, the title bar shows no close, minimise or
// maximise buttons.
frmBrowser::frmBrowser() : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmBrowser"));
    // An accepted close destroys the window, which also clears s_instance.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Browser"));
    resize(600, 128);
    setMinimumSize(600, 128);
    setMaximumSize(32000, 32000);

    HTMLViewer1 = new platform::HTMLViewer(this);
    HTMLViewer1->setObjectName(QStringLiteral("HTMLViewer1"));
    HTMLViewer1->setGeometry(0, 0, 600, 108);
    // The two lambdas route the viewer's load-cancel question and its new-window request to this
    // window's handlers.
    KidViewer::setUp(
        HTMLViewer1, [this](const QString& url, bool main) { return HTMLViewer1_CancelLoad(url, main); },
        [this] { return HTMLViewer1_NewWindow(); });
    connect(HTMLViewer1, &platform::HTMLViewer::DocumentBegin, this, &frmBrowser::HTMLViewer1_DocumentBegin);
    connect(HTMLViewer1, &platform::HTMLViewer::DocumentComplete, this, &frmBrowser::HTMLViewer1_DocumentComplete);
    connect(HTMLViewer1, &platform::HTMLViewer::StatusChanged, this, &frmBrowser::HTMLViewer1_StatusChanged);
    connect(HTMLViewer1, &platform::HTMLViewer::TitleChanged, this, &frmBrowser::HTMLViewer1_TitleChanged);
    connect(HTMLViewer1, &platform::HTMLViewer::PageCrashed, this, &frmBrowser::HTMLViewer1_PageCrashed);

    timTimeout = new QTimer(this);
    timTimeout->setObjectName(QStringLiteral("timTimeout"));
    // A one-second tick, so the time limit is noticed at most about a second after it is reached.
    timTimeout->setInterval(1000);
    connect(timTimeout, &QTimer::timeout, this, &frmBrowser::timTimeout_Action);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Single shot: it fires once, 250 ms after start.
    Timer1->setInterval(250);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &frmBrowser::Timer1_Action);

    Toolbar21 = new Toolbar2(this);
    Toolbar21->setGeometry(0, 0, 600, 51);
    // Toolbar actions report their object name, so the toolbar and the picture buttons share the
    // same handleClick commands.
    connect(Toolbar21, &QToolBar::actionTriggered, this, [this](QAction* a) { handleClick(a->objectName()); });

    cmdBack = pictureButton(this, QStringLiteral("cmdBack"), Arrow_10(), 20);
    cmdForward = pictureButton(this, QStringLiteral("cmdForward"), Arrow_8(), 123);
    cmdHome = pictureButton(this, QStringLiteral("cmdHome"), House(), 226);
    cmdExit = pictureButton(this, QStringLiteral("cmdExit"), Delete_3(), 329);
    connect(cmdBack, &QToolButton::clicked, this, [this] { handleClick(QStringLiteral("tiBack")); });
    connect(cmdForward, &QToolButton::clicked, this, [this] { handleClick(QStringLiteral("tiForward")); });
    connect(cmdHome, &QToolButton::clicked, this, [this] { handleClick(QStringLiteral("tiHome")); });
    connect(cmdExit, &QToolButton::clicked, this, [this] { handleClick(QStringLiteral("tiExit")); });

    txtStatus = new QLabel(this);
    txtStatus->setObjectName(QStringLiteral("txtStatus"));
    txtStatus->setTextFormat(Qt::PlainText);
    txtStatus->setGeometry(0, 110, 600, kStatusHeight);
    txtStatus->setStyleSheet(QStringLiteral("color: black;"));

    rPass = new QFrame(this);
    rPass->setObjectName(QStringLiteral("rPass"));
    // This position is only a starting value; ShowPass centres the panel each time it opens.
    rPass->setGeometry(268, 522, 319, 137);
    rPass->setStyleSheet(QStringLiteral("QFrame#rPass { background: white; border: 1px solid black; }"));
    rPass->setVisible(false);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), rPass);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(223, 96, 80, 22);
    cmdOK = new QPushButton(QStringLiteral("OK"), rPass);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(131, 96, 80, 22);
    cmdOK->setDefault(true);
    txtPass = new QLineEdit(rPass);
    txtPass->setObjectName(QStringLiteral("txtPass"));
    txtPass->setEchoMode(QLineEdit::Password);
    txtPass->setGeometry(13, 48, 290, 22);
    // Lets Return or Enter in the password field run CheckPass (see eventFilter).
    txtPass->installEventFilter(this);
    lblWait = new QLabel(rPass);
    lblWait->setObjectName(QStringLiteral("lblWait"));
    lblWait->setTextFormat(Qt::PlainText);
    lblWait->setGeometry(14, 73, 289, 16);
    lblWait->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    lblWait->setVisible(false);
    StaticText1 = new QLabel(QStringLiteral("Please enter your password to continue:"), rPass);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setGeometry(14, 15, 289, 20);
    StaticText1->setAttribute(Qt::WA_TranslucentBackground);
    StaticText1->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    connect(cmdOK, &QPushButton::clicked, this, &frmBrowser::CheckPass);
    connect(cmdCancel, &QPushButton::clicked, this, &frmBrowser::HidePass);
    setTabOrder(txtPass, cmdOK);
    setTabOrder(cmdOK, cmdCancel);

    // Both timers run from the window's creation.
    timTimeout->start();
    Timer1->start();
}

// Stops the two timers the constructor started, so the hidden copy never checks the limit or
// rebuilds a home page. Event_Open is skipped, so nothing goes full screen or loads. s_instance is
// never set, so instance() and existing() do not see this copy.
std::unique_ptr<frmBrowser> frmBrowser::buildHidden()
{
    std::unique_ptr<frmBrowser> w(new frmBrowser);
    w->timTimeout->stop();
    w->Timer1->stop();
    w->openingTexts();
    return w;
}

void frmBrowser::openingTexts()
{
    // Texts are translated before StaticText1 is fitted, because a translation may be longer than
    // the original. The title is set after the translation pass, so it ends as the program name.
    modUsefulFunctions::AdjustButtons(this);
    modLanguages::translateForm(this, QStringLiteral("FRMBROWSER"));
    platform::fitTextToWidth(StaticText1);
    setWindowTitle(modTessaro::rbProgName);
}

void frmBrowser::Event_Open()
{
    openingTexts();
    mainWindow::setVisible(false);
    // Cover the first monitor even where no window manager honours the full-screen state (the
    // others are covered for the stay); a manager makes it full screen on the monitor it is on.
    if (const QList<QRect> monitors = platform::Desktops::monitors(); !monitors.isEmpty())
        setGeometry(monitors.first());
    showFullScreen();
    // Full screen shows no window toolbar; the picture buttons give the same commands.
    Toolbar21->setVisible(false);
    cmdBack->setVisible(true);
    cmdForward->setVisible(true);
    cmdHome->setVisible(true);
    cmdExit->setVisible(true);
    // Set before layoutControls so the viewer moves below the buttons. From here on, changeEvent's
    // full-screen guard is also armed.
    m_viewerPlaced = true;
    layoutControls();
    // Pages are loaded, the home page is built, and then the start time is recorded, so the time
    // limit counts from that moment.
    modKidBrowser::LoadPages();
    modKidBrowser::MakeHomePage(HTMLViewer1);
    modKidBrowser::dStartedBrowsing = modKidBrowser::kidNow();
}

void frmBrowser::layoutControls()
{
    // The viewer fills the window below the picture buttons once the window is open; before,
    // it keeps its layout place (20 points above the bottom edge).
    const int top = m_viewerPlaced ? cmdHome->y() + cmdHome->height() + 5 : 0;
    // Example: the buttons sit at y 10 and are 41 high, so top is 56. In a window 1080 high the
    // viewer is 1024 high and reaches the bottom edge. Before placement, the viewer starts at 0
    // and is height minus 20.
    const int bottomMargin = m_viewerPlaced ? 0 : 20;
    HTMLViewer1->setGeometry(0, top, width(), qMax(0, height() - top - bottomMargin));
    // The status line lies over the viewer's last 18 points and is raised above it. rPass is
    // raised last so the password panel stays above the status line.
    txtStatus->setGeometry(0, height() - kStatusHeight, width(), kStatusHeight);
    txtStatus->raise();
    rPass->raise();
}

void frmBrowser::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    layoutControls();
}

void frmBrowser::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // Full screen holds for the stay, kiosk lock or not: a manager that drops the state (as it
    // may when the viewer's first page makes Qt create the native window again) or a request
    // from outside to maximise or restore is undone. Minimising is the kiosk lock's to refuse.
    const auto leftFullScreen = [this] { return !(windowState() & (Qt::WindowFullScreen | Qt::WindowMinimized)); };
    if (e->type() == QEvent::WindowStateChange && m_viewerPlaced && !m_closing && leftFullScreen()) {
        // Deferred so the state change finishes first. The check is repeated because the window
        // may have started closing or returned to full screen meanwhile. With this window as
        // context, the call is dropped if the window is destroyed.
        QTimer::singleShot(0, this, [this, leftFullScreen] {
            if (!m_closing && leftFullScreen())
                showFullScreen();
        });
    }
}

void frmBrowser::closeEvent(QCloseEvent* e)
{
    if (!m_closing) {
        // Only the end of Kid Mode closes this window.
        e->ignore();
        return;
    }
    // Timers stop and the main window reappears before accept. Accepting then deletes this window
    // through WA_DeleteOnClose.
    Event_Close();
    e->accept();
}

void frmBrowser::Event_Close()
{
    timTimeout->stop();
    Timer1->stop();
    mainWindow::setVisible(true);
}

void frmBrowser::closeForExit()
{
    // The flag must be set before close() so closeEvent accepts. If the close is still refused, it
    // is reset so instance() keeps returning this window.
    m_closing = true;
    if (!close())
        m_closing = false;
}

bool frmBrowser::eventFilter(QObject* obj, QEvent* ev)
{
    if (obj == txtPass && ev->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(ev)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            CheckPass();
        // The key goes on to the field as usual.
    }
    // Returns the base class's answer, so the key press is not consumed here.
    return QWidget::eventFilter(obj, ev);
}

bool frmBrowser::refuse(const QString& url)
{
    // Logs the address as refused with whatever sCancelReason holds at this moment, then calls
    // RejectPage. It always returns true, so the caller cancels the load.
    modKidBrowser::writeLog(url, false, modKidBrowser::sCancelReason, false, false);
    modKidBrowser::RejectPage();
    return true;
}

// Returning true cancels the load. Past the time limit, the time-out page gets false and any other
// address gets true.
bool frmBrowser::HTMLViewer1_CancelLoad(const QString& url, bool isMainFrame)
{
    // At the time limit only the generated time-out page (by its file address) loads.
    if (modKidBrowser::bTimeout)
        return !modKidBrowser::isTimeoutPage(url);
    const KidFilter::Judgement j = KidFilter::judge(url, isMainFrame);
    switch (j.verdict) {
    // Pass loads without a log entry, and AdServer is cancelled without one. Accepted loads are
    // logged as allowed only when the judgement marks them worthy.
    case KidFilter::Verdict::Pass:
        return false;
    case KidFilter::Verdict::AdServer:
        return true;
    case KidFilter::Verdict::Accepted:
        if (j.worthy)
            modKidBrowser::writeLog(url, true, QString(), false, false);
        return false;
    case KidFilter::Verdict::Refused:
        break;
    }
    return refuse(url);
}

// Returns the viewer that should hold the pop-up, or nullptr to refuse it.
platform::HTMLViewer* frmBrowser::HTMLViewer1_NewWindow()
{
    // The pop-up rule is asked about the page that asks for the window.
    const QString asking = HTMLViewer1->currentURL();
    // A refusal that sets no reason (an empty page) must not log a stale one.
    modKidBrowser::sCancelReason = modLanguages::getCaption(QStringLiteral("MSG_RULE05"));
    bool allowed = modKidBrowser::isWebsitePopupAllowed(asking);
    // Each pop-up holds a page of its own: a site that opens them without end would fill memory.
    if (allowed && frmNewBrowser::openWindows().size() >= frmNewBrowser::kMaxOpen) {
        modKidBrowser::sCancelReason = modLanguages::getCaption(QStringLiteral("MSG_RULE06"));
        allowed = false;
    }
    if (!allowed) {
        modKidBrowser::writeLog(asking, false, modKidBrowser::sCancelReason, false, false);
        modKidBrowser::RejectPage();
        return nullptr;
    }
    // Parented to this window: it is destroyed with it, and it copies a stay-on-top flag from it.
    auto* pop = new frmNewBrowser(this);
    pop->show();
    return pop->HTMLViewer1;
}

void frmBrowser::HTMLViewer1_DocumentBegin(const QString& url)
{
    // The generated home page is neither recorded in the history nor kept as currURL.
    if (containsText(url, "kbhomepage.html"))
        return;
    // Only addresses worth keeping that are not ad servers update currURL and the history.
    if (modKidBrowser::isURLHistoryWorthy(url, QString()) && !modKidBrowser::isURLAdServer(url)) {
        currURL = url;
        modKidBrowser::webAddPage(url);
    }
}

void frmBrowser::HTMLViewer1_DocumentComplete(const QString& url)
{
    // Clears the home-page loading flag when the home page finishes.
    if (containsText(url, "kbhomepage.html"))
        modGlobals::bLoadingHomePage = false;
}

void frmBrowser::HTMLViewer1_StatusChanged(const QString& text)
{
    txtStatus->setText(text);
}

void frmBrowser::HTMLViewer1_TitleChanged(const QString& title)
{
    modKidBrowser::currPage = title;
}

void frmBrowser::HTMLViewer1_PageCrashed()
{
    modKidBrowser::writeLog(modLanguages::getCaption(QStringLiteral("MSG_PAGECRASHED")) + QStringLiteral(": ")
                                + HTMLViewer1->currentURL(),
                            true, QString(), false, true);
    // The next load starts a new renderer; not from inside the viewer's own signal. Past the
    // time limit only the time-out page may come back.
    QMetaObject::invokeMethod(this, [this] {
        if (m_closing)
            return;
        if (modKidBrowser::bTimeout)
            modKidBrowser::MakeTimeoutPage(HTMLViewer1);
        else
            modKidBrowser::webHome(HTMLViewer1);
    }, Qt::QueuedConnection);
}

void frmBrowser::Timer1_Action()
{
    // The opening built the home page already: again only when the window's size has settled
    // to another column count since.
    if (!modKidBrowser::homePageFits(HTMLViewer1))
        modKidBrowser::MakeHomePage(HTMLViewer1);
}

void frmBrowser::timTimeout_Action()
{
    // Once bTimeout is set, every tick only restores the time-out page. The limit is not measured
    // again.
    if (modKidBrowser::bTimeout) {
        // Past the limit the page has no say: whatever took the time-out page's place, it comes back.
        if (!modKidBrowser::isTimeoutPage(HTMLViewer1->currentURL()))
            modKidBrowser::MakeTimeoutPage(HTMLViewer1);
        return;
    }
    if (!modKidBrowser::stay.timeLimitOn) {
        // With no time limit the timer stops, and nothing in this file starts it again.
        timTimeout->stop();
        return;
    }
    modKidBrowser::dStoppedBrowsing = modKidBrowser::kidNow();
    // Example: with a 30-minute limit, 29 elapsed minutes returns here. At 30, 30 is not below 30,
    // so the time-out page is made.
    const int minutes = modKidBrowser::elapsedMinutes(modKidBrowser::dStartedBrowsing, modKidBrowser::dStoppedBrowsing);
    if (minutes < modKidBrowser::stay.timeLimitMinutes)
        return;
    modKidBrowser::MakeTimeoutPage(HTMLViewer1);
    // From now on, HTMLViewer1_CancelLoad cancels every load except the time-out page.
    modKidBrowser::bTimeout = true;
    modKidBrowser::writeLog(modLanguages::getCaption(QStringLiteral("MSG_TIMEOUT")), true, QString(), false, true);
    modKidBrowser::writeLog(modLanguages::getCaption(QStringLiteral("MSG_TOTAL")) + QStringLiteral(": ")
                                + QString::number(minutes) + QLatin1Char(' ')
                                + modLanguages::getCaption(QStringLiteral("MSG_MINUTES")),
                            true, QString(), false, true);
}

void frmBrowser::handleClick(const QString& name)
{
    // A case-insensitive match. Any other name, such as the separator's "ToolItem1", runs nothing.
    auto is = [&name](const char* cmd) { return name.compare(QLatin1String(cmd), Qt::CaseInsensitive) == 0; };
    if (is("tiBack"))
        modKidBrowser::webBack(HTMLViewer1);
    else if (is("tiForward"))
        modKidBrowser::webForward(HTMLViewer1);
    else if (is("tiHome"))
        modKidBrowser::webHome(HTMLViewer1);
    else if (is("tiExit"))
        modKidBrowser::QueryFullscreenEnd();
}

void frmBrowser::ShowPass()
{
    const int cx = width() / 2;
    const int cy = height() / 2;
    // Centres the panel. Example: a 1920×1080 window and the 319×137 panel give x 960−159.5, cut
    // to 800, and y 540−68.5, cut to 471.
    rPass->move(static_cast<int>(cx - rPass->width() / 2.0), static_cast<int>(cy - rPass->height() / 2.0));
    rPass->setVisible(true);
    rPass->raise();
    txtPass->clear();
    txtPass->setFocus();
    // The viewer is hidden while the panel is up, so the page cannot take input until HidePass
    // shows it again.
    HTMLViewer1->setVisible(false);
    txtPass->setFocus();
}

void frmBrowser::CheckPass()
{
    // Passes the typed text and this window to modKidBrowser, which decides what follows.
    modKidBrowser::ExitWithPassword(txtPass->text(), this);
}

void frmBrowser::HidePass()
{
    // Undoes ShowPass: the panel goes and the viewer comes back.
    rPass->setVisible(false);
    HTMLViewer1->setVisible(true);
}
