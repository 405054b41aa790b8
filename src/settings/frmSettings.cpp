#include "settings/frmSettings.h"
#include "settings/frmSettings_p.h"

#include "kidmode/ExitPassword.h"
#include "kidmode/modKidBrowser.h"
#include "localization/modLanguages.h"
#include "platform/ColorRectangle.h"
#include "platform/PictureCanvas.h"
#include "platform/Seams.h"
#include "platform/UpDownArrows.h"
#include "foundation/MainWindowHooks.h"
#include "foundation/PackagedItems.h"
#include "foundation/PrefKeys.h"
#include "foundation/modTessaro.h"
#include "foundation/modUsefulFunctions.h"
#include "foundation/modVaultmere.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

template <typename T>
T* named(T* control, const char* name)
{
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

// Read in place of a time limit that is not stored.
const QString kAbsent = QStringLiteral("\x01absent");

QLabel* fieldLabel(QWidget* parent, const char* name, const char* text)
{
    auto* l = named(new QLabel(QString::fromUtf8(text), parent), name);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

} // namespace

// ------------------------------------------------------------------ instance

frmSettings* frmSettings::instance()
{
    if (!s_instance) {
        auto* w = new frmSettings;
        w->show();
    }
    return s_instance;
}

frmSettings* frmSettings::existing()
{
    return s_instance;
}

std::unique_ptr<frmSettings> frmSettings::buildHidden()
{
    return std::unique_ptr<frmSettings>(new frmSettings(false));
}

frmSettings::frmSettings(bool open)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                           | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
{
    if (open) {
        s_instance = this;
        modKidBrowser::beforeStayHook = [] {
            if (frmSettings* w = existing())
                w->finishPasswordHash();
        };
    }
    // Closing ends the instance; the next use makes a fresh one.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frmSettings"));
    setWindowTitle(QStringLiteral("Preferences"));
    setFixedSize(612, 370);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r(QPoint(0, 0), size());
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
    createControls();
    connectHandlers();
    if (open) {
        Event_Open();
    } else {
        openingTexts();
        setWindowTitle(captionText(modVaultmere::readCurrentUser()));
    }
}

platform::PictureCanvas* frmSettings::imgBkg(int index) const
{
    return index >= 0 && index < kImgBkgCount ? m_imgBkg[static_cast<size_t>(index)] : nullptr;
}

QRadioButton* frmSettings::rbBackground(int index) const
{
    return index >= 0 && index < kRbBackgroundCount ? m_rbBackground[static_cast<size_t>(index)] : nullptr;
}

// ------------------------------------------------------------------ layout

void frmSettings::createControls()
{
    TabPanel1 = named(new QTabWidget(this), "TabPanel1");
    TabPanel1->setGeometry(20, 18, 573, 332);
    const char* const tabNames[] = {"Users", "Preferences", "User Homepage", "User Security"};
    QWidget* pages[4];
    for (int i = 0; i < 4; ++i) {
        pages[i] = new QWidget;
        TabPanel1->addTab(pages[i], QString::fromLatin1(tabNames[i]));
    }
    createUsersTab(pages[0]);
    createPreferencesTab(pages[1]);
    createHomepageTab(pages[2]);
    createSecurityTab(pages[3]);
    TabPanel1->setCurrentIndex(0);

    timTxtTextSize = named(new QTimer(this), "timTxtTextSize");
    timTxtTextSize->setInterval(100);
    timTxtThumbSize = named(new QTimer(this), "timTxtThumbSize");
    timTxtThumbSize->setInterval(100);

    // Never seen: beyond the right edge and hidden.
    chkSound2 = named(new QCheckBox(QStringLiteral("Play homepage sounds"), this), "chkSound2");
    chkSound2->setGeometry(1032, 20, 200, 20);
    chkSound2->hide();
}

void frmSettings::createUsersTab(QWidget* page)
{
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(20, 16, 20, 16);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(12);

    Label2 = named(new QLabel(QStringLiteral("Different users can keep different sites and settings."), page), "Label2");
    Label2->setWordWrap(true);
    grid->addWidget(Label2, 0, 0, 1, 3);

    StaticText1 = fieldLabel(page, "StaticText1", "Users:");
    cmbUser = named(new QComboBox(page), "cmbUser");
    cmbUser->setEditable(true);
    cmbUser->setCompleter(nullptr);
    cmbUser->setInsertPolicy(QComboBox::NoInsert);
    // The box switches the user on a pick or on Return, never when typing merely stops.
    QObject::disconnect(cmbUser->lineEdit(), &QLineEdit::editingFinished, cmbUser, nullptr);
    cmdOK1 = named(new QPushButton(QStringLiteral("Delete"), page), "cmdOK1");
    grid->addWidget(StaticText1, 1, 0);
    grid->addWidget(cmbUser, 1, 1);
    grid->addWidget(cmdOK1, 1, 2);

    StaticText3 = fieldLabel(page, "StaticText3", "New User:");
    txtAddUser = named(new QLineEdit(page), "txtAddUser");
    cmdOK = named(new QPushButton(QStringLiteral("Add"), page), "cmdOK");
    grid->addWidget(StaticText3, 2, 0);
    grid->addWidget(txtAddUser, 2, 1);
    grid->addWidget(cmdOK, 2, 2);

    grid->setColumnStretch(1, 1);
    grid->setRowStretch(3, 1);
}

void frmSettings::createPreferencesTab(QWidget* page)
{
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(20, 16, 20, 16);
    outer->setSpacing(8);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    lblPass1 = fieldLabel(page, "lblPass1", "Password:");
    txtPassword1 = named(new QLineEdit(page), "txtPassword1");
    txtPassword1->setEchoMode(QLineEdit::Password);
    lblPass2 = fieldLabel(page, "lblPass2", "Confirm Password:");
    txtPassword = named(new QLineEdit(page), "txtPassword");
    txtPassword->setEchoMode(QLineEdit::Password);
    imgPass = named(new platform::PictureCanvas(page), "imgPass");
    imgPass->setFixedSize(21, 22);
    imgPass->setBackdrop(v_1_0907());
    Label1 = fieldLabel(page, "Label1", "Search Engine:");
    txtSearch = named(new QLineEdit(page), "txtSearch");
    grid->addWidget(lblPass1, 0, 0);
    grid->addWidget(txtPassword1, 0, 1);
    grid->addWidget(lblPass2, 1, 0);
    grid->addWidget(txtPassword, 1, 1);
    grid->addWidget(imgPass, 1, 2);
    grid->addWidget(Label1, 2, 0);
    grid->addWidget(txtSearch, 2, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(2, 21);
    outer->addLayout(grid);
    outer->addSpacing(6);

    chkSound = named(new QCheckBox(QStringLiteral("Beep when a URL is blocked"), page), "chkSound");
    chkLogGood = named(new QCheckBox(QStringLiteral("Log Allowed URLs"), page), "chkLogGood");
    chkLogBad = named(new QCheckBox(QStringLiteral("Log Blocked URLs"), page), "chkLogBad");
    outer->addWidget(chkSound);
    outer->addWidget(chkLogGood);
    outer->addWidget(chkLogBad);

    cmdViewLog = named(new QPushButton(QStringLiteral("View Log"), page), "cmdViewLog");
    cmdDeleteLog = named(new QPushButton(QStringLiteral("Clear Log"), page), "cmdDeleteLog");
    for (QPushButton* b : {cmdViewLog, cmdDeleteLog}) {
        auto* row = new QHBoxLayout;
        row->addWidget(b);
        row->addStretch(1);
        outer->addLayout(row);
    }
    outer->addStretch(1);
}

void frmSettings::createHomepageTab(QWidget* page)
{
    // Left: the colour preview with the picture preview over it and "Stretch to fit" under it.
    lblColor = named(new QLabel(QStringLiteral("Background types:"), page), "lblColor");
    lblColor->setGeometry(15, 12, 180, 20);
    Rectangle1 = named(new platform::ColorRectangle(page), "Rectangle1");
    Rectangle1->setGeometry(15, 52, 171, 144);
    Canvas1 = named(new platform::PictureCanvas(page), "Canvas1");
    Canvas1->setGeometry(15, 52, 171, 144);
    Canvas1->hide();
    chkStretch = named(new QCheckBox(QStringLiteral("Stretch to fit"), page), "chkStretch");
    chkStretch->setGeometry(15, 204, 178, 22);

    // Right: "Preset background", the thumbnails, then the three other types.
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    const char* const types[] = {"Random Color", "Choose a color", "Choose an image", "Preset background"};
    const int typeTops[] = {138, 170, 202, 20};
    for (int i = 0; i < kRbBackgroundCount; ++i) {
        auto* rb = named(new QRadioButton(QString::fromLatin1(types[i]), page), "rbBackground");
        rb->setProperty("ctlIndex", i);
        rb->setGeometry(198, typeTops[i], 171, 20);
        group->addButton(rb, i);
        m_rbBackground[static_cast<size_t>(i)] = rb;
    }
    m_rbBackground[0]->setChecked(true);

    const int thumbLefts[] = {199, 259, 319, 381, 443, 503};
    for (int i = 0; i < kImgBkgCount; ++i) {
        auto* c = named(new platform::PictureCanvas(page), "imgBkg");
        c->setProperty("ctlIndex", i);
        c->setGeometry(thumbLefts[i % 6], i < 6 ? 52 : 94, 50, 30);
        c->setCursor(Qt::PointingHandCursor);
        m_imgBkg[static_cast<size_t>(i)] = c;
    }

    cmdColor = named(new QPushButton(QStringLiteral("Select"), page), "cmdColor");
    cmdColor->setGeometry(375, 166, 110, 26);
    cmdColor->setEnabled(false);
    cmdBrowse = named(new QPushButton(QStringLiteral("Browse"), page), "cmdBrowse");
    cmdBrowse->setGeometry(375, 198, 110, 26);
    cmdBrowse->setEnabled(false);

    // Under the previews: text size and text colour, then thumbnail size. Two rows, so that
    // the longer translations stay whole.
    auto* bottom = new QWidget(page);
    bottom->setGeometry(8, 232, 556, 66);
    auto* grid = new QGridLayout(bottom);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(6);
    lblTextSize = named(new QLabel(QStringLiteral("Text Size:"), bottom), "lblTextSize");
    txtTextSize = named(new QLineEdit(bottom), "txtTextSize");
    txtTextSize->setFixedWidth(44);
    UpDownArrows3 = named(new platform::UpDownArrows(bottom), "UpDownArrows3");
    UpDownArrows3->setFixedSize(15, 24);
    lblTextColor = named(new QLabel(QStringLiteral("Text Color:"), bottom), "lblTextColor");
    Rectangle2 = named(new platform::ColorRectangle(bottom), "Rectangle2");
    Rectangle2->setFixedSize(20, 20);
    cmdTextColor = named(new QPushButton(QStringLiteral("Select"), bottom), "cmdTextColor");
    lblThumbSize = named(new QLabel(QStringLiteral("Thumbnail Size:"), bottom), "lblThumbSize");
    txtThumbSize = named(new QLineEdit(bottom), "txtThumbSize");
    txtThumbSize->setFixedWidth(44);
    UpDownArrows1 = named(new platform::UpDownArrows(bottom), "UpDownArrows1");
    UpDownArrows1->setFixedSize(15, 24);
    lblPX = named(new QLabel(QStringLiteral("px"), bottom), "lblPX");
    for (QLabel* l : {lblTextSize, lblThumbSize})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(lblTextSize, 0, 0);
    grid->addWidget(txtTextSize, 0, 1);
    grid->addWidget(UpDownArrows3, 0, 2);
    grid->addWidget(lblThumbSize, 1, 0);
    grid->addWidget(txtThumbSize, 1, 1);
    grid->addWidget(UpDownArrows1, 1, 2);
    grid->addWidget(lblPX, 1, 3, 1, 2);
    grid->setColumnMinimumWidth(4, 24);
    auto* colour = new QHBoxLayout;
    colour->setSpacing(6);
    colour->addWidget(lblTextColor);
    colour->addWidget(Rectangle2);
    colour->addWidget(cmdTextColor);
    colour->addStretch(1);
    grid->addLayout(colour, 0, 5);
    grid->setColumnStretch(5, 1);
}

void frmSettings::createSecurityTab(QWidget* page)
{
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(20, 16, 20, 16);
    outer->setSpacing(10);

    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    chkTimeout = named(new QCheckBox(QStringLiteral("Session limit:"), page), "chkTimeout");
    txtTimeout = named(new QLineEdit(page), "txtTimeout");
    txtTimeout->setFixedWidth(60);
    UpDownArrows2 = named(new platform::UpDownArrows(page), "UpDownArrows2");
    UpDownArrows2->setFixedSize(15, 24);
    lblMinutes = named(new QLabel(QStringLiteral("minutes"), page), "lblMinutes");
    row->addWidget(chkTimeout);
    row->addWidget(txtTimeout);
    row->addWidget(UpDownArrows2);
    row->addWidget(lblMinutes);
    row->addStretch(1);
    outer->addLayout(row);

    chkRunStart = named(new QCheckBox(QStringLiteral("Start in Kid Mode"), page), "chkRunStart");
    chkKiosk = named(new QCheckBox(QStringLiteral("Run as a Kiosk application in Kid Mode (restricts OS access)"), page),
                     "chkKiosk");
    chkPassword = named(new QCheckBox(QStringLiteral("Require password to exit Kid Mode"), page), "chkPassword");
    outer->addWidget(chkRunStart);
    outer->addWidget(chkKiosk);
    outer->addWidget(chkPassword);
    outer->addStretch(1);
}

void frmSettings::connectHandlers()
{
    // "User Homepage"
    connect(timTxtTextSize, &QTimer::timeout, this, &frmSettings::timTxtTextSize_Action);
    connect(timTxtThumbSize, &QTimer::timeout, this, &frmSettings::timTxtThumbSize_Action);
    connect(chkStretch, &QCheckBox::toggled, this, &frmSettings::chkStretch_Action);
    for (int i = 0; i < kImgBkgCount; ++i)
        connect(m_imgBkg[static_cast<size_t>(i)], &platform::PictureCanvas::MouseDown, this,
                [this, i](int x, int y) { imgBkg_MouseDown(i, x, y); });
    for (int i = 0; i < kRbBackgroundCount; ++i)
        connect(m_rbBackground[static_cast<size_t>(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                rbBackground_Action(i);
        });
    connect(txtTextSize, &QLineEdit::textChanged, this, &frmSettings::txtTextSize_TextChange);
    connect(txtThumbSize, &QLineEdit::textChanged, this, &frmSettings::txtThumbSize_TextChange);
    connect(cmdTextColor, &QPushButton::clicked, this, &frmSettings::cmdTextColor_Action);
    connect(cmdColor, &QPushButton::clicked, this, &frmSettings::cmdColor_Action);
    connect(cmdBrowse, &QPushButton::clicked, this, &frmSettings::cmdBrowse_Action);
    connect(UpDownArrows1, &platform::UpDownArrows::Up, this, &frmSettings::UpDownArrows1_Up);
    connect(UpDownArrows1, &platform::UpDownArrows::Down, this, &frmSettings::UpDownArrows1_Down);
    connect(UpDownArrows3, &platform::UpDownArrows::Up, this, &frmSettings::UpDownArrows3_Up);
    connect(UpDownArrows3, &platform::UpDownArrows::Down, this, &frmSettings::UpDownArrows3_Down);

    // "User Security" and "Preferences"
    connect(chkPassword, &QCheckBox::toggled, this, &frmSettings::chkPassword_Action);
    connect(chkTimeout, &QCheckBox::toggled, this, &frmSettings::chkTimeout_Action);
    connect(txtTimeout, &QLineEdit::textChanged, this, &frmSettings::txtTimeout_TextChange);
    // An entry ends with Return or when the field is left; the next one starts from its value.
    connect(txtTimeout, &QLineEdit::editingFinished, this, &frmSettings::keepTimeoutBaseline);
    txtTimeout->installEventFilter(this);
    connect(UpDownArrows2, &platform::UpDownArrows::Up, this, &frmSettings::UpDownArrows2_Up);
    connect(UpDownArrows2, &platform::UpDownArrows::Down, this, &frmSettings::UpDownArrows2_Down);
    connect(chkSound, &QCheckBox::toggled, this, &frmSettings::chkSound_Action);
    connect(chkLogBad, &QCheckBox::toggled, this, &frmSettings::chkLogBad_Action);
    connect(chkLogGood, &QCheckBox::toggled, this, &frmSettings::chkLogGood_Action);
    connect(cmdViewLog, &QPushButton::clicked, this, &frmSettings::cmdViewLog_Action);
    connect(cmdDeleteLog, &QPushButton::clicked, this, &frmSettings::cmdDeleteLog_Action);
    // Every edit by the parent, paste included; text set from code runs none of these.
    connect(txtSearch, &QLineEdit::textEdited, this, &frmSettings::txtSearch_KeyUp);
    connect(txtPassword, &QLineEdit::textEdited, this, &frmSettings::txtPassword_KeyUp);
    connect(txtPassword1, &QLineEdit::textEdited, this, &frmSettings::txtPassword1_KeyUp);
    connect(chkKiosk, &QCheckBox::toggled, this, &frmSettings::chkKiosk_Action);
    connect(chkRunStart, &QCheckBox::toggled, this, &frmSettings::chkRunStart_Action);
    connect(chkSound2, &QCheckBox::toggled, this, &frmSettings::chkSound2_Action);

    // "Users"
    connect(cmdOK1, &QPushButton::clicked, this, &frmSettings::cmdOK1_Action);
    connect(cmdOK, &QPushButton::clicked, this, &frmSettings::cmdOK_Action);
    txtAddUser->installEventFilter(this);
    connect(cmbUser, &QComboBox::activated, this, [this] { cmbUser_Change(); });
    // Return is taken before the field or the box sees it: the field would report it and pass
    // it on to the box, which hands it back to the field, and the user would be switched twice.
    cmbUser->installEventFilter(this);
    cmbUser->lineEdit()->installEventFilter(this);
}

bool frmSettings::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == txtAddUser && e->type() == QEvent::KeyPress)
        return txtAddUser_KeyDown(static_cast<QKeyEvent*>(e)->key());
    if (watched == txtTimeout && e->type() == QEvent::FocusIn)
        keepTimeoutBaseline();
    if ((watched == cmbUser || watched == cmbUser->lineEdit()) && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            cmbUser_ReturnPressed();
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

// ------------------------------------------------------------------ opening and filling

void frmSettings::openingTexts()
{
    Canvas1->setGeometry(Rectangle1->geometry());
    modUsefulFunctions::AdjustButtons(this);
    modLanguages::translateForm(this, QStringLiteral("FRMSETTINGS"));
}

QString frmSettings::captionText(const std::optional<QString>& user)
{
    return modLanguages::getCaption(QStringLiteral("MSG_PREFS")) + QStringLiteral(" | ")
        + modLanguages::getCaption(QStringLiteral("MSG_USER")) + QStringLiteral(": ") + user.value_or(QString());
}

void frmSettings::Event_Open()
{
    openingTexts();
    refreshUsers();
    refreshSettings();
}

using namespace settingsPrefs;

void frmSettings::rebuildHomePage()
{
    modKidBrowser::MakeHomePage(mainWindow::viewer(false));
}

namespace {

QString thumbnailCacheName(int n)
{
    return QStringLiteral("thbkgPic%1.jpg").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

void frmSettings::refreshSettings()
{
    bLoadingSettings = true;

    if (!bLoadedSettings) {
        for (int i = 0; i < kImgBkgCount; ++i)
            m_imgBkg[static_cast<size_t>(i)]->setBackdrop(modUsefulFunctions::StringToPicture(
                PackagedItems::thbkgPicNumber(i + 1), thumbnailCacheName(i + 1)));
    }

    // Filling shows what the store holds and stores nothing: values are set with signals
    // blocked and no handler runs. The handlers store only the parent's own changes.
    auto text = [](QLineEdit* field, const QString& value) {
        const QSignalBlocker block(field);
        field->setText(value);
    };
    using modUsefulFunctions::cBool;
    // One state of the store, the user and their values together. A value the store could not
    // give is not shown as its default: the control keeps what it shows, and the parent is told
    // once. Once a read failed, the rest is not waited for again.
    std::optional<QString> user;
    int type = -1;
    {
        modVaultmere::PrefsSnapshot read;
        user = read.user();
        auto userSwitch = [&](QCheckBox* box, QLatin1StringView key, const char* def) {
            if (const auto v = read.userValue(key, QLatin1String(def)))
                showStored(box, cBool(*v));
        };
        auto globalSwitch = [&](QCheckBox* box, QLatin1StringView key, const char* def) {
            if (const auto v = read.value(key, QLatin1String(def)))
                showStored(box, cBool(*v));
        };
        auto userText = [&](QLineEdit* field, QLatin1StringView key, const char* def) {
            if (const auto v = read.userValue(key, QLatin1String(def)))
                text(field, *v);
        };

        userSwitch(chkPassword, prefKeys::chkPassword, "False");
        userSwitch(chkKiosk, prefKeys::chkKiosk, "True");
        userSwitch(chkTimeout, prefKeys::chkTimeout, "False");
        globalSwitch(chkLogGood, prefKeys::chkLogGood, "False");
        globalSwitch(chkLogBad, prefKeys::chkLogBad, "False");
        userSwitch(chkStretch, prefKeys::chkStretch, "True");
        userSwitch(chkRunStart, prefKeys::chkRunStart, "False");
        if (const auto c = storedColor(read, prefKeys::r, prefKeys::g, prefKeys::b, "0", "255", "0"))
            Rectangle1->setFillColor(*c);
        if (const auto c = storedColor(read, prefKeys::r2, prefKeys::g2, prefKeys::b2, "0", "0", "0"))
            Rectangle2->setFillColor(*c);
        userText(txtThumbSize, prefKeys::txtThumbSize, "200");
        userText(txtTextSize, prefKeys::txtTextSize, "14");
        // The time limit is also the one an entry of the parent goes back to.
        const std::optional<QString> timeout = read.userValue(prefKeys::txtTimeout, kAbsent);
        if (timeout)
            text(txtTimeout, *timeout == kAbsent ? QStringLiteral("30") : *timeout);
        m_timeoutBaselineUser = timeout ? user : std::nullopt;
        m_timeoutBaseline = timeout.value_or(kAbsent);
        m_timeoutBaselineSet = m_timeoutBaseline != kAbsent;
        if (const auto v = read.value(prefKeys::txtSearch, prefKeys::defaultSearchAddress()))
            text(txtSearch, *v);
        globalSwitch(chkSound, prefKeys::chkSound, "True");
        globalSwitch(chkSound2, prefKeys::chkSound2, "False");
        if (const auto v = read.userValue(prefKeys::bgtype, QStringLiteral("3"))) {
            type = modUsefulFunctions::cInt(*v);
            if (type < 0 || type >= kRbBackgroundCount)
                type = 3;
        }
        if (read.failed()) {
            user.reset();
            m_timeoutBaselineUser.reset();
        }
    }
    m_shownUser = user;
    setWindowTitle(captionText(user));
    const bool unread = !user;
    // The stored password is never shown: both fields start empty, and an entry still being
    // hashed is stored before they are (its own write, once the read above has ended).
    finishPasswordHash();
    text(txtPassword, QString());
    text(txtPassword1, QString());
    // Marked as the parent's entries are; the counts do not start while filling.
    txtThumbSize_TextChange();
    txtTextSize_TextChange();
    markTimeout();
    // A password the store could not report is shown neither as set nor as absent.
    const std::optional<bool> passwordSet = ExitPassword::isSet();
    imgPass->setBackdrop(!passwordSet ? QImage() : *passwordSet ? v_1_0906() : v_1_0907());

    // Also when it was selected already: the previews follow the user just loaded.
    if (type >= 0)
        showBackgroundType(type);

    if (bLoadedSettings)
        rebuildHomePage();
    else
        bLoadedSettings = true;
    bLoadingSettings = false;
    // Told once, not at each refresh that opening the window makes.
    if (unread && !m_toldUnread)
        platform::messageBox(modLanguages::getCaption(QStringLiteral("MSG_PREFSNOTREAD")), platform::MsgButtons::Ok, this);
    m_toldUnread = unread;
}

void frmSettings::showStored(QCheckBox* box, bool on)
{
    box->setProperty("storedValue", on);
    const QSignalBlocker block(box);
    box->setChecked(on);
}

void frmSettings::showBackgroundType(int type)
{
    m_storedBgtype = type;
    const bool loading = bLoadingSettings;
    bLoadingSettings = true;
    {
        const QSignalBlocker block(m_rbBackground[static_cast<size_t>(type)]);
        m_rbBackground[static_cast<size_t>(type)]->setChecked(true);
    }
    rbBackground_Action(type);
    bLoadingSettings = loading;
}

// ------------------------------------------------------------------ users

QString frmSettings::defaultUserCaption()
{
    return modLanguages::getCaption(QStringLiteral("MSG_DEFAULTUSER"));
}

bool frmSettings::isDefaultUserName(const QString& name)
{
    return name.compare(defaultUserCaption(), Qt::CaseInsensitive) == 0
        || name.compare(QStringLiteral("Default"), Qt::CaseInsensitive) == 0;
}

namespace {

// Window placements: the program name, a window key, then one of these.
const char* const kPlacementSuffixes[] = {"top", "left", "height", "width", "max", "min"};

} // namespace

bool frmSettings::spellsGlobalPreference(const QString& name)
{
    for (const QLatin1StringView userKey : prefKeys::perUser) {
        const QString spelled = name + userKey;
        for (const QLatin1StringView global : prefKeys::global) {
            if (spelled.compare(global, Qt::CaseInsensitive) == 0)
                return true;
        }
        if (!spelled.startsWith(modTessaro::rbProgName, Qt::CaseInsensitive))
            continue;
        for (const char* suffix : kPlacementSuffixes) {
            if (spelled.size() > modTessaro::rbProgName.size() + qsizetype(qstrlen(suffix))
                && spelled.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
                return true;
        }
    }
    return false;
}

QString frmSettings::cleanUserName(const QString& name)
{
    QString s = name.trimmed();
    for (const QChar c : {u' ', u'/', u'\\', u':', u'|'})
        s.remove(c);
    return s.left(50);
}

namespace {

// The names a stored "Users" text offers, in stored order; blank pieces are none, and a text
// without any "|" holds no name.
QStringList storedUserNames(const QString& users)
{
    QStringList names;
    if (!users.contains(u'|'))
        return names;
    for (const QString& piece : users.split(u'|'))
        if (!piece.trimmed().isEmpty())
            names << piece;
    return names;
}

} // namespace

void frmSettings::refreshUsers()
{
    bLoadingSettings = true;
    std::optional<QString> read;
    std::optional<QString> user;
    {
        modVaultmere::PrefsSnapshot snapshot;
        read = snapshot.value(prefKeys::Users, QString());
        user = snapshot.user();
    }
    // A list that could not be read shows only the built-in user; the parent is told by the fill.
    showUserRows(read.value_or(QString()));
    showCurrentUser(user);
    // The user shown is the one stored: nothing to store, only the user's sites and settings.
    modKidBrowser::LoadPages();
    refreshSettings();
    bLoadingSettings = false;
}

void frmSettings::showUserRows(const QString& users)
{
    const QSignalBlocker block(cmbUser);
    const QString shown = cmbUser->currentText();
    cmbUser->clear();
    cmbUser->addItem(defaultUserCaption());
    for (const QString& name : storedUserNames(users))
        cmbUser->addItem(name);
    cmbUser->setEditText(shown);
}

void frmSettings::showCurrentUser(const std::optional<QString>& stored)
{
    if (!stored)
        return;
    const QSignalBlocker block(cmbUser);
    const QString& user = *stored;
    if (user.compare(QStringLiteral("Default"), Qt::CaseInsensitive) == 0) {
        cmbUser->setCurrentIndex(0);
        return;
    }
    const int row = cmbUser->findText(user, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (row > 0)
        cmbUser->setCurrentIndex(row);
    else
        cmbUser->setEditText(user);
}

void frmSettings::addUser(const QString& name)
{
    const QString clean = cleanUserName(name);
    bool refused = clean.isEmpty() || isDefaultUserName(clean) || spellsGlobalPreference(clean);
    if (!refused) {
        // Whether the name is in use is for the list as stored to say: another copy may have
        // added or deleted it since the box was filled.
        const UsersSaved saved = saveUsers(UsersEdit::Add, clean);
        if (saved == UsersSaved::Stored)
            txtAddUser->clear();
        // Not stored: the typed name stays for another try.
        refused = saved == UsersSaved::InUse;
    }
    if (refused)
        platform::messageBox(modLanguages::getCaption(QStringLiteral("MSG_USERNAME")), platform::MsgButtons::Ok, this);
}

frmSettings::UsersSaved frmSettings::saveUsers(UsersEdit edit, const QString& name)
{
    // One name changes in the list as stored, in one write transaction: what other copies
    // added or deleted meanwhile stays as they left it.
    const QString caption = defaultUserCaption();
    bool inUse = false;
    QString seen;
    const QString stored =
        modVaultmere::updatePrefsData(prefKeys::Users, QString(), [&](const QString& current) -> QString {
            seen = current;
            QStringList names = storedUserNames(current);
            const auto same = [&name](const QString& n) { return n.compare(name, Qt::CaseInsensitive) == 0; };
            if (edit == UsersEdit::Add) {
                if (std::any_of(names.cbegin(), names.cend(), same)) {
                    inUse = true;
                    return QString();
                }
                names << name;
            } else {
                names.removeIf(same);
            }
            QString users = QStringLiteral("");
            for (const QString& n : std::as_const(names))
                if (n.compare(caption, Qt::CaseInsensitive) != 0)
                    users += n + u'|';
            return users;
        });
    if (inUse) {
        showUserRows(seen);
        return UsersSaved::InUse;
    }
    if (stored.isNull()) {
        sayNotSaved();
        return UsersSaved::NotStored;
    }
    showUserRows(stored);
    showCurrentUser(m_shownUser);
    return UsersSaved::Stored;
}

void frmSettings::cmdOK_Action()
{
    addUser(txtAddUser->text());
}

bool frmSettings::txtAddUser_KeyDown(int key)
{
    if (key == Qt::Key_Return)
        addUser(txtAddUser->text());
    return false;
}

void frmSettings::cmdOK1_Action()
{
    const QString name = cmbUser->currentText();
    if (isDefaultUserName(name)) {
        platform::messageBox(modLanguages::getCaption(QStringLiteral("MSG_DEFAULTUSER2")), platform::MsgButtons::Ok,
                             this);
        return;
    }
    // The row named in the box, whichever row is selected.
    int row = -1;
    for (int i = 1; i < cmbUser->count() && row < 0; ++i)
        if (cmbUser->itemText(i).compare(name, Qt::CaseInsensitive) == 0)
            row = i;
    if (row < 0)
        return;
    const QString question = modLanguages::getCaption(QStringLiteral("MSG_DEFAULTUSER3")) + u' '
        + cmbUser->itemText(row) + u'?';
    if (platform::messageBox(question, platform::MsgButtons::OkCancel, this) != platform::MsgResult::Ok)
        return;
    saveUsers(UsersEdit::Delete, cmbUser->itemText(row));
}

void frmSettings::cmbUser_Change()
{
    const QString text = cmbUser->currentText();
    // A size still counting was typed for the user being left: it is stored for that user.
    finishSizeCounts(false);
    const QString user = isDefaultUserName(text) ? QStringLiteral("Default") : text;
    if (!modVaultmere::savePrefsData(prefKeys::currUser, user)) {
        // The window goes on with the user the store holds: every later change is stored
        // under that user's names.
        if (!bLoadingSettings)
            sayNotSaved();
        showCurrentUser(modVaultmere::readCurrentUser());
    }
    modKidBrowser::LoadPages();
    refreshSettings();
}

void frmSettings::cmbUser_ReturnPressed()
{
    const QString typed = cmbUser->currentText();
    const QSignalBlocker block(cmbUser);
    for (int i = 0; i < cmbUser->count(); ++i) {
        if (cmbUser->itemText(i).compare(typed, Qt::CaseInsensitive) == 0) {
            cmbUser->setCurrentIndex(i);
            cmbUser->setEditText(cmbUser->itemText(i));
            cmbUser_Change();
            return;
        }
    }
    const QString clean = cleanUserName(typed);
    if (clean.isEmpty())
        return;
    if (spellsGlobalPreference(clean)) {
        platform::messageBox(modLanguages::getCaption(QStringLiteral("MSG_USERNAME")), platform::MsgButtons::Ok, this);
        return;
    }
    if (isDefaultUserName(clean))
        cmbUser->setCurrentIndex(0);
    else
        cmbUser->setEditText(clean);
    cmbUser_Change();
}

// ------------------------------------------------------------------ saving

void frmSettings::sayNotSaved()
{
    // A window never shown takes no entries of the parent (and the program may be ending).
    if (!isVisible())
        return;
    platform::messageBox(modLanguages::getCaption(QStringLiteral("MSG_NOTSAVED")), platform::MsgButtons::Ok, this);
}

bool frmSettings::savePref(const QString& key, const QString& value, bool typing)
{
    return toldUnlessSaved(modVaultmere::savePrefsData(key, value), typing);
}

bool frmSettings::saveUserPref(QLatin1StringView key, const QString& value, bool typing)
{
    return userSaved(m_shownUser ? modVaultmere::saveUserPrefsData(*m_shownUser, key, value)
                                 : modVaultmere::UserWrite::NotStored,
                     typing);
}

bool frmSettings::saveUserPrefs(const modVaultmere::UserValues& values)
{
    return userSaved(m_shownUser ? modVaultmere::saveUserPrefsData(*m_shownUser, values)
                                 : modVaultmere::UserWrite::NotStored,
                     false);
}

bool frmSettings::userSaved(modVaultmere::UserWrite result, bool typing)
{
    switch (result) {
    case modVaultmere::UserWrite::Stored:
        return toldUnlessSaved(true, typing);
    case modVaultmere::UserWrite::NotStored:
        toldUnlessSaved(false, typing);
        if (!m_shownUser)
            showCurrentUserAgain();
        return false;
    case modVaultmere::UserWrite::OtherUser:
        break;
    }
    showCurrentUserAgain();
    if (isVisible())
        platform::messageBox(modLanguages::getCaption(QStringLiteral("MSG_USERCHANGED")) + u' '
                                 + m_shownUser.value_or(QString()),
                             platform::MsgButtons::Ok, this);
    return false;
}

void frmSettings::userChangeRefused()
{
    const std::optional<QString> current = modVaultmere::readCurrentUser();
    userSaved(current && m_shownUser && *current != *m_shownUser ? modVaultmere::UserWrite::OtherUser
                                                                 : modVaultmere::UserWrite::NotStored,
              false);
}

void frmSettings::showCurrentUserAgain()
{
    if (m_ending || bLoadingSettings)
        return;
    // Sizes still counting were typed for the user shown before: they go with it.
    timTxtTextSize->stop();
    timTxtThumbSize->stop();
    iTimTxtTextSize = 0;
    iTimTxtThumbSize = 0;
    refreshUsers();
}

bool frmSettings::toldUnlessSaved(bool saved, bool typing)
{
    if (saved) {
        m_typingNotSavedTold = false;
        return true;
    }
    if (!typing || !m_typingNotSavedTold)
        sayNotSaved();
    m_typingNotSavedTold = m_typingNotSavedTold || typing;
    return false;
}

void frmSettings::saveSwitch(QCheckBox* box, QLatin1StringView key, bool perUser)
{
    const bool on = box->isChecked();
    if (perUser ? saveUserPref(key, boolText(on)) : savePref(key, boolText(on))) {
        box->setProperty("storedValue", on);
        return;
    }
    // The store kept the value last read from it (or, never read, the one shown before).
    const QVariant stored = box->property("storedValue");
    const QSignalBlocker block(box);
    box->setChecked(stored.isValid() ? stored.toBool() : !on);
}

// ------------------------------------------------------------------ Kid Mode switches

void frmSettings::chkPassword_Action()
{
    if (!bLoadingSettings)
        saveSwitch(chkPassword, prefKeys::chkPassword, true);
}

void frmSettings::chkTimeout_Action()
{
    if (!bLoadingSettings)
        saveSwitch(chkTimeout, prefKeys::chkTimeout, true);
}

void frmSettings::chkKiosk_Action()
{
    if (!bLoadingSettings)
        saveSwitch(chkKiosk, prefKeys::chkKiosk, true);
}

void frmSettings::chkRunStart_Action()
{
    if (!bLoadingSettings)
        saveSwitch(chkRunStart, prefKeys::chkRunStart, true);
}

void frmSettings::chkSound_Action()
{
    if (!bLoadingSettings)
        saveSwitch(chkSound, prefKeys::chkSound, false);
}

void frmSettings::chkSound2_Action()
{
    if (bLoadingSettings)
        return;
    modVaultmere::savePrefsData(prefKeys::chkSound, boolText(chkSound->isChecked()));
    saveSwitch(chkSound2, prefKeys::chkSound2, false);
}

void frmSettings::chkLogGood_Action()
{
    if (!bLoadingSettings)
        saveSwitch(chkLogGood, prefKeys::chkLogGood, false);
}

void frmSettings::chkLogBad_Action()
{
    if (!bLoadingSettings)
        saveSwitch(chkLogBad, prefKeys::chkLogBad, false);
}

// ------------------------------------------------------------------ time limit

namespace {

// A time limit Kid Mode can use: a whole number of minutes from 0 that fits an Int32.
bool isWholeMinutes(const QString& text)
{
    if (text.isEmpty() || text.size() > 10)
        return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return text.toLongLong() <= std::numeric_limits<int>::max();
}

} // namespace

void frmSettings::markTimeout()
{
    txtTimeout->setStyleSheet(isWholeMinutes(txtTimeout->text()) ? QString()
                                                                 : QStringLiteral("QLineEdit { color: #c00000; }"));
}

void frmSettings::keepTimeoutBaseline()
{
    modVaultmere::PrefsSnapshot read;
    m_timeoutBaselineUser = read.user();
    const std::optional<QString> stored = read.userValue(prefKeys::txtTimeout, kAbsent);
    // Without a value read there is no time limit from before to go back to.
    if (!stored)
        m_timeoutBaselineUser.reset();
    m_timeoutBaseline = stored.value_or(kAbsent);
    m_timeoutBaselineSet = m_timeoutBaseline != kAbsent;
}

void frmSettings::txtTimeout_TextChange()
{
    markTimeout();
    if (bLoadingSettings)
        return;
    if (isWholeMinutes(txtTimeout->text())) {
        saveUserPref(prefKeys::txtTimeout, txtTimeout->text(), true);
        return;
    }
    // A whole number typed on the way ("1" of "1.5") was stored already: the entry as a whole
    // is not a time limit, so the one from before it comes back.
    std::optional<QString> user;
    std::optional<QString> stored;
    {
        modVaultmere::PrefsSnapshot read;
        user = read.user();
        stored = read.userValue(prefKeys::txtTimeout, kAbsent);
    }
    if (!user || !stored || !m_timeoutBaselineUser || *user != *m_timeoutBaselineUser)
        return;
    if (*stored == kAbsent || (m_timeoutBaselineSet && *stored == m_timeoutBaseline))
        return;
    // With no value before, the default takes its place (the key cannot be removed).
    saveUserPref(prefKeys::txtTimeout, m_timeoutBaselineSet ? m_timeoutBaseline : QStringLiteral("30"), true);
}

void frmSettings::UpDownArrows2_Up()
{
    if (modUsefulFunctions::isNumericText(txtTimeout->text())) {
        txtTimeout->setText(modUsefulFunctions::arrowStep(txtTimeout->text(), true));
        keepTimeoutBaseline();
    }
}

void frmSettings::UpDownArrows2_Down()
{
    if (modUsefulFunctions::isNumericText(txtTimeout->text())) {
        txtTimeout->setText(modUsefulFunctions::arrowStep(txtTimeout->text(), false));
        keepTimeoutBaseline();
    }
}

// ------------------------------------------------------------------ search and log

void frmSettings::txtSearch_KeyUp()
{
    savePref(prefKeys::txtSearch, txtSearch->text(), true);
}

void frmSettings::cmdViewLog_Action()
{
    const QString path = modKidBrowser::logFilePath();
    const QFileInfo info(path);
    bool ok = !path.isEmpty();
    if (ok && !info.exists()) {
        // Readable by its owner alone, as the log's writer makes it.
        QFile f(path);
        ok = f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    ok = ok && QFileInfo(path).isFile() && platform::openExternal(QUrl::fromLocalFile(path));
    if (!ok)
        platform::messageBox(modLanguages::getCaption(QStringLiteral("MSG_LOGERROR")), platform::MsgButtons::Ok, this);
}

void frmSettings::cmdDeleteLog_Action()
{
    const QString path = modKidBrowser::logFilePath();
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return;
    // With the older copy the log keeps once it grows large. Another program that keeps the
    // log is named, never waited for.
    if (modKidBrowser::deleteLog() == modKidBrowser::LogDeletion::InUse) {
        platform::messageBox(modLanguages::getCaption(QStringLiteral("MSG_LOGINUSE")), platform::MsgButtons::Ok, this);
        return;
    }
    const QFileInfo after(path);
    if (after.exists() || after.isSymLink())
        platform::messageBox(modLanguages::getCaption(QStringLiteral("MSG_LOGERROR")), platform::MsgButtons::Ok, this);
    else
        platform::messageBox(modLanguages::getCaption(QStringLiteral("MSG_DELETEDLOG")) + u' ' + info.absoluteFilePath(),
                             platform::MsgButtons::Ok, this);
}

// ------------------------------------------------------------------ exit password

void frmSettings::txtPassword_KeyUp()
{
    valPass();
}

void frmSettings::txtPassword1_KeyUp()
{
    valPass();
}

void frmSettings::valPass()
{
    const QString confirmation = txtPassword->text();
    if (confirmation.isEmpty())
        return;
    // Any key makes the hashes asked for before it out of date.
    const quint64 generation = ++m_passGeneration;
    m_passIsPending = false;
    if (confirmation.toCaseFolded() != txtPassword1->text().toCaseFolded()) {
        // The stored password stays: an unfinished entry must not leave Kid Mode unprotected.
        imgPass->setBackdrop(v_1_0907());
        return;
    }
    imgPass->setBackdrop(v_1_0906());

    // Argon2id takes a noticeable part of a second: hashed away from the window's thread, the
    // result comes back to this thread, where the window may be gone by then.
    m_passPending = confirmation;
    m_passIsPending = true;
    QPointer<frmSettings> self(this);
    auto job = [self, generation, confirmation] {
        const QString hashed = ExitPassword::hash(confirmation);
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(app, [self, generation, confirmation, hashed] {
            if (self)
                self->passwordHashed(generation, confirmation, hashed);
        });
    };
    if (passwordHashRunner)
        passwordHashRunner(job);
    else
        QThreadPool::globalInstance()->start(job);
}

void frmSettings::passwordHashed(quint64 generation, const QString& text, const QString& hashed)
{
    if (generation != m_passGeneration)
        return;
    m_passIsPending = false;
    const QString folded = text.toCaseFolded();
    if (hashed.isEmpty() || txtPassword->text().toCaseFolded() != folded || txtPassword1->text().toCaseFolded() != folded)
        return;
    if (!ExitPassword::storeHash(hashed))
        passwordNotStored();
}

void frmSettings::passwordNotStored()
{
    // The old password stays in force: the mark must not say the new one matches and holds.
    imgPass->setBackdrop(v_1_0907());
    sayNotSaved();
}

void frmSettings::finishPasswordHash()
{
    if (!m_passIsPending)
        return;
    m_passIsPending = false;
    ++m_passGeneration;
    const QString folded = m_passPending.toCaseFolded();
    if (txtPassword->text().toCaseFolded() == folded && txtPassword1->text().toCaseFolded() == folded
        && !ExitPassword::store(m_passPending))
        passwordNotStored();
}

frmSettings::~frmSettings()
{
    m_ending = true;
    // The program can end with this window open (the main window closed): what the parent
    // entered is stored as when the window closes.
    finishSizeCounts(false);
    finishPasswordHash();
}
