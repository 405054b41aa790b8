#pragma once
// The connection settings window: the proxy mode of every web fetch (none, automatic, manual
// with optional authentication), stored the moment a control changes, and a connection test
// whose diagnostic lines and page it shows. The web fetch shows it, without waiting, when a
// proxy asks for authentication. Closing it destroys it; its place is kept under "FRMPROXY".
#include "foundation/modUsefulFunctions.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace platform {
class HTMLViewer;
class UpDownArrows;
}

class frmProxy : public QWidget, public modUsefulFunctions::FormPlacement {
    Q_OBJECT
public:
    // The open window, or a new one (built, translated, placed and set to the stored mode).
    static frmProxy* instance();
    // The open window, nullptr when none is open.
    static frmProxy* existing() { return s_instance; }

    QGroupBox* grpProxy = nullptr;
    // The mode buttons 0, 1 and 3 (no 2); nullptr for any other index.
    QRadioButton* rbProxy(int index) const;
    QGroupBox* grpManual = nullptr;
    QLabel* lblPassword = nullptr;
    QLabel* lblUsername = nullptr;
    QLabel* lblPort = nullptr;
    QLabel* lblProxy = nullptr;
    platform::UpDownArrows* UpDownArrows1 = nullptr;
    QCheckBox* chkAuth = nullptr;
    QLineEdit* txtServer = nullptr;
    QLineEdit* txtPort = nullptr;
    QLineEdit* txtUser = nullptr;
    QLineEdit* txtPass = nullptr;
    QLabel* txtStatus = nullptr;
    QGroupBox* grpTest = nullptr;
    QPushButton* cmdGO = nullptr;
    QLabel* lblURL = nullptr;
    platform::HTMLViewer* HTMLViewer1 = nullptr;
    QLineEdit* txtURL = nullptr;
    QPlainTextEdit* ta1 = nullptr;

    void rbProxy_Action(QRadioButton* button);
    void UpDownArrows1_Down();
    void UpDownArrows1_Up();
    void chkAuth_Action();
    void txtServer_KeyUp();
    void txtPort_KeyUp();
    void txtUser_KeyUp();
    void txtPass_KeyUp();
    void cmdGO_Action();
    void saveProxy();

    void Event_Open();
    void Event_Close();

    // The address of the test page file, the only one the test viewer loads.
    static QString testPagePath();
    // The page the test viewer shows for a fetch result: a text holding "<html>" as it is,
    // any other text escaped inside a page of its own.
    static QString testPage(const QString& result);

protected:
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    frmProxy();
    void build();
    // Set while the opening fills the controls: their handlers then store nothing.
    bool m_filling = false;
    void stepPort(bool up);
    // Stores value under key; when the store does not take it, tells the parent (once for a run
    // of typed keys, until a save succeeds again) and answers false.
    bool savePref(QLatin1StringView key, const QString& value, bool typing = false);
    bool m_typingNotSavedTold = false;
    // The mode and the switch as last read from the store or stored: shown again when a change
    // is not stored (no mode when none could be read).
    std::optional<int> m_storedMode;
    bool m_storedAuth = false;
    // The manual settings could not be read when the mode was last shown.
    bool m_manualUnread = false;
    // The password could not be read when the fields were last filled (the keyring did not give
    // it): the field then replaces it only with what the parent typed there.
    bool m_passUnread = false;
    bool m_passTyped = false;
    // Stores the password field unless it holds nothing of the parent's over one not read.
    void storePasswordField();
    // The manual fields and the switch as the store reports them.
    void fillManualFields(const modUsefulFunctions::ProxySettings& p);
    // Shows text in the diagnostic area and as the test page.
    void showTestResult(const QString& text);

    QRadioButton* m_rbProxy0 = nullptr;
    QRadioButton* m_rbProxy1 = nullptr;
    QRadioButton* m_rbProxy3 = nullptr;

    static inline QPointer<frmProxy> s_instance;
};
