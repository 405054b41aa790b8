#include "platform/HTMLViewer.h"

#include "platform/InputDuringWait.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QFileInfo>
#include <QPointer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>

namespace platform {

RequestBlockInterceptor::RequestBlockInterceptor(QObject* parent) : QWebEngineUrlRequestInterceptor(parent) {}

void RequestBlockInterceptor::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    if (blocker && blocker(info.requestUrl()))
        info.block(true);
}

void ServiceWorkerRefuser::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeServiceWorker)
        info.block(true);
}

namespace {

// One Kid Mode profile for all Kid Mode viewers at a time (a pop-up's page must share its
// opener's), made by the first and deleted after the last one's page: nothing of a stay's pages
// outlives the stay.
std::weak_ptr<QWebEngineProfile>& kidProfileSlot()
{
    static std::weak_ptr<QWebEngineProfile> slot;
    return slot;
}

std::shared_ptr<QWebEngineProfile> takeKidProfile()
{
    if (std::shared_ptr<QWebEngineProfile> p = kidProfileSlot().lock())
        return p;
    // No storage name: kept in memory only, like the default profile.
    auto* profile = new QWebEngineProfile;
    profile->setUrlRequestInterceptor(new ServiceWorkerRefuser(profile));
    std::shared_ptr<QWebEngineProfile> p(profile, [](QWebEngineProfile* q) { delete q; });
    kidProfileSlot() = p;
    return p;
}

} // namespace

HTMLViewerPage::HTMLViewerPage(QWebEngineProfile* profile, HTMLViewer* viewer)
    : QWebEnginePage(profile, viewer), m_viewer(viewer)
{
    // createWindow() names no address; this request does.
    connect(this, &QWebEnginePage::newWindowRequested, this, &HTMLViewerPage::takeNewWindow);
}

void HTMLViewerPage::showOwnPage(const QString& html, const QUrl& file)
{
    m_ownHtml = html.toUtf8();
    m_ownFile = file;
    // Chromium navigates to a data: address holding the page, with the file's address as the
    // page's base and address.
    setHtml(html, file);
}

void HTMLViewerPage::forgetOwnPage()
{
    m_ownHtml.clear();
    m_ownFile.clear();
}

QString HTMLViewerPage::judgedAddress(const QUrl& url, bool isMainFrame) const
{
    if (isMainFrame && !m_ownFile.isEmpty() && url.scheme() == QLatin1String("data")) {
        // The whole address, decoded: the page of showOwnPage holds exactly its bytes.
        const QByteArray data = url.toEncoded();
        const qsizetype comma = data.indexOf(',');
        if (comma >= 0 && data.left(comma).compare("data:text/html;charset=UTF-8", Qt::CaseInsensitive) == 0
            && QByteArray::fromPercentEncoding(data.mid(comma + 1)) == m_ownHtml)
            return m_ownFile.toString(QUrl::FullyEncoded);
    }
    return url.toString(QUrl::FullyEncoded);
}

bool HTMLViewerPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    const QString text = judgedAddress(url, isMainFrame);
    if (m_viewer->fireCancelLoad(text, isMainFrame))
        return false;
    // A redirect is judged, but it continues a load that has already begun: a second begin
    // would record the target in the history after the address that leads to it, and Back
    // would then land on the redirect and come straight back.
    if (isMainFrame && type != NavigationTypeRedirect)
        emit m_viewer->DocumentBegin(text);
    return true;
}

QWebEnginePage* HTMLViewerPage::createWindow(WebWindowType)
{
    // Every new window goes through newWindowRequested (takeNewWindow).
    return nullptr;
}

void HTMLViewerPage::takeNewWindow(QWebEngineNewWindowRequest& request)
{
    HTMLViewer* receiver = m_viewer->fireNewWindow();
    if (!receiver)
        return;
    const QUrl target = request.requestedUrl();
    const QString scheme = target.scheme().toLower();
    if (!target.isEmpty() && scheme != QLatin1String("http") && scheme != QLatin1String("https")
        && receiver->fireCancelLoad(target.toString(QUrl::FullyEncoded), true))
        return;
    // Chromium opens a new window only in its opener's profile.
    receiver->followProfile(profile());
    request.openIn(receiver->page());
}

QString HTMLViewerPage::leavePageQuestion()
{
    return QCoreApplication::translate(
        "QWebEnginePage", "Are you sure you want to leave this page? Changes that you made may not be saved.");
}

