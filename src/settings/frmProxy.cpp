/*
 * Builds the proxy settings window by absolute coordinates and keeps it in step with the
 * preference store: radio clicks, key releases in the text fields, arrow steps and checkbox
 * toggles save at once, and a failed save either puts the control back to what the store holds or
 * tells the user. m_filling marks changes made by the code, so handlers store nothing while fields
 * are filled. The test group saves the manual fields, passes the typed address to getURLSource,
 * writes the result as a page in the program folder and shows it in a viewer that loads only that
 * file.
 */
#include "settings/frmProxy.h"
#include "foundation/PrefKeys.h"

#include "localization/LanguageFileText.h"
#include "localization/modLanguages.h"
#include "platform/HTMLViewer.h"
#include "platform/HTTPSocket.h"
#include "platform/LabelFit.h"
#include "platform/Seams.h"
#include "platform/UpDownArrows.h"
#include "foundation/modUsefulFunctions.h"
#include "foundation/modVaultmere.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QUrl>
#include <QWebEngineSettings>

#include <climits>

namespace {

// The size the coordinates below are laid out for; resizeEvent measures growth from it.
constexpr int kDesignWidth = 666;
constexpr int kDesignHeight = 416;

// Places a control by the window's content coordinates, also inside a group box.
template <class W>
W* place(QWidget* window, W* w, QWidget* container, const char* name, int x, int y, int width, int height)
{
    w->setObjectName(QString::fromLatin1(name));
    // Coordinates are the window's, so the container's window offset is subtracted: grpManual
    // given (29,100) inside grpProxy at (20,14) gets local (9,86). A container must therefore be
    // placed before its children.
    const QPoint offset = container == window ? QPoint() : container->mapTo(window, QPoint());
    w->setGeometry(QRect(x, y, width, height).translated(-offset));
    return w;
}

QLabel* label(QWidget* window, QWidget* container, const char* name, const QString& text, int x, int y, int width,
              Qt::Alignment align = Qt::AlignRight)
{
    auto* l = place(window, new QLabel(text, container), container, name, x, y, width, 20);
    l->setAlignment(align | Qt::AlignVCenter);
    return l;
}

QLineEdit* field(QWidget* window, QWidget* container, const char* name, int x, int y, int width)
{
    return place(window, new QLineEdit(container), container, name, x, y, width, 22);
}

QString fileAddress(const QString& path)
{
    // Absolute path as a fully encoded file URL, the same form the request blocker compares
    // against, so the string comparison can match exactly.
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
}

} // namespace

frmProxy* frmProxy::instance()
{
    // Only the first call builds, fills and shows the window; later calls return it without
    // refilling or showing it again.
    if (!s_instance) {
        s_instance = new frmProxy();
        // Filled before it is shown, so it first appears with the stored mode already checked.
        s_instance->Event_Open();
        s_instance->show();
    }
    return s_instance;
}

frmProxy::frmProxy()
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                           | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmProxy"));
    // Closing deletes the window; closeEvent saves its placement first.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Connection Settings"));
    // The layout does not shrink: the window only grows, when maximized.
    setMinimumSize(kDesignWidth, kDesignHeight);
    setMaximumSize(32000, 32000);
    resize(kDesignWidth, kDesignHeight);
    build();
}

