#pragma once
// The HTML viewer control: a QWebEngineView whose page turns Chromium's decision hooks into
// the viewer events the windows handle (CancelLoad, DocumentBegin, DocumentComplete, NewWindow,
// StatusChanged, TitleChanged). The owning window installs handlers; with none installed the
// viewer accepts every load and refuses every new window.
#include <QString>
#include <QUrl>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <functional>
#include <memory>

namespace platform {

class HTMLViewer;

// Drops every request (page, frame, image, script, XHR) whose address the blocker names.
class RequestBlockInterceptor : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    explicit RequestBlockInterceptor(QObject* parent = nullptr);
    std::function<bool(const QUrl&)> blocker;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;
};

// Refuses every service worker's script: a worker could answer a judged address with a page from
// anywhere. Set on the Kid Mode profile.
class ServiceWorkerRefuser : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;
};

// The page behind every viewer: owns the navigation, new-window, file-choice and page-dialog
// decisions.
class HTMLViewerPage : public QWebEnginePage {
    Q_OBJECT
public:
    HTMLViewerPage(QWebEngineProfile* profile, HTMLViewer* viewer);
    // Shows html as the page of the local file at file (see HTMLViewer::showPage).
    void showOwnPage(const QString& html, const QUrl& file);
    // Forgets the page of showOwnPage: the viewer was told to load something else.
    void forgetOwnPage();
    // The question Chromium asks through javaScriptConfirm before a page with a beforeunload
    // handler is left.
    static QString leavePageQuestion();

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList& oldFiles,
                            const QStringList& acceptedMimeTypes) override;
    void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                          QString* result) override;

private:
    void takeNewWindow(QWebEngineNewWindowRequest& request);

    // The address a navigation is judged and reported by: the file's address for the navigation
    // to the page of showOwnPage, else url itself.
    QString judgedAddress(const QUrl& url, bool isMainFrame) const;

    HTMLViewer* m_viewer;
    // The last page of showOwnPage and the file it stands for.
    QByteArray m_ownHtml;
    QUrl m_ownFile;
};

class HTMLViewer : public QWebEngineView {
    Q_OBJECT
public:
    // True cancels the load. Called for every navigation, main frame and frames, redirects included.
    // DocumentBegin follows once per accepted main-frame load (not again for its redirects).
    using CancelLoadHandler = std::function<bool(const QString& url, bool isMainFrame)>;
    // The viewer that receives the new page, or nullptr to refuse the new window. An address the
    // new window is opened on that is not http(s) is put to the receiver's cancel-load handler
    // first (Chromium asks about none of data:, about: or another program's scheme there); when
    // it cancels, the receiver gets no page.
    using NewWindowHandler = std::function<HTMLViewer*()>;
    // True drops the request silently (ad servers).
    using RequestBlocker = std::function<bool(const QUrl& url)>;

    explicit HTMLViewer(QWidget* parent = nullptr);
    ~HTMLViewer() override;

    // Picks how pages are drawn, once, after the application object exists and before the first
    // page: Qt Quick's software renderer where OpenGL is only a software rasteriser or missing.
    // The first viewer calls it too.
    static void prepareRendering();
    static bool drawsInSoftware();
    // A GL_RENDERER text naming a rasteriser that runs on the processor.
    static bool isSoftwareRasteriser(const QByteArray& glRenderer);

    void setCancelLoadHandler(CancelLoadHandler h) { m_cancelLoad = std::move(h); }
    void setNewWindowHandler(NewWindowHandler h) { m_newWindow = std::move(h); }
    void setRequestBlocker(RequestBlocker b);
    // A Kid Mode viewer opens no dialog for its page: a file field gets an empty choice, alert,
    // confirm and prompt are answered at once without a box (confirm and prompt as cancelled),
    // and the question whether to leave a page is always answered with leave. Its downloads
    // are cancelled, whoever else takes downloads. It shows no context menu and takes no drop
    // that comes from outside its own page. Its page lives in the Kid Mode profile, which
    // registers no service workers and shares nothing with the parent's viewers (unless it
    // receives a new window of a viewer of another profile); set it before the first load
    // (turning it on gives the viewer a new page).
    void setKidMode(bool on);
    bool isKidMode() const { return m_kidMode; }

    // Loads an address as given (no scheme is added). An address that Chromium would not hand
    // to the cancel-load handler as given (javascript:, view-source:) is put to it first.
    void loadURL(const QString& url);
    // Loads a local file by its path.
    void loadFile(const QString& path);
    // Shows a page the program made, from memory, as the page of the local file at path (where
    // that file could not be written): the cancel-load handler is asked about the file's address
    // and nothing else, the page's address is the file's, and its pictures are found beside it.
    // Only a main-frame load of exactly that content gets that address (the program's own page,
    // also when reloaded or gone back to); any other data: address is judged as itself.
    void showPage(const QString& html, const QString& path);
    void reloadPage();
    // The address of the page shown (or being shown), as text.
    QString currentURL() const;
    int width() const { return QWidget::width(); }

    // Gives the viewer a new page in profile, unless its page is there already (a new window's
    // page must be in its opener's).
    void followProfile(QWebEngineProfile* profile);

    // Used by the page; public so that the page can reach them.
    bool fireCancelLoad(const QString& url, bool isMainFrame);
    HTMLViewer* fireNewWindow();

signals:
    void DocumentBegin(const QString& url);
    void DocumentComplete(const QString& url);
    void StatusChanged(const QString& text);
    void TitleChanged(const QString& title);
    // A navigation the cancel-load handler refused (for tests and status).
    void LoadCancelled(const QString& url, bool isMainFrame);
    // The page asked for files (a file field, a folder or save picker); refused in Kid Mode.
    void FileChoiceRequested(bool refused);
    // A page dialog (alert, confirm, prompt, leave-page question) that a Kid Mode viewer answered
    // without showing it.
    void PageDialogAnswered(const QString& text, bool accepted);
    // The page asked to close its window (window.close()).
    void CloseRequested();
    // The page's renderer process ended other than normally (crash, out of memory, killed): the
    // viewer shows nothing until its next load.
    void PageCrashed();

protected:
    void contextMenuEvent(QContextMenuEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    void usePage(QWebEngineProfile* profile);
    void refuseDownloads();
    // A drag or drop that a Kid Mode viewer refuses: one that did not start in this viewer.
    bool refusesDrop(const QDropEvent* e) const;

    HTMLViewerPage* m_page = nullptr;
    // Holds the Kid Mode profile while this viewer's page lives in it.
    std::shared_ptr<QWebEngineProfile> m_kidProfile;
    RequestBlockInterceptor* m_interceptor = nullptr;
    CancelLoadHandler m_cancelLoad;
    NewWindowHandler m_newWindow;
    bool m_kidMode = false;
};

} // namespace platform
