/*
 * Builds and runs the exit-password window. instance() creates, opens and shows the window on its
 * first call. s_instance is a QPointer and the window deletes itself on close, so after a close
 * the next call builds a new one. buildHidden() builds an unshown copy that the caller owns and
 * never stores it in s_instance. Return in the field and the OK button both lead to checkPass,
 * which hands the typed text and this window to modKidBrowser::ExitWithPassword.
 */
#include "kidmode/frmPass.h"

#include "kidmode/ExitPassword.h"
#include "kidmode/KidSession.h"
#include "localization/modLanguages.h"
#include "platform/Desktops.h"
#include "platform/LabelFit.h"
#include "platform/Seams.h"
#include "foundation/modUsefulFunctions.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

frmPass* frmPass::instance()
{
    // s_instance reads null once a closed window has been deleted (WA_DeleteOnClose), so a later
    // call opens a fresh window.
    if (!s_instance) {
        s_instance = new frmPass;
        s_instance->Event_Open();
        s_instance->show();
    }
    return s_instance;
}

std::unique_ptr<frmPass> frmPass::buildHidden()
{
    // Its opening only sets texts.
    std::unique_ptr<frmPass> w(new frmPass);
    w->Event_Open();
    // A wait's note is a value, not one of the window's texts.
    w->lblWait->clear();
    return w;
}

frmPass::frmPass()
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint)
{
    setObjectName(QStringLiteral("frmPass"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Password Required"));
    setFixedSize(329, 137);
    // Centres the fixed 329×137 window on the area onFirstMonitor returns, for example a centre of
    // (960,520) gives a top-left of (796,452). With no primary screen, Qt places the window.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(platform::Desktops::onFirstMonitor(screen->availableGeometry()).center() - QPoint(329 / 2, 137 / 2));

    StaticText1 = new QLabel(QStringLiteral("Please enter your password to continue:"), this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setGeometry(20, 14, 289, 20);
    txtPass = new QLineEdit(this);
    txtPass->setObjectName(QStringLiteral("txtPass"));
    txtPass->setEchoMode(QLineEdit::Password);
    txtPass->setGeometry(19, 47, 290, 22);
    // Lets eventFilter see the field's key presses before the field handles them.
    txtPass->installEventFilter(this);
    lblWait = new QLabel(this);
    lblWait->setObjectName(QStringLiteral("lblWait"));
    lblWait->setTextFormat(Qt::PlainText);
    lblWait->setGeometry(20, 72, 289, 16);
    lblWait->setVisible(false);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(137, 95, 80, 22);
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(229, 95, 80, 22);
    setTabOrder(txtPass, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    connect(cmdOK, &QPushButton::clicked, this, &frmPass::cmdOK_Action);
    connect(cmdCancel, &QPushButton::clicked, this, &frmPass::cmdCancel_Action);
    // Disabled while a wait after wrong tries runs.
    ExitPassword::guard(txtPass, cmdOK, lblWait);
}

void frmPass::Event_Open()
{
    // Adjusts the buttons and translates under "FRMPASS" first, so the prompt is fitted to its
    // translated text.
    modUsefulFunctions::AdjustButtons(this);
    modLanguages::translateForm(this, QStringLiteral("FRMPASS"));
    platform::fitTextToWidth(StaticText1);
}

bool frmPass::eventFilter(QObject* obj, QEvent* ev)
{
    if (obj == txtPass && ev->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(ev)->key();
        // This is a plain window, so Return reaches no default button: one key, one check.
        // A disabled field still passes its keys through this filter.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && txtPass->isEnabled())
            checkPass();
    }
    // The base filter does not swallow the event, so the key still reaches the field.
    return QWidget::eventFilter(obj, ev);
}

void frmPass::checkPass()
{
    // Passes the text exactly as typed. What a match or a miss does is decided by
    // ExitWithPassword.
    modKidBrowser::ExitWithPassword(txtPass->text(), this);
}

void frmPass::cmdOK_Action()
{
    checkPass();
}

void frmPass::cmdCancel_Action()
{
    // Closes the shown instance, which also deletes it. A buildHidden copy is not the instance.
    if (s_instance)
        s_instance->close();
}