void frmProxy::build()
{
    grpProxy = place(this, new QGroupBox(QStringLiteral("Proxy Configuration"), this), this, "grpProxy", 20, 14, 300, 382);

    // Each radio carries its mode number in ctlIndex; only the button turning on reacts, so one
    // click runs rbProxy_Action once, not also for the button turning off.
    auto radio = [this](int index, const QString& text, int y) {
        auto* rb = place(this, new QRadioButton(text, grpProxy), grpProxy, "rbProxy", 29, y, 281, 20);
        rb->setProperty("ctlIndex", index);
        connect(rb, &QRadioButton::toggled, this, [this, rb](bool on) {
            if (on)
                rbProxy_Action(rb);
        });
        return rb;
    };
    m_rbProxy0 = radio(0, QStringLiteral("No proxy"), 37);
    m_rbProxy1 = radio(1, QStringLiteral("Auto-detect settings for this network"), 57);
    // Index 3, not 2: the indexes are the stored mode values, and rbProxy maps them back to
    // buttons.
    m_rbProxy3 = radio(3, QStringLiteral("Manual configuration:"), 77);

    grpManual = place(this, new QGroupBox(grpProxy), grpProxy, "grpManual", 29, 100, 281, 188);
    // Disabled until the manual mode is chosen; rbProxy_Action switches it.
    grpManual->setEnabled(false);
    lblPassword = label(this, grpManual, "lblPassword", QStringLiteral("Password:"), 33, 253, 100);
    lblUsername = label(this, grpManual, "lblUsername", QStringLiteral("Username:"), 33, 219, 100);
    lblPort = label(this, grpManual, "lblPort", QStringLiteral("Port:"), 81, 152, 44);
    lblProxy = label(this, grpManual, "lblProxy", QStringLiteral("HTTP Proxy:"), 33, 120, 92);
    UpDownArrows1 = place(this, new platform::UpDownArrows(grpManual), grpManual, "UpDownArrows1", 275, 152, 13, 23);
    chkAuth = place(this, new QCheckBox(QStringLiteral("Use authentication"), grpManual), grpManual, "chkAuth", 137,
                    187, 151, 20);
    txtServer = field(this, grpManual, "txtServer", 137, 120, 151);
    txtPort = field(this, grpManual, "txtPort", 137, 152, 134);
    txtUser = field(this, grpManual, "txtUser", 137, 217, 151);
    txtPass = field(this, grpManual, "txtPass", 137, 253, 151);
    txtPass->setEchoMode(QLineEdit::Password);
    txtStatus = label(this, grpProxy, "txtStatus", QStringLiteral("Proxy Status"), 29, 300, 281, Qt::AlignLeft);

    grpTest = place(this, new QGroupBox(QStringLiteral("Connection Test"), this), this, "grpTest", 332, 17, 314, 379);
    cmdGO = place(this, new QPushButton(QStringLiteral("Go"), grpTest), grpTest, "cmdGO", 581, 37, 46, 22);
    cmdGO->setAutoDefault(false);
    cmdGO->setDefault(false);
    lblURL = label(this, grpTest, "lblURL", QStringLiteral("URL:"), 350, 38, 57);
    HTMLViewer1 = place(this, new platform::HTMLViewer(grpTest), grpTest, "HTMLViewer1", 350, 219, 277, 169);
    txtURL = field(this, grpTest, "txtURL", 419, 37, 150);
    txtURL->setText(QStringLiteral("http://example.com/"));
    ta1 = place(this, new QPlainTextEdit(grpTest), grpTest, "ta1", 350, 77, 277, 128);
    ta1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ta1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ta1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The selection is not shown while the area has no focus.
    QPalette pal = ta1->palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight, Qt::transparent);
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::Text));
    ta1->setPalette(pal);

    // The test page is our own file and nothing else: no script, no other file, nothing from the
    // network, no new window; only its exact address loads, in the page and in its frames.
    QWebEngineSettings* s = HTMLViewer1->page()->settings();
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    const QString page = testPagePath();
    // With no program folder there is no allowed address, and refused then blocks every load.
    const QString allowed = page.isEmpty() ? QString() : fileAddress(page);
    // A load is allowed only when its fully encoded address equals the test page's exactly; the
    // same file with a query string added is refused.
    const auto refused = [allowed](const QString& url) { return allowed.isEmpty() || url != allowed; };
    HTMLViewer1->setCancelLoadHandler([refused](const QString& url, bool) { return refused(url); });
    HTMLViewer1->setRequestBlocker([refused](const QUrl& url) { return refused(url.toString(QUrl::FullyEncoded)); });
    // Returning no window refuses each request for a new one.
    HTMLViewer1->setNewWindowHandler([] { return nullptr; });

    connect(UpDownArrows1, &platform::UpDownArrows::Up, this, &frmProxy::UpDownArrows1_Up);
    connect(UpDownArrows1, &platform::UpDownArrows::Down, this, &frmProxy::UpDownArrows1_Down);
    connect(chkAuth, &QCheckBox::toggled, this, &frmProxy::chkAuth_Action);
    connect(cmdGO, &QPushButton::clicked, this, &frmProxy::cmdGO_Action);
    for (QLineEdit* f : {txtServer, txtPort, txtUser, txtPass})
        f->installEventFilter(this);
    // textEdited fires only on user edits, not on setText, so a password filled by code never
    // counts as typed.
    connect(txtPass, &QLineEdit::textEdited, this, [this] { m_passTyped = true; });

    // Keyboard order: the proxy group, then the test group, each in its designed order.
    QWidget* order[] = {m_rbProxy0, m_rbProxy1, m_rbProxy3, txtServer, txtPort, chkAuth, txtUser,
                        txtPass, HTMLViewer1, txtURL, cmdGO, ta1};
    // Chains each control to the next: 12 entries give 11 setTabOrder calls.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

