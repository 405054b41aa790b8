#include "kidmode/StayWindows.h"

#include "kidmode/frmBrowser.h"
#include "kidmode/frmPass.h"
#include "kidmode/modKidBrowser.h"
#include "platform/Desktops.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace StayWindows {

namespace {

// Menus, tool tips and drop-down lists open from a window that is already on screen.
bool isOrdinaryWindow(const QWidget* w)
{
    if (!w->isWindow())
        return false;
    const Qt::WindowType type = w->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop && type != Qt::SubWindow;
}

// Covers one monitor for the stay: full screen there, above other programs, on every desktop,
// taking the clicks and the wheel (the desktop's own menu and desktop switch) and never the focus,
// so the keyboard stays with the Kid Mode window.
class Cover : public QWidget {
public:
    const QRect area;

    explicit Cover(const QRect& monitor)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
          area(monitor)
    {
        setObjectName(QStringLiteral("StayCover"));
        setAttribute(Qt::WA_ShowWithoutActivating);
        QPalette p = palette();
        p.setColor(QPalette::Window, modKidBrowser::cColor);
        setPalette(p);
        setAutoFillBackground(true);
        setGeometry(area);
    }

    // The manager makes a window full screen on the monitor it stands on. Not showFullScreen(),
    // which also asks for the focus.
    void showOnArea()
    {
        setGeometry(area);
        setWindowState((windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized)) | Qt::WindowFullScreen);
        show();
    }

protected:
    void changeEvent(QEvent* e) override
    {
        QWidget::changeEvent(e);
        // Minimised or restored from outside: back at once, after the notification.
        if (e->type() == QEvent::WindowStateChange && (windowState() & ~Qt::WindowActive) != Qt::WindowFullScreen)
            QTimer::singleShot(0, this, [this] {
                if ((windowState() & ~Qt::WindowActive) != Qt::WindowFullScreen)
                    showOnArea();
            });
    }

    // Only the end of the stay takes a cover away.
    void closeEvent(QCloseEvent* e) override { e->ignore(); }
};

QList<QPointer<Cover>>& coverList()
{
    static QList<QPointer<Cover>> list;
    return list;
}

void putOnAllDesktops(QWidget* w)
{
    if (w->windowHandle())
        platform::Desktops::putOnAll(w->windowHandle());
}

// Every monitor but the Kid Mode window's has a cover; a monitor showing a part of the Kid Mode
// window's (a mirror) has none, or it would hide the Kid Mode window.
void refreshCovers()
{
    if (!holding())
        return;
    const QList<QRect> monitors = platform::Desktops::monitors();
    const frmBrowser* kid = frmBrowser::existing();
    QRect kidArea = monitors.isEmpty() ? QRect() : monitors.first();
    for (const QRect& m : monitors) {
        if (kid && m.contains(kid->geometry().center()))
            kidArea = m;
    }
    QList<QRect> wanted;
    for (const QRect& m : monitors) {
        if (!m.intersects(kidArea) && !wanted.contains(m))
            wanted << m;
    }
    QList<QPointer<Cover>>& list = coverList();
    for (auto it = list.begin(); it != list.end();) {
        if (!*it || !wanted.contains((*it)->area)) {
            delete it->data();
            it = list.erase(it);
        } else {
            wanted.removeAll((*it)->area);
            ++it;
        }
    }
    for (const QRect& m : std::as_const(wanted)) {
        auto* c = new Cover(m);
        list << c;
        c->showOnArea();
    }
}

void refreshCoversSoon()
{
    static bool pending = false;
    if (pending)
        return;
    pending = true;
    QTimer::singleShot(0, qApp, [] {
        pending = false;
        refreshCovers();
    });
}

void removeCovers()
{
    for (const QPointer<Cover>& c : std::as_const(coverList()))
        delete c.data();
    coverList().clear();
}

class ShowFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        // The Kid Mode window placed by the manager: the monitors around it are covered.
        if ((ev->type() == QEvent::Move || ev->type() == QEvent::Resize) && obj == frmBrowser::existing())
            refreshCoversSoon();
        // A window of the stay is on every desktop: before the manager maps it, and again when
        // the toolkit makes its native window anew.
        if ((ev->type() == QEvent::Show || ev->type() == QEvent::WinIdChange) && obj->isWidgetType()) {
            auto* w = static_cast<QWidget*>(obj);
            if (w->isWindow() && isOrdinaryWindow(w) && belongsToStay(w))
                putOnAllDesktops(w);
        }
        if (ev->type() == QEvent::Show && obj->isWidgetType()) {
            auto* w = static_cast<QWidget*>(obj);
            if (isOrdinaryWindow(w) && !belongsToStay(w)) {
                // Not inside its own show: the window finishes showing, then goes at once.
                QPointer<QWidget> guarded = w;
                QMetaObject::invokeMethod(this, [guarded] {
                    if (guarded && holding() && !belongsToStay(guarded))
                        guarded->hide();
                }, Qt::QueuedConnection);
            }
        }
        return QObject::eventFilter(obj, ev);
    }
};

QPointer<ShowFilter>& filter()
{
    static QPointer<ShowFilter> f;
    return f;
}

} // namespace

bool belongsToStay(const QWidget* w)
{
    if (w && w->isWindow() && std::any_of(coverList().cbegin(), coverList().cend(), [w](const QPointer<Cover>& c) { return c == w; }))
        return true;
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        if (qobject_cast<const frmBrowser*>(p) || qobject_cast<const frmPass*>(p))
            return true;
    }
    return false;
}

void hold()
{
    if (!filter()) {
        ShowFilter* f = new ShowFilter(qApp);
        filter() = f;
        qApp->installEventFilter(f);
        // The manager moved a window of the stay to one desktop (its "send to desktop" binding):
        // it goes back on every desktop.
        if (platform::Desktops* d = platform::Desktops::instance()) {
            QObject::connect(d, &platform::Desktops::windowDesktopChanged, f, [](WId id) {
                for (QWidget* w : QApplication::topLevelWidgets()) {
                    if (w->isVisible() && w->windowHandle() && w->windowHandle()->winId() == id && belongsToStay(w)
                        && platform::Desktops::ofWindow(id).value_or(platform::Desktops::kAll) != platform::Desktops::kAll)
                        putOnAllDesktops(w);
                }
            });
        }
        // Monitors come and go; the Kid Mode window may move to another one.
        QObject::connect(qApp, &QGuiApplication::screenAdded, f, refreshCoversSoon);
        QObject::connect(qApp, &QGuiApplication::screenRemoved, f, refreshCoversSoon);
        QObject::connect(qApp, &QGuiApplication::primaryScreenChanged, f, refreshCoversSoon);
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && isOrdinaryWindow(w) && !belongsToStay(w))
            w->hide();
        else if (w->isVisible() && isOrdinaryWindow(w))
            putOnAllDesktops(w);
    }
    refreshCovers();
}

void release()
{
    delete filter().data();
    removeCovers();
}

bool holding()
{
    return !filter().isNull();
}

} // namespace StayWindows
