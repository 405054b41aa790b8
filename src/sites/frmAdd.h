#pragma once
// The Add Website window: name, address, rule switches and a picture (taken from the page by
// the capture window, chosen from a file or downloaded) for one new site of the current user,
// the one current when the window was made ready.
#include <QDateTime>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

namespace platform {
class PictureCanvas;
}
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class frmAdd : public QWidget {
    Q_OBJECT
public:
    // The single instance, created (and opened) on first use.
    static frmAdd* instance();
    // The window when it exists, without creating it.
    static frmAdd* existing() { return s_instance; }
    // Built hidden with the texts its opening sets and none of the opening's other effects;
    // never the instance, and its end closes no other window.
    static std::unique_ptr<frmAdd> buildHidden();
    // Closes the open window; only a window that exists is closed (frmMain::KillFrmAdd forwards here).
    static void KillFrmAdd();

    // ---- controls (objectName = member name; rbIcon members carry ctlIndex)
    QLabel* lblName = nullptr;
    QLineEdit* txtName = nullptr;
    QLabel* lblURL = nullptr;
    QLineEdit* txtURL = nullptr;
    QLabel* lblIcon = nullptr;
    QRadioButton* rbIcon[3] = {};
    QPushButton* cmdScreenshot = nullptr;
    QPushButton* cmdBrowse = nullptr;
    QLineEdit* txtImgURL = nullptr;
    QPushButton* cmdDownload = nullptr;
    QLabel* lblFiltering1 = nullptr;
    platform::PictureCanvas* Canvas1 = nullptr;
    QLabel* lblFiltering = nullptr;
    QCheckBox* chkAllow = nullptr;
    QGroupBox* grpFilters = nullptr;
    QCheckBox* chkDir = nullptr;
    QCheckBox* chkParallel = nullptr;
    QCheckBox* chkSubDir = nullptr;
    QCheckBox* chkParentDir = nullptr;
    QCheckBox* chkSubDomain = nullptr;
    QCheckBox* chkPopups = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    platform::PictureCanvas* CanvasBlank = nullptr;   // hidden; its empty backdrop clears the preview
    QLineEdit* txtBrowse = nullptr;         // hidden, disabled

    // The chosen site picture; null for none.
    QImage pThumb;

    // Resets the window to a proposal for the page the main window shows.
    void updateForm();
    // A page title cleaned and cut at a word boundary to fewer than max characters.
    static QString ShortenText(const QString& text, int max);
    void disableAll();
    void updatePreviewThumb();

    // ---- handlers
    void chkAllow_Action();
    void rbIcon_Action(int index);
    void cmdScreenshot_Action();
    void cmdBrowse_Action();
    void cmdDownload_Action();
    void cmdOK_Action();
    void cmdCancel_Action();

    // Name of the site picture file for an address typed at a moment: its letters, digits and
    // "_" (at most 80 bytes of them as a file name), then the date and time as digits, then for a
    // name after the first "_" and its number, then ".png".
    static QString pictureFileName(const QString& urlText, const QDateTime& when, int number = 1);
    // Writes png into folder as a new file under the first of those names that no file holds
    // (another copy of the program may take one at the same moment); its path, "" on failure.
    static QString savePicture(const QString& folder, const QString& urlText, const QDateTime& when,
                               const QByteArray& png);

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    explicit frmAdd(bool open = true);
    void createControls();
    void Event_Open();
    void openingTexts();
    void captureEnded(bool delivered);

    const bool m_open;
    // The user the site is for: the current one when the window was last made ready (nullopt:
    // it could not be read then, and the current one at OK is taken).
    std::optional<QString> m_user;
    static inline QPointer<frmAdd> s_instance;
};