QRadioButton* frmProxy::rbProxy(int index) const
{
    // Maps a stored mode to its button; 2 or any other value gives null, so callers pass only 0, 1
    // or 3.
    switch (index) {
    case 0: return m_rbProxy0;
    case 1: return m_rbProxy1;
    case 3: return m_rbProxy3;
    default: return nullptr;
    }
}

// --- opening, state, closing ---

void frmProxy::Event_Open()
{
    modUsefulFunctions::AdjustButtons(this);
    sFormName = QStringLiteral("FRMPROXY");
    modLanguages::translateForm(this, sFormName);
    for (QLabel* l : {lblPassword, lblUsername, lblPort, lblProxy, lblURL, txtStatus})
        platform::fitTextToWidth(l);
    modUsefulFunctions::SizeFormLoad(this, sFormName);
    // Filling shows the stored mode and stores nothing; a mode the store could not give is not
    // shown as the default one.
    const std::optional<QString> mode = modVaultmere::readPrefsData(prefKeys::iProxy, QStringLiteral("1"));
    // Checking a button below fires rbProxy_Action; with m_filling set it fills the fields and
    // status but saves nothing.
    m_filling = true;
    // Reset first: a stored value other than 0, 1 or 3 leaves m_storedMode empty and no button
    // checked, so rbProxy_Action has no mode to revert to.
    m_storedMode.reset();
    for (int index : {0, 1, 3}) {
        if (mode == QString::number(index)) {
            m_storedMode = index;
            rbProxy(index)->setChecked(true);
            break;
        }
    }
    m_filling = false;
    if (!mode)
        platform::messageBox(modLanguages::getCaption(QStringLiteral("MSG_PREFSNOTREAD")), platform::MsgButtons::Ok, this);
}

void frmProxy::Event_Close()
{
    savePlacement(this);
}

void frmProxy::changeEvent(QEvent* e)
{
    windowStateChanged(this, e);
    QWidget::changeEvent(e);
}

void frmProxy::closeEvent(QCloseEvent* e)
{
    Event_Close();
    QWidget::closeEvent(e);
}

void frmProxy::resizeEvent(QResizeEvent* e)
{
    // The proxy group follows the bottom edge, the test group the right and bottom edges, and
    // the Go button the right edge; everything else keeps its place and size.
    const int dw = width() - kDesignWidth;
    const int dh = height() - kDesignHeight;
    // Maximized to 1000×600, dw is 334 and dh 184: grpProxy becomes 300×566, grpTest 648×563, and
    // Go moves to window x 915.
    grpProxy->resize(300, 382 + dh);
    grpTest->resize(314 + dw, 379 + dh);
    // Go lives inside grpTest, so its window position is turned into the group's own by
    // subtracting the group's position.
    cmdGO->move(QPoint(581 + dw, 37) - grpTest->pos());
    QWidget::resizeEvent(e);
}

bool frmProxy::eventFilter(QObject* watched, QEvent* e)
{
    // Saving on release, once the key has changed the text.
    if (e->type() == QEvent::KeyRelease) {
        if (watched == txtServer)
            txtServer_KeyUp();
        else if (watched == txtPort)
            txtPort_KeyUp();
        else if (watched == txtUser)
            txtUser_KeyUp();
        else if (watched == txtPass)
            txtPass_KeyUp();
    }
    // The base returns false, so the field still handles the key itself.
    return QWidget::eventFilter(watched, e);
}

// --- the proxy settings ---

