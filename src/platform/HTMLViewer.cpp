#include "platform/HTMLViewer.h"

#include <QCoreApplication>
#include <QFileInfo>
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

HTMLViewerPage::HTMLViewerPage(HTMLViewer* viewer)
    : QWebEnginePage(QWebEngineProfile::defaultProfile(), viewer), m_viewer(viewer)
{
}

bool HTMLViewerPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    const QString text = url.toString(QUrl::FullyEncoded);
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
    HTMLViewer* receiver = m_viewer->fireNewWindow();
    return receiver ? receiver->page() : nullptr;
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
    return QWebEnginePage::chooseFiles(mode, oldFiles, acceptedMimeTypes);
}

void HTMLViewerPage::javaScriptAlert(const QUrl& securityOrigin, const QString& msg)
{
    // A page that repeats its box would keep the child (and the parent's Exit) behind it.
    if (m_viewer->isKidMode()) {
        emit m_viewer->PageDialogAnswered(msg, true);
        return;
    }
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
    return QWebEnginePage::javaScriptConfirm(securityOrigin, msg);
}

bool HTMLViewerPage::javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                                      QString* result)
{
    if (m_viewer->isKidMode()) {
        emit m_viewer->PageDialogAnswered(msg, false);
        return false;
    }
    return QWebEnginePage::javaScriptPrompt(securityOrigin, msg, defaultValue, result);
}

HTMLViewer::HTMLViewer(QWidget* parent) : QWebEngineView(parent)
{
    m_page = new HTMLViewerPage(this);
    // The generated home page is a local file whose pictures link to web sites: without this,
    // Chromium turns a click on them into an error page. Every other local file is refused by
    // the windows' own judges before it loads.
    m_page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    setPage(m_page);
    connect(m_page, &QWebEnginePage::loadFinished, this,
            [this](bool) { emit DocumentComplete(m_page->url().toString(QUrl::FullyEncoded)); });
    connect(m_page, &QWebEnginePage::linkHovered, this, [this](const QString& t) { emit StatusChanged(t); });
    connect(m_page, &QWebEnginePage::titleChanged, this, [this](const QString& t) { emit TitleChanged(t); });
}

HTMLViewer::~HTMLViewer()
{
    // The page must go before the interceptor it points at.
    if (m_page) {
        m_page->setUrlRequestInterceptor(nullptr);
        delete m_page;
        m_page = nullptr;
    }
}

void HTMLViewer::setKidMode(bool on)
{
    m_kidMode = on;
    if (!on || m_downloadsRefused)
        return;
    m_downloadsRefused = true;
    // Whatever another receiver of the profile's downloads does with it (the parent's window may
    // take downloads), one asked for by a Kid Mode page is stopped.
    connect(m_page->profile(), &QWebEngineProfile::downloadRequested, this, [this](QWebEngineDownloadRequest* d) {
        if (m_kidMode && d->page() == m_page)
            d->cancel();
    });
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
    m_page->load(u);
}

void HTMLViewer::loadFile(const QString& path)
{
    m_page->load(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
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
