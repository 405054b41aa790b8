#pragma once
// The parent's main window: an ordinary browser (address and search fields, toolbar, menus, a
// status line) whose status line tells what Kid Mode would do with each page. It opens maximized
// with the generated home page, is hidden while Kid Mode runs, and closing it ends the program.
#include <QMainWindow>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class MenuBar1;
class Toolbar1;
class QAction;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace platform {
class HTMLViewer;
}

class frmMain : public QMainWindow {
    Q_OBJECT
public:
    // The single instance; creating it runs its opening, which leaves it maximized. While the
    // opening runs, instance() already answers the window being created.
    static frmMain* instance();
    // The window when it exists, without creating it.
    static frmMain* existing();
    // Built hidden with the texts its opening sets and none of the opening's other effects (no
    // page load, no Kid Mode, no timers, nothing stored); never the instance, with a menu bar of
    // its own.
    static std::unique_ptr<frmMain> buildHidden();

    // ---- controls (objectName = member name)
    QLabel* txtStatus = nullptr;        // status line
    QTimer* timBanner = nullptr;        // 1000 ms, off; the banner's rotation (wired by modMainForm)
    QLabel* imgBanner = nullptr;        // banner picture box, hidden
    QWidget* Frame1 = nullptr;          // holds the address bar and the viewer
    QLabel* lblURL = nullptr;
    QPushButton* cmdGo = nullptr;
    QLineEdit* txtURL = nullptr;        // address field
    platform::HTMLViewer* HTMLViewer1 = nullptr;
    QLineEdit* txtSearch = nullptr;     // search field
    QPushButton* cmdSearch = nullptr;
    Toolbar1* tbMain = nullptr;
    QTimer* timKiosk = nullptr;         // 500 ms, off; armed once by the opening: starts Kid Mode
    ::MenuBar1* MenuBar1 = nullptr;     // the shared menu bar, this window's

    // The menu entry of that name in this window's menu bar (case ignored); nullptr when none.
    QAction* menuItem(const QString& name) const;

    // ---- event handlers
    void cmdGo_Action();
    // Return (not the keypad's Enter) loads the address; answers false so the key reaches the field.
    bool txtURL_KeyDown(int key);
    bool txtSearch_KeyDown(int key);
    void cmdSearch_Action();
    // True cancels the load.
    bool HTMLViewer1_CancelLoad(const QString& url, bool isMainFrame = true);
    void HTMLViewer1_DocumentBegin(const QString& url);
    void HTMLViewer1_TitleChanged(const QString& title);
    void HTMLViewer1_StatusChanged(const QString& text);
    // The viewer that receives a pop-up, or nullptr to refuse it.
    platform::HTMLViewer* HTMLViewer1_NewWindow();
    // Starts Kid Mode, the window left hidden; where the stay cannot begin (the store cannot be
    // read), hands the start back through kidModeStartFailedHook.
    void timKiosk_Action();

    // Set by the start-up sequence just before it creates the window, from the store's answer
    // that the current user starts in Kid Mode: the opening takes it (clearing it) and arms
    // timKiosk. The window itself never decides that from the store.
    static inline bool startInKidMode = false;
    // Set by start-up: Kid Mode could not begin at timKiosk's tick. Unset, the window stays hidden.
    static inline std::function<void()> kidModeStartFailedHook;

    // ---- operations
    // Sets the title: program title, " | ", the "User" caption, ": ", the current user. A user
    // the store cannot give is shown as none, and asked for again while the window shows.
    void setCaption();
    // Called by the translation of "FRMMAIN".
    void initListColumns();
    // Loads the search address followed by the search field's words.
    void doSearch();
    // Appends one site to the current user's stored list; false when the list could not be
    // stored, or when the picture's path holds a delimiter of the list (nothing is stored).
    static bool AddWebsite(const QString& name, const QString& url, const QString& picturePath, bool sameDir,
                           bool parentDirs, bool subDirs, bool subDomains, bool parallelDirs, bool popups);
    // Shows the add-a-website window filled from the page last begun here; KillFrmAdd closes it.
    static void AddWebsiteClick();
    static void KillFrmAdd();
    // Show the settings window and the site-list editor (not modal).
    static void Settings();
    static void Sites();

    // The title setCaption sets.
    static QString captionText();
    // The address doSearch loads for these words.
    static QString searchAddress(const QString& words);
    // The search address used while "txtSearch" is not stored.
    static QString defaultSearchAddress();
    // The site-list entry AddWebsite appends (delimiters taken out of the texts).
    static QString siteEntry(const QString& name, const QString& url, const QString& picturePath, bool sameDir,
                             bool parentDirs, bool subDirs, bool subDomains, bool parallelDirs, bool popups);

    // How long a resize must rest before the home page is rebuilt for the new width.
    static constexpr int kResizeSettleMs = 300;
    // Between tries to read the title's user while the store cannot give it.
    static constexpr int kCaptionRetryMs = 2000;

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    explicit frmMain(bool open = true);
    void createControls();
    void Event_Open();
    // The texts of the opening alone, for a window that is not opened.
    void openingTexts();
    void handleFormOpen();
    void Event_Close();
    void Event_Resized();
    void AddMenuHandlers();
    // The title naming that user.
    static QString captionFor(const QString& user);
    // The key is the shortcut of a menu command outside the Edit menu.
    bool isMenuCommandKey(const QKeyEvent* e) const;

    const bool m_open;
    QTimer* m_resizeSettle = nullptr;
    QTimer* m_captionRetry = nullptr;
    bool m_captionUnread = false;  // the title shows no user: the store could not give it
    QString m_viewerStatus;  // the viewer's last status text
    static inline QPointer<frmMain> s_instance;
};