void frmProxy::rbProxy_Action(QRadioButton* button)
{
    const int index = button->property("ctlIndex").toInt();
    // While filling, nothing is stored and m_storedMode stays as read.
    if (!m_filling) {
        // The store took the new mode: it becomes the one to return to if a later save fails.
        if (savePref(prefKeys::iProxy, QString::number(index))) {
            m_storedMode = index;
        } else if (m_storedMode && *m_storedMode != index) {
            // The store keeps the mode it had: its button is checked again, and the rest of the
            // window still shows that mode.
            const QSignalBlocker quiet(rbProxy(*m_storedMode));
            rbProxy(*m_storedMode)->setChecked(true);
            return;
        }
    }

    // Read afresh on each mode change, so what the fields show comes from the store as it is now.
    const modUsefulFunctions::ProxySettings p = modUsefulFunctions::readProxySettings();
    // Fields the store could not give are left as they are, never cleared, filled with defaults
    // or stored over by the connection test.
    m_manualUnread = !p.read;
    if (!p.read) {
        // An unread password is not written until the user types one (see storePasswordField).
        m_passUnread = true;
        m_passTyped = false;
    }
    // In mode 0 nothing from the store is shown, so the failure goes untold there.
    if (!p.read && index != 0)
        platform::messageBox(modLanguages::getCaption(QStringLiteral("MSG_PREFSNOTREAD")), platform::MsgButtons::Ok, this);
    // A password the keyring did not give, or does not hold, is said so where the manual fields show.
    if (p.read && (p.keyringUnread || p.keyringMissing || p.markDamaged) && (index == 3 || (index == 1 && p.useProxy))
        && modUsefulFunctions::tellKeyringUnread())
        platform::messageBox(modLanguages::getCaption(p.markDamaged      ? QStringLiteral("MSG_PROXYPASSMARKHERE")
                                                      : p.keyringMissing ? QStringLiteral("MSG_KEYRINGNOPASSHERE")
                                                                         : QStringLiteral("MSG_KEYRINGLOCKED")),
                             platform::MsgButtons::Ok, this);

    const auto caption = [](const char* key) { return modLanguages::getCaption(QString::fromLatin1(key)); };
    const QString sep = QStringLiteral(": ");
    switch (index) {
    case 0:
        grpManual->setEnabled(false);
        txtStatus->setText(caption("MSG_PROXY02"));
        break;
    case 1:
        grpManual->setEnabled(false);
        if (!p.read) {
            txtStatus->setText(caption("MSG_PROXY03"));
        } else if (!p.useProxy) {
            txtStatus->setText(caption("MSG_PROXY03") + sep + caption("MSG_PROXY02"));
            txtServer->clear();
            txtPort->clear();
            txtUser->clear();
            txtPass->clear();
            // Unticking here runs chkAuth_Action, which stores the change unless the window is
            // filling.
            chkAuth->setChecked(false);
        } else {
            // The store still holds the manual mode (it could not take the new one).
            txtStatus->setText(caption("MSG_PROXY03") + sep + caption("MSG_PROXY01"));
            fillManualFields(p);
        }
        break;
    case 3:
        grpManual->setEnabled(true);
        txtStatus->setText(caption("MSG_PROXY04") + sep + caption("MSG_PROXY01"));
        if (p.read)
            fillManualFields(p);
        break;
    default:
        break;
    }
    txtStatus->setFont(font()); // a longer status shrank it before
    // Fitted from the full window font each time, so the size depends only on the current text.
    platform::fitTextToWidth(txtStatus);
}

void frmProxy::fillManualFields(const modUsefulFunctions::ProxySettings& p)
{
    txtServer->setText(p.server);
    txtPort->setText(QString::number(p.port));
    // What chkAuth_Action falls back to when a save fails.
    m_storedAuth = p.useAuth;
    const bool filling = m_filling;
    // Saved and restored rather than cleared, so a fill during Event_Open leaves m_filling set for
    // the rest of it.
    m_filling = true;
    chkAuth->setChecked(p.useAuth);
    m_filling = filling;
    txtUser->setText(p.user);
    txtPass->setText(p.password);
    // A password the keyring did not give is marked unread, so storePasswordField will not write
    // the shown text over the entry until the user types.
    m_passUnread = !p.passwordRead;
    m_passTyped = false;
}

void frmProxy::stepPort(bool up)
{
    const QString text = txtPort->text();
    // Only numeric text is stepped; anything else stays as typed but is still saved below.
    if (modUsefulFunctions::isNumericText(text))
        txtPort->setText(modUsefulFunctions::arrowStep(text, up, INT_MIN));
    // Saved as typing, so repeated arrow clicks that fail to save tell the user only once.
    savePref(prefKeys::iProxyPort, txtPort->text(), true);
}

void frmProxy::UpDownArrows1_Down()
{
    stepPort(false);
}

void frmProxy::UpDownArrows1_Up()
{
    stepPort(true);
}

void frmProxy::chkAuth_Action()
{
    if (m_filling)
        return;
    if (savePref(prefKeys::bProxyAuth, prefKeys::boolText(chkAuth->isChecked()))) {
        m_storedAuth = chkAuth->isChecked();
    } else if (chkAuth->isChecked() != m_storedAuth) {
        // The box shows what the store holds.
        m_filling = true;
        chkAuth->setChecked(m_storedAuth);
        m_filling = false;
    }
}

void frmProxy::txtServer_KeyUp()
{
    savePref(prefKeys::sProxyServer, txtServer->text(), true);
}

void frmProxy::txtPort_KeyUp()
{
    savePref(prefKeys::iProxyPort, txtPort->text(), true);
}

void frmProxy::txtUser_KeyUp()
{
    savePref(prefKeys::sProxyUser, txtUser->text(), true);
}

