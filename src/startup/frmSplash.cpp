/*
 * Shows a fixed-size splash picture centred on the primary screen, with no close button, and moves
 * the start on when a single-shot timer fires. The timer starts in the constructor, so the wait is
 * counted from creation. Its timeout hides the window and calls frmStartup::openMain. launchFull
 * is the entry point and creates the window on first use.
 */
#include "startup/frmSplash.h"

#include "startup/App.h"
#include "startup/frmStartup.h"
#include "foundation/Resources.h"
#include "foundation/modTessaro.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

namespace {
constexpr int kWidth = 480;
constexpr int kHeight = 320;
} // namespace

frmSplash::frmSplash()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    s_instance = this;
    setObjectName(QStringLiteral("frmSplash"));
    setFixedSize(kWidth, kHeight);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r(0, 0, kWidth, kHeight);
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }

    imgSplash = new QLabel(this);
    imgSplash->setObjectName(QStringLiteral("imgSplash"));
    imgSplash->setGeometry(0, 0, kWidth, kHeight);
    imgSplash->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const QImage splash = programsplash();
    if (!splash.isNull())
        imgSplash->setPixmap(QPixmap::fromImage(splash));

    timSplash = new QTimer(this);
    timSplash->setObjectName(QStringLiteral("timSplash"));
    timSplash->setSingleShot(true);
    // periodMs is read only here, so a change after construction does not affect this timer.
    timSplash->setInterval(periodMs);
    connect(timSplash, &QTimer::timeout, this, [this] { timSplash_Action(); });
    timSplash->start();

    Event_Open();
}

frmSplash* frmSplash::instance()
{
    if (!s_instance)
        new frmSplash;
    return s_instance;
}

void frmSplash::Event_Open()
{
    setWindowTitle(modTessaro::rbProgName);
}

void frmSplash::timSplash_Action()
{
    // instance() returns this same window, which already exists here.
    frmSplash::instance()->hide();
    timSplash->stop();
    // The main window, or Kid Mode without it, as the store says.
    frmStartup::instance()->openMain();
}

void frmSplash::closeEvent(QCloseEvent* e)
{
    // Ignoring the event keeps the window; only the timer hides it.
    e->ignore();
}

void modDoTessaro::launchFull()
{
    frmSplash::instance()->show();
}
