/*
 * Runs the pop-up windows opened from the Kid Mode viewer. Each pop-up judges its own loads with
 * KidFilter, logs them, and closes itself after a refused first page, a crash, a page's close
 * request, or the time limit. A static list of live windows (added in the constructor, removed in
 * the destructor) backs openWindows() and existing(). m_closeQueued marks windows on their way
 * out. Every close the class asks for goes through closeLater, queued so it never happens inside a
 * viewer callback.
 */
#include "kidmode/frmNewBrowser.h"

#include "kidmode/KidFilter.h"
#include "kidmode/KidViewer.h"
#include "kidmode/modKidBrowser.h"
#include "localization/modLanguages.h"
#include "platform/Desktops.h"
#include "platform/HTMLViewer.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTimer>

namespace {

// A function-local static, built on first use and shared by every window.
QList<frmNewBrowser*>& windows()
{
    static QList<frmNewBrowser*> list;
    return list;
}

} // namespace

frmNewBrowser::frmNewBrowser(QWidget* opener)
    : QWidget(opener, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint)
{
    setObjectName(QStringLiteral("frmNewBrowser"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Above a full-screen opener that stays on top (kiosk lock).
    if (opener && opener->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowTitle(QStringLiteral("Untitled"));
    resize(600, 400);
    setMinimumSize(600, 400);
    setMaximumSize(32000, 32000);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(platform::Desktops::onFirstMonitor(screen->availableGeometry()).center() - QPoint(300, 200));

    HTMLViewer1 = new platform::HTMLViewer(this);
    HTMLViewer1->setObjectName(QStringLiteral("HTMLViewer1"));
    HTMLViewer1->setGeometry(0, 0, 600, 380);
    KidViewer::setUp(
        HTMLViewer1, [this](const QString& url, bool main) { return HTMLViewer1_CancelLoad(url, main); },
        [this] { return HTMLViewer1_NewWindow(); });
    connect(HTMLViewer1, &platform::HTMLViewer::StatusChanged, this, &frmNewBrowser::HTMLViewer1_StatusChanged);
    connect(HTMLViewer1, &platform::HTMLViewer::TitleChanged, this, &frmNewBrowser::HTMLViewer1_TitleChanged);
    connect(HTMLViewer1, &platform::HTMLViewer::PageCrashed, this, &frmNewBrowser::HTMLViewer1_PageCrashed);
    // A page may close the window it was opened in; the window and its page go with it.
    connect(HTMLViewer1, &platform::HTMLViewer::CloseRequested, this, &frmNewBrowser::closeLater);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Checks the time-out flag once a second, so an open pop-up closes within about a second of
    // the limit.
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &frmNewBrowser::Timer1_Action);

    txtStatus = new QLabel(this);
    txtStatus->setObjectName(QStringLiteral("txtStatus"));
    txtStatus->setTextFormat(Qt::PlainText);
    txtStatus->setGeometry(0, 382, 594, 18);
    txtStatus->setAutoFillBackground(true);
    txtStatus->setStyleSheet(QStringLiteral("color: black;"));

    // Stays true until a worthy main-frame load is accepted. While it holds, a refused main-frame
    // load closes the window.
    bFirstPage = true;
    Timer1->start();
    windows().append(this);
    Event_Open();
}

frmNewBrowser::~frmNewBrowser()
{
    // Keeps the list holding only windows that still exist.
    windows().removeAll(this);
}

QList<frmNewBrowser*> frmNewBrowser::openWindows()
{
    // Returns a copy, so callers can close windows while walking it.
    return windows();
}

frmNewBrowser* frmNewBrowser::instance()
{
    if (frmNewBrowser* open = existing())
        return open;
    auto* w = new frmNewBrowser;
    w->show();
    return w;
}

frmNewBrowser* frmNewBrowser::existing()
{
    for (frmNewBrowser* w : windows()) {
        // Skips windows already queued to close; returns the first one that is not.
        if (!w->m_closeQueued)
            return w;
    }
    return nullptr;
}

std::unique_ptr<frmNewBrowser> frmNewBrowser::buildHidden()
{
    // Stops the timer but still adds the window to the shared list, so it counts in openWindows()
    // while it lives.
    auto w = std::make_unique<frmNewBrowser>();
    w->Timer1->stop();
    return w;
}

void frmNewBrowser::Event_Open()
{
}

void frmNewBrowser::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    HTMLViewer1->setGeometry(0, 0, width(), height() - 20);
    txtStatus->setGeometry(0, height() - 18, width() - 6, 18);
}

void frmNewBrowser::closeLater()
{
    // Never inside the navigation callback: the viewer is still deciding.
    if (m_closeQueued)
        return;
    // Set before queuing, so repeated requests queue only one close and existing() skips this
    // window at once.
    m_closeQueued = true;
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

bool frmNewBrowser::HTMLViewer1_CancelLoad(const QString& url, bool isMainFrame)
{
    if (modKidBrowser::bTimeout) {
        if (modKidBrowser::isTimeoutPage(url))
            return false;
        // Only a main-frame load brings the time-out page back. The QPointer drops the queued call
        // if the viewer is gone by then.
        if (isMainFrame) {
            QPointer<platform::HTMLViewer> viewer = HTMLViewer1;
            QMetaObject::invokeMethod(this, [viewer] {
                if (viewer)
                    modKidBrowser::MakeTimeoutPage(viewer);
            }, Qt::QueuedConnection);
        }
        // Everything else is cancelled past the limit, sub-frames included.
        return true;
    }
    const KidFilter::Judgement j = KidFilter::judge(url, isMainFrame);
    switch (j.verdict) {
    case KidFilter::Verdict::Pass:
        return false;
    case KidFilter::Verdict::AdServer:
        return true;
    case KidFilter::Verdict::Accepted:
        if (j.worthy) {
            bFirstPage = false;
            modKidBrowser::writeLog(url, true, QString(), false, false);
        }
        return false;
    case KidFilter::Verdict::Refused:
        break;
    }
    modKidBrowser::writeLog(url, false, modKidBrowser::sCancelReason, false, false);
    modKidBrowser::RejectPage();
    // A pop-up whose first page is refused has nothing to show, so it closes.
    if (bFirstPage && isMainFrame)
        closeLater();
    return true;
}

platform::HTMLViewer* frmNewBrowser::HTMLViewer1_NewWindow()
{
    // Returning nullptr refuses every new window a pop-up's page asks for.
    return nullptr;
}

void frmNewBrowser::HTMLViewer1_StatusChanged(const QString& text)
{
    txtStatus->setText(text);
}

void frmNewBrowser::HTMLViewer1_TitleChanged(const QString& title)
{
    setWindowTitle(title);
}

void frmNewBrowser::HTMLViewer1_PageCrashed()
{
    // A pop-up has no home page to fall back on: it goes.
    modKidBrowser::writeLog(modLanguages::getCaption(QStringLiteral("MSG_PAGECRASHED")) + QStringLiteral(": ")
                                + HTMLViewer1->currentURL(),
                            true, QString(), false, true);
    closeLater();
}

void frmNewBrowser::Timer1_Action()
{
    if (modKidBrowser::bTimeout)
        closeLater();
}
