/*
 * Builds the About window's labels at fixed positions. instance() then fills them from
 * modTessaro's values, translates them and restores the placement under "FRMABOUT", and shows the
 * window. A QPointer keeps at most one window open and turns null when WA_DeleteOnClose deletes
 * it. Presses on the website label reach txtWebsite_MouseDown through an event filter, and closing
 * the window saves its placement.
 */
#include "mainwindow/frmAbout.h"

#include "localization/modLanguages.h"
#include "platform/LabelFit.h"
#include "platform/Seams.h"
#include "foundation/PackagedItems.h"
#include "foundation/Resources.h"
#include "foundation/modTessaro.h"
#include "foundation/modUsefulFunctions.h"

#include <QCloseEvent>
#include <QFont>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QPixmap>
#include <QUrl>

namespace {

// Wrapping and text interaction are off, so text longer than the label's fixed width is cut off
// instead of flowing onto a second line.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(x, y, w, h);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    l->setTextInteractionFlags(Qt::NoTextInteraction);
    l->setWordWrap(false);
    return l;
}

// The picture is scaled into 16×16 keeping its aspect ratio, so a non-square picture leaves part
// of the square empty.
QLabel* makeIcon(QWidget* parent, const char* name, int x, int y)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(x, y, 16, 16);
    l->setFocusPolicy(Qt::NoFocus);
    const QImage pic = SymbolInformation();
    if (!pic.isNull())
        l->setPixmap(QPixmap::fromImage(pic.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    return l;
}

} // namespace

frmAbout* frmAbout::instance()
{
    // While a window is open it is returned as it is, without being shown or raised again.
    if (!s_instance) {
        s_instance = new frmAbout();
        // Filling, translating and sizing happen before show(), so the window first appears
        // finished.
        s_instance->Event_Open();
        s_instance->show();
    }
    return s_instance;
}

frmAbout::frmAbout()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    // Deleting on close clears s_instance, so the next instance() call opens a new window.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("About"));
    modUsefulFunctions::designPlacement(this, 501, 232, 501, 232);

    imgBanner = makeLabel(this, "imgBanner", QString(), 0, 0, 501, 73);
    imgBanner->setScaledContents(false);
    const QImage banner = programbanner();
    if (!banner.isNull())
        imgBanner->setPixmap(QPixmap::fromImage(banner));

    // As a child of imgBanner its coordinates are relative to the banner, and it is drawn over the
    // picture.
    txtProgramName = makeLabel(imgBanner, "txtProgramName", QStringLiteral("Untitled"), 20, 0, 461, 73);
    platform::styleBannerTitle(txtProgramName);

    lblVersion = makeLabel(this, "lblVersion", QStringLiteral("Version:"), 38, 79, 58, 18);
    lblWebsite = makeLabel(this, "lblWebsite", QStringLiteral("Website:"), 38, 138, 86, 18);
    lblOwner = makeLabel(this, "lblOwner", QStringLiteral("Owner:"), 38, 109, 86, 18);
    txtVersion = makeLabel(this, "txtVersion", QStringLiteral("Untitled"), 136, 80, 345, 16);
    txtOwner = makeLabel(this, "txtOwner", QStringLiteral("Untitled"), 136, 110, 345, 16);
    txtWebsite = makeLabel(this, "txtWebsite", QStringLiteral("Untitled"), 136, 139, 345, 16);
    QFont link = txtWebsite->font();
    link.setUnderline(true);
    txtWebsite->setFont(link);
    QPalette blue = txtWebsite->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    txtWebsite->setPalette(blue);
    txtWebsite->setCursor(Qt::PointingHandCursor);
    // eventFilter turns presses on this label into txtWebsite_MouseDown calls.
    txtWebsite->installEventFilter(this);

    Canvas1 = makeIcon(this, "Canvas1", 10, 79);
    Canvas2 = makeIcon(this, "Canvas2", 10, 108);
    Canvas3 = makeIcon(this, "Canvas3", 10, 138);
}

QString frmAbout::versionText()
{
    // A major of 2 and a minor of 5 give "2.5"; nothing past the minor number is shown.
    return QString::number(WIMBLO_VERSION_MAJOR) + QLatin1Char('.') + QString::number(WIMBLO_VERSION_MINOR);
}

void frmAbout::Event_Open()
{
    setWindowTitle(modTessaro::rbProgName);
    txtVersion->setText(versionText());
    txtOwner->setText(modTessaro::rbCompany);
    txtWebsite->setText(modTessaro::rbWebsiteCaption);
    txtProgramName->setText(modTessaro::rbProgName);
    modUsefulFunctions::AdjustButtons(this);
    sFormName = QStringLiteral("FRMABOUT");
    modLanguages::translateForm(this, sFormName);
    modUsefulFunctions::SizeFormLoad(this, sFormName);
}

void frmAbout::Event_Close()
{
    savePlacement(this);
}

bool frmAbout::txtWebsite_MouseDown(QLabel*, int, int)
{
    // The language string is appended to the URL as it is, with no separator added.
    const QString address = modTessaro::rbWebsiteURL + modLanguages::googleLangString();
    platform::openExternal(QUrl(address));
    return false;
}

void frmAbout::closeEvent(QCloseEvent* e)
{
    Event_Close();
    QWidget::closeEvent(e);
}

void frmAbout::changeEvent(QEvent* e)
{
    windowStateChanged(this, e);
    QWidget::changeEvent(e);
}

bool frmAbout::eventFilter(QObject* watched, QEvent* e)
{
    // The press is passed on to the base filter afterwards, and txtWebsite_MouseDown's answer is
    // not used.
    if (watched == txtWebsite && e->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(e);
        const QPoint p = me->position().toPoint();
        txtWebsite_MouseDown(txtWebsite, p.x(), p.y());
    }
    return QWidget::eventFilter(watched, e);
}
