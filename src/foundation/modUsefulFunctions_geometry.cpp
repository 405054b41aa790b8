// Window geometry kept in the preference store under rbProgName + window key + suffix.
#include "foundation/modUsefulFunctions.h"

#include "foundation/PrefKeys.h"
#include "foundation/modTessaro.h"
#include "foundation/modVaultmere.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>

namespace modUsefulFunctions {

namespace {

using prefKeys::boolText;

// A stored number applies only when the whole text is a number.
bool readNumber(const QString& name, int& out)
{
    bool ok = false;
    // The default "False" never parses as a number, so a missing key leaves out as it was and
    // returns false.
    const QString text = modVaultmere::getPrefsData(name, QStringLiteral("False")).trimmed();
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    out = cInt(text);
    return true;
}

// The smallest size a stored geometry may give a window that asks for no larger minimum.
constexpr int kMinFormWidth = 160;
constexpr int kMinFormHeight = 100;

// A rectangle in 64 bits: stored values near the ends of the Int32 range overflow a QRect.
struct Rect64 {
    qint64 x, y, w, h;
    bool intersects(const QRect& g) const
    {
        // The edges are exclusive. A window whose left edge is at x = 1920 does not meet a screen
        // at x = 0 that is 1920 wide.
        return x < qint64(g.x()) + g.width() && qint64(g.x()) < x + w && y < qint64(g.y()) + g.height()
            && qint64(g.y()) < y + h;
    }
};

// Stored geometry made usable: the size within the window's minimum and the available area of
// the screen it is on (or the nearest one), and a window off every screen (a screen removed
// since, a changed layout) moved back onto that screen, so that it can be reached again.
QRect fitToScreens(Rect64 r, const QSize& minimum)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    // With no screen there is nothing to place on. The window goes to the origin, at least 160×100
    // (or its own larger minimum) and at most QWIDGETSIZE_MAX.
    if (screens.isEmpty())
        return QRect(0, 0, int(std::clamp<qint64>(r.w, std::max(minimum.width(), kMinFormWidth), QWIDGETSIZE_MAX)),
                     int(std::clamp<qint64>(r.h, std::max(minimum.height(), kMinFormHeight), QWIDGETSIZE_MAX)));
    auto onAnyScreen = [&screens](const Rect64& rect) {
        for (QScreen* s : screens)
            if (rect.intersects(s->geometry()))
                return true;
        return false;
    };
    QScreen* target = nullptr;
    // A zero or negative stored size is widened to 1 here. Otherwise intersects would be false on
    // every screen, and the nearest screen would be chosen even for a window sitting on one.
    const Rect64 probe{r.x, r.y, std::max<qint64>(r.w, 1), std::max<qint64>(r.h, 1)};
    for (QScreen* s : screens) {
        if (probe.intersects(s->geometry())) {
            target = s;
            break;
        }
    }
    if (!target) {
        // The screen whose centre is nearest wins. Since the test is strict, a tie keeps the
        // earlier screen. Example: a centre of (5000, 500) against screens centred at (960, 540)
        // and (2880, 540) picks the second.
        double best = std::numeric_limits<double>::max();
        for (QScreen* s : screens) {
            const QRect g = s->geometry();
            const double dx = (double(g.x()) + g.width() / 2.0) - (double(probe.x) + probe.w / 2.0);
            const double dy = (double(g.y()) + g.height() / 2.0) - (double(probe.y) + probe.h / 2.0);
            if (dx * dx + dy * dy < best) {
                best = dx * dx + dy * dy;
                target = s;
            }
        }
    }
    const QRect avail = target->availableGeometry();
    // The minimum is capped at the available area, so std::clamp never gets a lower bound above
    // its upper one. Example: a minimum width of 2000 on a 1920-wide area gives minW 1920.
    const qint64 minW = std::min<qint64>(std::max(minimum.width(), kMinFormWidth), avail.width());
    const qint64 minH = std::min<qint64>(std::max(minimum.height(), kMinFormHeight), avail.height());
    r.w = std::clamp<qint64>(r.w, minW, avail.width());
    r.h = std::clamp<qint64>(r.h, minH, avail.height());
    // A window still partly on any screen keeps its stored position. Only one off every screen is
    // clamped into the target's available area; since r.w is at most that area's width, the range
    // is never empty.
    if (!onAnyScreen(r)) {
        r.x = std::clamp<qint64>(r.x, avail.x(), qint64(avail.x()) + avail.width() - r.w);
        r.y = std::clamp<qint64>(r.y, avail.y(), qint64(avail.y()) + avail.height() - r.h);
    }
    return QRect(int(r.x), int(r.y), int(r.w), int(r.h));
}

} // namespace

