/*
 * Runs the capture window. Init shows a countdown in the title, started at once and ticked each
 * second by Timer2, and loads modGlobals::screenURL into the viewer. A capture grabs the viewer
 * except its right and bottom edges, resizes the picture, stores it in modGlobals and closes the
 * window. Each end of an opened window, whether by capture, failed grab, close box or destruction,
 * passes through endCapture, which stops the timer and emits captureEnded once.
 */
#include "sites/frmScreenshot.h"

#include "localization/modLanguages.h"
#include "platform/HTMLViewer.h"
#include "platform/ScreenCapture.h"
#include "foundation/modGlobals.h"
#include "foundation/modUsefulFunctions.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {
constexpr int kStripHeight = 39;   // the button strip above the viewer
constexpr int kUncaptured = 20;    // right and bottom edge of the viewer left out of a capture
} // namespace

frmScreenshot* frmScreenshot::instance()
{
    if (!s_instance)
        new frmScreenshot;
    return s_instance;
}

std::unique_ptr<frmScreenshot> frmScreenshot::buildHidden()
{
    return std::unique_ptr<frmScreenshot>(new frmScreenshot(false));
}

frmScreenshot::frmScreenshot(bool open)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                           | Qt::WindowCloseButtonHint)
{
    if (open) {
        s_instance = this;
        setAttribute(Qt::WA_DeleteOnClose);
    } else {
        m_ended = true;   // a window never opened hands nothing over, not even a failed capture
    }
    setObjectName(QStringLiteral("frmScreenshot"));
    setMinimumSize(300, 340);
    setMaximumSize(32000, 32000);
    resize(600, 639);
    // Centred on the primary screen's available area when a screen is reported.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    cmdScreenshot = new QPushButton(QStringLiteral("Take Screenshot"), this);
    cmdScreenshot->setObjectName(QStringLiteral("cmdScreenshot"));
    cmdScreenshot->setGeometry(0, 0, 200, 22);
    connect(cmdScreenshot, &QPushButton::clicked, this, &frmScreenshot::cmdScreenshot_Action);

    HTMLViewer1 = new platform::HTMLViewer(this);
    HTMLViewer1->setObjectName(QStringLiteral("HTMLViewer1"));
    // The viewer fills everything below the button strip; resizeEvent repeats this on each resize.
    HTMLViewer1->setGeometry(0, kStripHeight, width(), height() - kStripHeight);

    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(1000);
    connect(Timer2, &QTimer::timeout, this, &frmScreenshot::Timer2_Action);

    Event_Open();
}

frmScreenshot::~frmScreenshot()
{
    endCapture();
}

void frmScreenshot::Event_Open()
{
    modLanguages::translateForm(this, QStringLiteral("frmScreenshot"));
    modUsefulFunctions::AdjustButtons(this);
}

void frmScreenshot::Init()
{
    // Calling doTimer2 first shows the starting count at once instead of after the first second.
    doTimer2();
    Timer2->start();
    HTMLViewer1->loadURL(modGlobals::screenURL);
}

void frmScreenshot::doTimer2()
{
    // Starting from 5, six calls show 5 down to 0. The sixth leaves iTim at -1 and enables the
    // button, and later ticks change nothing.
    if (iTim >= 0) {
        setWindowTitle(modLanguages::getCaption(QStringLiteral("FRMSCREENSHOT_CAPTION")) + QStringLiteral(" (")
                       + QString::number(iTim) + QLatin1Char(')'));
        --iTim;
    }
    if (iTim < 0)
        cmdScreenshot->setEnabled(true);
}

void frmScreenshot::Timer2_Action()
{
    doTimer2();
}

QRect frmScreenshot::captureArea() const
{
    return QRect(0, 0, HTMLViewer1->width() - kUncaptured, HTMLViewer1->height() - kUncaptured);
}

void frmScreenshot::cmdScreenshot_Action()
{
    const QImage shot = platform::grabWidgetArea(HTMLViewer1, captureArea());
    if (shot.isNull()) {
        // Nothing to hand over: the window goes and the waiting window keeps its picture.
        close();
        return;
    }
    pictureComplete(modUsefulFunctions::resizeImage(shot, 200, 200, true, 0, 0));
}

void frmScreenshot::pictureComplete(const QImage& pic)
{
    modGlobals::screenshot = pic;
    modGlobals::screenCompleted = true;
    m_delivered = true;
    close();
}

void frmScreenshot::endCapture()
{
    // The guard lets closeEvent and the destructor both call here while captureEnded is emitted
    // only once.
    if (m_ended)
        return;
    m_ended = true;
    // The instance is cleared before the signal goes out, so a handler asking for the capture
    // window gets a new one.
    if (s_instance == this)
        s_instance.clear();   // a closing window is never handed out again
    Timer2->stop();
    emit captureEnded(m_delivered);
}

void frmScreenshot::closeEvent(QCloseEvent* e)
{
    e->accept();
    endCapture();
}

void frmScreenshot::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    HTMLViewer1->setGeometry(0, kStripHeight, width(), height() - kStripHeight);
}