QStringList HTMLViewerPage::chooseFiles(FileSelectionMode mode, const QStringList& oldFiles,
                                        const QStringList& acceptedMimeTypes)
{
    // The system's file dialog shows the whole file system and can rename and delete: never
    // over Kid Mode.
    const bool refused = m_viewer->isKidMode();
    emit m_viewer->FileChoiceRequested(refused);
    if (refused)
        return {};
    beforeModalBox(m_viewer);
    return QWebEnginePage::chooseFiles(mode, oldFiles, acceptedMimeTypes);
}

void HTMLViewerPage::javaScriptAlert(const QUrl& securityOrigin, const QString& msg)
{
    // A page that repeats its box would keep the child (and the parent's Exit) behind it.
    if (m_viewer->isKidMode()) {
        emit m_viewer->PageDialogAnswered(msg, true);
        return;
    }
    beforeModalBox(m_viewer);
    QWebEnginePage::javaScriptAlert(securityOrigin, msg);
}

bool HTMLViewerPage::javaScriptConfirm(const QUrl& securityOrigin, const QString& msg)
{
    if (m_viewer->isKidMode()) {
        // Leaving is never up to the page: the time-out page must replace any page.
        const bool leave = msg == leavePageQuestion();
        emit m_viewer->PageDialogAnswered(msg, leave);
        return leave;
    }
    beforeModalBox(m_viewer);
    return QWebEnginePage::javaScriptConfirm(securityOrigin, msg);
}

bool HTMLViewerPage::javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                                      QString* result)
{
    if (m_viewer->isKidMode()) {
        emit m_viewer->PageDialogAnswered(msg, false);
        return false;
    }
    beforeModalBox(m_viewer);
    return QWebEnginePage::javaScriptPrompt(securityOrigin, msg, defaultValue, result);
}

HTMLViewer::HTMLViewer(QWidget* parent) : QWebEngineView(parent)
{
    prepareRendering();
    usePage(QWebEngineProfile::defaultProfile());
}

HTMLViewer::~HTMLViewer()
{
    // The page must go before the interceptor it points at, and before its profile.
    if (m_page) {
        m_page->setUrlRequestInterceptor(nullptr);
        delete m_page;
        m_page = nullptr;
    }
    m_kidProfile.reset();
}

void HTMLViewer::usePage(QWebEngineProfile* profile)
{
    QPointer<HTMLViewerPage> old = m_page;
    if (old)
        old->setUrlRequestInterceptor(nullptr);
    m_page = new HTMLViewerPage(profile, this);
    // The generated home page is a local file whose pictures link to web sites: without this,
    // Chromium turns a click on them into an error page. Every other local file is refused by
    // the windows' own judges before it loads.
    m_page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    if (m_interceptor)
        m_page->setUrlRequestInterceptor(m_interceptor);
    setPage(m_page);
    connect(m_page, &QWebEnginePage::loadFinished, this,
            [this](bool) { emit DocumentComplete(m_page->url().toString(QUrl::FullyEncoded)); });
    connect(m_page, &QWebEnginePage::linkHovered, this, [this](const QString& t) { emit StatusChanged(t); });
    connect(m_page, &QWebEnginePage::titleChanged, this, [this](const QString& t) { emit TitleChanged(t); });
    connect(m_page, &QWebEnginePage::windowCloseRequested, this, &HTMLViewer::CloseRequested);
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                if (status != QWebEnginePage::NormalTerminationStatus)
                    emit PageCrashed();
            });
    // The view deletes a page it owns when given another; any other owner's page goes here.
    delete old.data();
    refuseDownloads();
}

void HTMLViewer::setKidMode(bool on)
{
    m_kidMode = on;
    if (!on)
        return;
    setContextMenuPolicy(Qt::NoContextMenu);
    // The parent's browsing leaves service workers, sign-ins and cache in the default profile.
    if (!m_kidProfile) {
        m_kidProfile = takeKidProfile();
        usePage(m_kidProfile.get());
    }
}

void HTMLViewer::followProfile(QWebEngineProfile* profile)
{
    if (m_page->profile() == profile)
        return;
    std::shared_ptr<QWebEngineProfile> keep = kidProfileSlot().lock();
    if (keep.get() != profile)
        keep.reset();
    usePage(profile);
    // Only now that the old page is gone may its profile go.
    m_kidProfile = std::move(keep);
}