void SizeFormSave(QWidget* w, const QString& formKey, bool isMax, bool isMin)
{
    if (!w)
        return;
    const QString prefix = modTessaro::rbProgName + formKey;
    // Position and size are written only in the normal state. A maximized or minimized window
    // leaves the last normal geometry in the store, while both flags are written every time.
    if (!isMax && !isMin) {
        const QRect g = w->geometry();
        modVaultmere::savePrefsData(prefix + QStringLiteral("top"), QString::number(g.top()));
        modVaultmere::savePrefsData(prefix + QStringLiteral("left"), QString::number(g.left()));
        modVaultmere::savePrefsData(prefix + QStringLiteral("height"), QString::number(g.height()));
        modVaultmere::savePrefsData(prefix + QStringLiteral("width"), QString::number(g.width()));
    }
    modVaultmere::savePrefsData(prefix + QStringLiteral("max"), boolText(isMax));
    modVaultmere::savePrefsData(prefix + QStringLiteral("min"), boolText(isMin));
}

void SizeFormLoad(QWidget* w, const QString& formKey)
{
    if (!w)
        return;
    const QString prefix = modTessaro::rbProgName + formKey;
    // Maximized is checked before minimized, so with both flags set the window comes back
    // maximized. The stored geometry is skipped in either case.
    if (cBool(modVaultmere::getPrefsData(prefix + QStringLiteral("max"), QStringLiteral("False")))) {
        w->setWindowState((w->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
        return;
    }
    if (cBool(modVaultmere::getPrefsData(prefix + QStringLiteral("min"), QStringLiteral("False")))) {
        w->setWindowState((w->windowState() & ~Qt::WindowMaximized) | Qt::WindowMinimized);
        return;
    }
    // Each key that is missing or not a number keeps the current value. When no key reads, the
    // geometry is left untouched.
    const QRect current = w->geometry();
    Rect64 g{current.x(), current.y(), current.width(), current.height()};
    bool changed = false;
    int v = 0;
    if (readNumber(prefix + QStringLiteral("top"), v)) {
        g.y = v;
        changed = true;
    }
    if (readNumber(prefix + QStringLiteral("left"), v)) {
        g.x = v;
        changed = true;
    }
    if (readNumber(prefix + QStringLiteral("width"), v)) {
        g.w = v;
        changed = true;
    }
    if (readNumber(prefix + QStringLiteral("height"), v)) {
        g.h = v;
        changed = true;
    }
    if (changed)
        w->setGeometry(fitToScreens(g, w->minimumSize().expandedTo(w->minimumSizeHint())));
}

void designPlacement(QWidget* w, int width, int height, int minWidth, int minHeight)
{
    w->setMinimumSize(minWidth, minHeight);
    w->setMaximumSize(32000, 32000);
    w->resize(width, height);
    // Centring uses the width and height passed in, on the primary screen's available area.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        w->move(area.x() + (area.width() - width) / 2, area.y() + (area.height() - height) / 2);
    }
}

void FormPlacement::Event_Restore()
{
    // A restore clears both flags.
    bMax = false;
    bMin = false;
}

void FormPlacement::Event_Minimize()
{
    // bMax is left as it was. A window minimized from maximized therefore has both flags set, and
    // SizeFormLoad would bring it back maximized.
    bMin = true;
}

void FormPlacement::Event_Maximize()
{
    bMax = true;
}

void FormPlacement::windowStateChanged(const QWidget* w, const QEvent* e)
{
    if (!w || !e || e->type() != QEvent::WindowStateChange)
        return;
    const Qt::WindowStates state = w->windowState();
    if (state & Qt::WindowMinimized)
        Event_Minimize();
    else if (state & Qt::WindowMaximized)
        Event_Maximize();
    else if (!(state & Qt::WindowFullScreen))
        Event_Restore();
}

} // namespace modUsefulFunctions
