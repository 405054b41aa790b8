#pragma once
// A pop-up window: receives a page's new window once the opener's pop-up rule allowed it. It
// judges its own loads like the Kid Mode window, opens no further windows, closes when its first
// judged page is refused, and gives way to the time-out page (closing within a second).
#include <QWidget>

#include <memory>

class QLabel;
class QTimer;

namespace platform {
class HTMLViewer;
}

class frmNewBrowser : public QWidget {
    Q_OBJECT
public:
    // Pop-up windows open at once in a stay; the opener refuses one more.
    static constexpr int kMaxOpen = 10;

    // A new pop-up; opener (may be null) keeps it above itself. Shown by the opener.
    explicit frmNewBrowser(QWidget* opener = nullptr);
    ~frmNewBrowser() override;

    // An open pop-up window, or a new one when none is open.
    static frmNewBrowser* instance();
    static QList<frmNewBrowser*> openWindows();
    // An open pop-up window, or nullptr; never creates one.
    static frmNewBrowser* existing();
    // Built hidden with the texts its opening sets and none of the opening's other effects;
    // the caller owns it. For collecting the window's texts.
    static std::unique_ptr<frmNewBrowser> buildHidden();

    platform::HTMLViewer* HTMLViewer1 = nullptr;
    QTimer* Timer1 = nullptr;
    QLabel* txtStatus = nullptr;

    // No page has been accepted yet in this window.
    bool bFirstPage = true;

    bool HTMLViewer1_CancelLoad(const QString& url, bool isMainFrame = true);
    platform::HTMLViewer* HTMLViewer1_NewWindow();
    void HTMLViewer1_StatusChanged(const QString& text);
    void HTMLViewer1_TitleChanged(const QString& title);
    void HTMLViewer1_PageCrashed();
    void Timer1_Action();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void Event_Open();
    void closeLater();
    bool m_closeQueued = false;
};