void HTMLViewer::refuseDownloads()
{
    if (!m_kidMode)
        return;
    // Whatever another receiver of the profile's downloads does with it, one asked for by a Kid
    // Mode page is stopped. The connection goes with the page.
    HTMLViewerPage* page = m_page;
    connect(page->profile(), &QWebEngineProfile::downloadRequested, page, [this, page](QWebEngineDownloadRequest* d) {
        if (m_kidMode && d->page() == page)
            d->cancel();
    });
}

void HTMLViewer::contextMenuEvent(QContextMenuEvent* e)
{
    // Its entries save, open windows, load link targets and show the page's source.
    if (m_kidMode) {
        e->accept();
        return;
    }
    QWebEngineView::contextMenuEvent(e);
}

bool HTMLViewer::refusesDrop(const QDropEvent* e) const
{
    if (!m_kidMode)
        return false;
    // A drag the page started has this viewer (or its drawing surface) as its source; a file,
    // address or text from another program has none.
    for (const QObject* o = e->source(); o; o = o->parent()) {
        if (o == this)
            return false;
    }
    return true;
}

bool HTMLViewer::event(QEvent* e)
{
    // The page's drawing surface is a child that Chromium may replace (a new renderer): watch
    // every child for drops, whichever of them the system hands a drop to.
    if (e->type() == QEvent::ChildAdded) {
        QObject* child = static_cast<QChildEvent*>(e)->child();
        if (child->isWidgetType())
            child->installEventFilter(this);
    }
    return QWebEngineView::event(e);
}

bool HTMLViewer::eventFilter(QObject* obj, QEvent* e)
{
    switch (e->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        if (refusesDrop(static_cast<QDropEvent*>(e))) {
            e->ignore();
            return true;
        }
        break;
    default:
        break;
    }
    return QWebEngineView::eventFilter(obj, e);
}

void HTMLViewer::dragEnterEvent(QDragEnterEvent* e)
{
    if (refusesDrop(e)) {
        e->ignore();
        return;
    }
    QWebEngineView::dragEnterEvent(e);
}

void HTMLViewer::dragMoveEvent(QDragMoveEvent* e)
{
    if (refusesDrop(e)) {
        e->ignore();
        return;
    }
    QWebEngineView::dragMoveEvent(e);
}

void HTMLViewer::dropEvent(QDropEvent* e)
{
    if (refusesDrop(e)) {
        e->ignore();
        return;
    }
    QWebEngineView::dropEvent(e);
}

void HTMLViewer::setRequestBlocker(RequestBlocker b)
{
    if (!m_interceptor) {
        m_interceptor = new RequestBlockInterceptor(this);
        m_page->setUrlRequestInterceptor(m_interceptor);
    }
    m_interceptor->blocker = std::move(b);
}

void HTMLViewer::loadURL(const QString& url)
{
    QUrl u(url);
    // A bare host name ("www.example.com") is read the way an address bar reads it.
    if (u.scheme().isEmpty())
        u = QUrl::fromUserInput(url);
    // Chromium runs a javascript: address given to load() in the page, without a navigation, and
    // navigates to the inner address of a view-source: one: neither reaches the handler as given.
    const QString scheme = u.scheme();
    if ((scheme.compare(QLatin1String("javascript"), Qt::CaseInsensitive) == 0
         || scheme.compare(QLatin1String("view-source"), Qt::CaseInsensitive) == 0)
        && fireCancelLoad(url, true))
        return;
    m_page->forgetOwnPage();
    m_page->load(u);
}

void HTMLViewer::loadFile(const QString& path)
{
    m_page->forgetOwnPage();
    m_page->load(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

void HTMLViewer::showPage(const QString& html, const QString& path)
{
    m_page->showOwnPage(html, QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

void HTMLViewer::reloadPage()
{
    m_page->triggerAction(QWebEnginePage::Reload);
}

QString HTMLViewer::currentURL() const
{
    return m_page->url().toString(QUrl::FullyEncoded);
}

bool HTMLViewer::fireCancelLoad(const QString& url, bool isMainFrame)
{
    if (!m_cancelLoad)
        return false;
    const bool cancel = m_cancelLoad(url, isMainFrame);
    if (cancel)
        emit LoadCancelled(url, isMainFrame);
    return cancel;
}

HTMLViewer* HTMLViewer::fireNewWindow()
{
    return m_newWindow ? m_newWindow() : nullptr;
}

} // namespace platform
