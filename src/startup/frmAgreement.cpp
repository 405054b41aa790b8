/*
 * Builds the user-agreement window at fixed design coordinates, centred on the primary screen, and
 * fills its texts in Event_Open once every widget exists. Ticking the box enables Next, and Next
 * stores the acceptance and hands control back to frmStartup. Cancel and any close before
 * acceptance end the program. A single instance is kept in s_instance, which the constructor sets.
 */
#include "startup/frmAgreement.h"
#include "foundation/PrefKeys.h"

#include "localization/modLanguages.h"
#include "platform/LabelFit.h"
#include "startup/App.h"
#include "foundation/Resources.h"
#include "startup/frmStartup.h"
#include "foundation/modTessaro.h"
#include "foundation/modUsefulFunctions.h"
#include "foundation/modVaultmere.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>

namespace {
// Design size. resizeEvent keeps the text's margins from these: 541 - 501 = 40 of width and 417 -
// 225 = 192 of height, so a 700 by 500 window gives a 660 by 308 text area.
constexpr int kWidth = 541;
constexpr int kHeight = 417;
} // namespace

frmAgreement::frmAgreement()
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                           | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    // Set first because instance() does not keep the result of new and relies on this assignment.
    s_instance = this;
    setObjectName(QStringLiteral("frmAgreement"));
    setWindowTitle(QStringLiteral("Untitled"));
    resize(kWidth, kHeight);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r(0, 0, kWidth, kHeight);
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }

    imgBanner = new QLabel(this);
    imgBanner->setObjectName(QStringLiteral("imgBanner"));
    imgBanner->setGeometry(20, 14, 501, 73);
    imgBanner->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const QImage banner = programbanner();
    if (!banner.isNull())
        imgBanner->setPixmap(QPixmap::fromImage(banner));

    txtAgree = new QLabel(QStringLiteral("User Agreement"), imgBanner);
    txtAgree->setObjectName(QStringLiteral("txtAgree"));
    // A child of imgBanner, so its position is relative to the banner's top-left corner at 20, 14.
    txtAgree->setGeometry(31 - 20, 20 - 14, 461, 61); // inside imgBanner, window position 31, 20
    platform::styleBannerTitle(txtAgree);

    txtEULA = new QTextEdit(this);
    txtEULA->setObjectName(QStringLiteral("txtEULA"));
    txtEULA->setAcceptRichText(false);
    txtEULA->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtEULA->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtEULA->setLineWrapMode(QTextEdit::WidgetWidth);
    QPalette paper = txtEULA->palette();
    paper.setColor(QPalette::Base, Qt::white);
    paper.setColor(QPalette::Text, Qt::black);
    txtEULA->setPalette(paper);

    chkUser = new QCheckBox(QStringLiteral("I agree to the User Agreement"), this);
    chkUser->setObjectName(QStringLiteral("chkUser"));
    chkUser->setGeometry(20, 336, 501, 20);
    chkUser->setChecked(false);

    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(20, 368, 101, 29);

    cmdNext = new QPushButton(QStringLiteral("Next"), this);
    cmdNext->setObjectName(QStringLiteral("cmdNext"));
    cmdNext->setGeometry(420, 368, 101, 29);
    cmdNext->setEnabled(false);

    for (QPushButton* b : {cmdCancel, cmdNext}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    setTabOrder(txtEULA, chkUser);
    setTabOrder(chkUser, cmdCancel);
    setTabOrder(cmdCancel, cmdNext);
    // Same geometry that resizeEvent computes at the design size.
    txtEULA->setGeometry(20, 99, 501, 225);

    // The toggled value is ignored; chkUser_Action reads the box's state itself.
    connect(chkUser, &QCheckBox::toggled, this, [this] { chkUser_Action(); });
    connect(cmdNext, &QPushButton::clicked, this, [this] { cmdNext_Action(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Action(); });

    // Runs last, so translation and the agreement text reach widgets that already exist.
    Event_Open();
}

frmAgreement* frmAgreement::instance()
{
    if (!s_instance)
        new frmAgreement;
    return s_instance;
}

void frmAgreement::Event_Open()
{
    modUsefulFunctions::AdjustButtons(this);
    // The title is set after translation, so the program name is what the title bar shows.
    modLanguages::translateForm(this, QStringLiteral("FRMAGREEMENT"));
    txtEULA->setPlainText(installagreement());
    setWindowTitle(modTessaro::rbProgName);
}

void frmAgreement::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // Only the text follows the window's size; it keeps its margins to all four edges.
    txtEULA->setGeometry(20, 99, qMax(0, width() - (kWidth - 501)), qMax(0, height() - (kHeight - 225)));
}

void frmAgreement::chkUser_Action()
{
    cmdNext->setEnabled(chkUser->isChecked());
}

void frmAgreement::cmdNext_Action()
{
    // The value is written and then read back, and the read decides which start-up step follows.
    modVaultmere::savePrefsData(prefKeys::UserAgreement2, QStringLiteral("True"));
    // When the acceptance could not be stored, this run still goes on to the splash window;
    // the next start asks again.
    if (modVaultmere::getPrefsData(prefKeys::UserAgreement2, QString()) == QLatin1String("True"))
        frmStartup::instance()->doOpen();
    else
        frmStartup::instance()->continueLoad();
    // Set before close() so that closeEvent does not treat the close as a Cancel.
    m_accepted = true;
    close();
}

void frmAgreement::cmdCancel_Action()
{
    App::quit(0);
}

void frmAgreement::closeEvent(QCloseEvent* e)
{
    // Any close before Next succeeded quits the program.
    if (!m_accepted)
        cmdCancel_Action();
    e->accept();
}
