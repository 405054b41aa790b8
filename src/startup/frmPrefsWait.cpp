#include "startup/frmPrefsWait.h"

#include "foundation/modTessaro.h"
#include "localization/modLanguages.h"
#include "startup/App.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

frmPrefsWait::frmPrefsWait()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    s_instance = this;
    setObjectName(QStringLiteral("frmPrefsWait"));
    setWindowTitle(modTessaro::rbProgName);
    // Nothing here leads anywhere: no menus, no links, no context menu.
    setContextMenuPolicy(Qt::NoContextMenu);

    lblWait = new QLabel(this);
    lblWait->setObjectName(QStringLiteral("lblWait"));
    lblWait->setTextFormat(Qt::PlainText);
    lblWait->setTextInteractionFlags(Qt::NoTextInteraction);
    lblWait->setWordWrap(true);

    QString quit = modLanguages::getCaption(QStringLiteral("FRMMAIN_FileQuit"));
    if (quit.isEmpty())
        quit = QStringLiteral("&Quit");
    cmdQuit = new QPushButton(quit, this);
    cmdQuit->setObjectName(QStringLiteral("cmdQuit"));
    cmdQuit->setAutoDefault(false);
    connect(cmdQuit, &QPushButton::clicked, this, [] { App::quit(0); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdQuit);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(16);
    layout->addWidget(lblWait, 1);
    layout->addLayout(buttons);
    // A fixed size: nothing to resize or maximize.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    lblWait->setFixedWidth(380);
}

frmPrefsWait* frmPrefsWait::instance()
{
    if (!s_instance)
        new frmPrefsWait;
    return s_instance;
}

frmPrefsWait* frmPrefsWait::existing()
{
    return s_instance;
}

void frmPrefsWait::showWaiting(const QString& messageKey)
{
    lblWait->setText(modLanguages::getCaption(messageKey));
    if (isVisible())
        return;
    // The size the text takes, before the window is centred.
    layout()->activate();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r(QPoint(), size());
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
    show();
    raise();
}

void frmPrefsWait::closeEvent(QCloseEvent* e)
{
    // Hidden by the start-up going on, the window is not closed; a close is the user's.
    App::quit(0);
    e->accept();
}
