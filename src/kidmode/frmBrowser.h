#pragma once
// The full-screen Kid Mode window: every load of its viewer is judged by the site rules, refused
// loads are cancelled, logged and beeped at, pop-ups pass the pop-up rule, and the time limit and
// the exit-password panel live here. One instance per stay in Kid Mode.
#include <QPointer>
#include <QWidget>

#include <memory>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QToolButton;
class Toolbar2;

namespace platform {
class HTMLViewer;
}

class frmBrowser : public QWidget {
    Q_OBJECT
public:
    // The single instance; creating it opens it (Event_Open), full screen.
    static frmBrowser* instance();
    // The open instance, or nullptr; never creates one.
    static frmBrowser* existing();
    // Built hidden with the texts its opening sets and none of the opening's other effects;
    // the caller owns it. For collecting the window's texts.
    static std::unique_ptr<frmBrowser> buildHidden();

    platform::HTMLViewer* HTMLViewer1 = nullptr;
    QTimer* timTimeout = nullptr;
    QTimer* Timer1 = nullptr;
    Toolbar2* Toolbar21 = nullptr;
    QToolButton* cmdBack = nullptr;
    QToolButton* cmdForward = nullptr;
    QToolButton* cmdHome = nullptr;
    QToolButton* cmdExit = nullptr;
    QLabel* txtStatus = nullptr;
    QFrame* rPass = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdOK = nullptr;
    QLineEdit* txtPass = nullptr;
    // The seconds left of a wait after wrong tries, under the field; hidden otherwise.
    QLabel* lblWait = nullptr;
    QLabel* StaticText1 = nullptr;

    // Address of the last page recorded in the history from this window.
    QString currURL;

    // Runs one of the child's commands by name ("tiBack", "tiForward", "tiHome", "tiExit").
    void handleClick(const QString& name);
    void ShowPass();
    void CheckPass();
    void HidePass();
    // Closes the window at the end of Kid Mode; any other close is refused.
    void closeForExit();

    // Viewer events.
    bool HTMLViewer1_CancelLoad(const QString& url, bool isMainFrame = true);
    platform::HTMLViewer* HTMLViewer1_NewWindow();
    void HTMLViewer1_DocumentBegin(const QString& url);
    void HTMLViewer1_DocumentComplete(const QString& url);
    void HTMLViewer1_StatusChanged(const QString& text);
    void HTMLViewer1_TitleChanged(const QString& title);
    void HTMLViewer1_PageCrashed();
    void timTimeout_Action();
    void Timer1_Action();

protected:
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    frmBrowser();
    void Event_Open();
    void openingTexts();
    void Event_Close();
    void layoutControls();
    bool refuse(const QString& url);

    bool m_closing = false;
    bool m_viewerPlaced = false;
    static inline QPointer<frmBrowser> s_instance;
};