// Returns whether the store took value. Failures while typing are told once until a save succeeds
// again; other failures are told each time. Three failed key releases give one message; a success
// between them resets, and the next failure is told again.
bool frmProxy::savePref(QLatin1StringView key, const QString& value, bool typing)
{
    if (modVaultmere::savePrefsData(key, value)) {
        m_typingNotSavedTold = false;
        return true;
    }
    // A window never shown takes no entries of the parent.
    if (isVisible() && (!typing || !m_typingNotSavedTold))
        platform::messageBox(modLanguages::getCaption(QStringLiteral("MSG_NOTSAVED")), platform::MsgButtons::Ok, this);
    // A failed typing save marks the user told even when the window was hidden and nothing was
    // shown.
    m_typingNotSavedTold = m_typingNotSavedTold || typing;
    return false;
}

void frmProxy::txtPass_KeyUp()
{
    storePasswordField();
}

void frmProxy::storePasswordField()
{
    // A password never read from the keyring is written only once the user has edited the field,
    // so the shown text does not overwrite the keyring's entry.
    if (m_passUnread && !m_passTyped)
        return;
    const QString text = txtPass->text();
    // Nothing new: a keyring asked again for the same value might only show its prompt.
    if (modUsefulFunctions::proxyPasswordTaken() && text == modUsefulFunctions::getProxyPassword())
        return;
    if (modUsefulFunctions::storeProxyPassword(text)) {
        m_passUnread = false;
        m_typingNotSavedTold = false;
        return;
    }
    // Typing and password failures share m_typingNotSavedTold, so one message covers both until a
    // save succeeds.
    if (isVisible() && !m_typingNotSavedTold)
        platform::messageBox(modLanguages::getCaption(QStringLiteral("MSG_NOTSAVED")), platform::MsgButtons::Ok, this);
    m_typingNotSavedTold = true;
}

void frmProxy::saveProxy()
{
    // Only in manual mode and with fields that came from the store; otherwise the fields may hold
    // values the store never gave.
    if (!m_rbProxy3->isChecked() || m_manualUnread)
        return;
    savePref(prefKeys::sProxyServer, txtServer->text(), true);
    savePref(prefKeys::iProxyPort, txtPort->text(), true);
    // Saves the tick as it stands and puts it back on failure; it does nothing while filling.
    chkAuth_Action();
    savePref(prefKeys::sProxyUser, txtUser->text(), true);
    storePasswordField();
}

// --- the connection test ---

QString frmProxy::testPagePath()
{
    const QString folder = modUsefulFunctions::getProgramFolder();
    // Empty when the program folder is unknown; showTestResult and the viewer's allowed address
    // both depend on it.
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/temp.html");
}

QString frmProxy::testPage(const QString& result)
{
    // Text already holding a page tag is shown as is; any other text is escaped inside a wrapping
    // pre block, so "a<b" shows literally.
    if (result.contains(QLatin1String("<html>"), Qt::CaseInsensitive))
        return result;
    return QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body><pre style=\"white-space: pre-wrap\">")
        + result.toHtmlEscaped() + QStringLiteral("</pre></body></html>");
}

void frmProxy::cmdGO_Action()
{
    // Saved first, so the test uses the settings the fields show.
    saveProxy();
    ta1->clear();

    const modUsefulFunctions::ProxySettings p = modUsefulFunctions::readProxySettings(modUsefulFunctions::PasswordNeed::WhenSent);
    QString result;
    if (p.useProxy && !platform::HTTPSocket::isUsableProxy(p.server, p.port)) {
        // The fetch would send nothing: say what is missing instead.
        result = modLanguages::getCaption(QStringLiteral("MSG_PROXY05"));
        modUsefulFunctions::outputToTextarea(result, ta1);
    } else {
        result = modUsefulFunctions::getURLSource(txtURL->text(), ta1, 0, 30);
    }
    // Both branches end in the same page display.
    showTestResult(result);
}

void frmProxy::showTestResult(const QString& text)
{
    const QString path = testPagePath();
    // When no folder is known or the write fails, the viewer keeps its previous page and nothing
    // is told.
    if (path.isEmpty() || !modLanguages::filetext::writeAtomic(path, testPage(text).toUtf8()))
        return;
    // The one address the request blocker lets through.
    HTMLViewer1->loadFile(path);
    QTextCursor c = ta1->textCursor();
    // Puts the text area's cursor back at its start, so it shows from the first line.
    c.movePosition(QTextCursor::Start);
    ta1->setTextCursor(c);
}
