// Window geometry kept in the preference store under rbProgName + window key + suffix.
#include "startup/modUsefulFunctions.h"

#include "startup/modTessaro.h"
#include "startup/modVaultmere.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>
#include <limits>

namespace modUsefulFunctions {

namespace {

// Stored texts match what cBool reads back as true or false.
QString boolText(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

// A stored number applies only when the whole text is a number.
bool readNumber(const QString& name, int& out)
{
    // The default "False" is not a number, so a missing entry is rejected like any other
    // non-numeric text.
    bool ok = false;
    const QString text = modVaultmere::getPrefsData(name, QStringLiteral("False")).trimmed();
    const double v = text.toDouble(&ok);
    // Text such as "inf" or "nan" converts but is not finite, and it is rejected here.
    if (!ok || !std::isfinite(v))
        return false;
    out = cInt(text);
    return true;
}

// A window placed off every screen (a screen removed since, a changed layout) is moved back
// onto the nearest screen, so that it can be reached again.
QRect ontoScreen(const QRect& r)
{
    // With no screens at all the rectangle is returned unchanged.
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return r;
    QScreen* nearest = nullptr;
    qint64 best = std::numeric_limits<qint64>::max();
    for (QScreen* s : screens) {
        const QRect g = s->geometry();
        // Touching any screen's full geometry is enough, and the rectangle is then kept as stored.
        if (g.intersects(r))
            return r;
        // Differences are widened to qint64 so that squaring large coordinates cannot overflow
        // int.
        const qint64 dx = qint64(g.center().x()) - r.center().x();
        const qint64 dy = qint64(g.center().y()) - r.center().y();
        if (dx * dx + dy * dy < best) {
            best = dx * dx + dy * dy;
            nearest = s;
        }
    }
    const QRect avail = nearest->availableGeometry();
    QRect moved = r;
    // Clamps into the available area. With the area from 0 to 1919 and an 800-wide window at x
    // 3000, the largest left is 1919 - 800 + 1 = 1120. A window wider than the area keeps its left
    // at avail.left() through qMax.
    moved.moveLeft(qBound(avail.left(), r.left(), qMax(avail.left(), avail.right() - r.width() + 1)));
    moved.moveTop(qBound(avail.top(), r.top(), qMax(avail.top(), avail.bottom() - r.height() + 1)));
    return moved;
}

} // namespace

// Position and size are stored only for a normal window, so a maximised or minimised window keeps
// its last normal geometry. The max and min flags are always written.
void SizeFormSave(QWidget* w, const QString& formKey, bool isMax, bool isMin)
{
    if (!w)
        return;
    const QString prefix = modTessaro::rbProgName + formKey;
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
    // The maximised flag is checked before the minimised one, so it wins when both are stored.
    if (cBool(modVaultmere::getPrefsData(prefix + QStringLiteral("max"), QStringLiteral("False")))) {
        // The minimised bit is cleared so that the two states are never requested together.
        w->setWindowState((w->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
        return;
    }
    if (cBool(modVaultmere::getPrefsData(prefix + QStringLiteral("min"), QStringLiteral("False")))) {
        w->setWindowState((w->windowState() & ~Qt::WindowMaximized) | Qt::WindowMinimized);
        return;
    }
    QRect g = w->geometry();
    bool changed = false;
    int v = 0;
    // Each of the four values applies on its own, and any that is missing or not numeric leaves
    // the current value in place.
    if (readNumber(prefix + QStringLiteral("top"), v)) {
        g.moveTop(v);
        changed = true;
    }
    if (readNumber(prefix + QStringLiteral("left"), v)) {
        g.moveLeft(v);
        changed = true;
    }
    if (readNumber(prefix + QStringLiteral("width"), v)) {
        g.setWidth(v);
        changed = true;
    }
    if (readNumber(prefix + QStringLiteral("height"), v)) {
        g.setHeight(v);
        changed = true;
    }
    // The window is moved only when at least one value was read, and then only after being brought
    // back onto a screen.
    if (changed)
        w->setGeometry(ontoScreen(g));
}

void designPlacement(QWidget* w, int width, int height, int minWidth, int minHeight)
{
    w->setMinimumSize(minWidth, minHeight);
    w->setMaximumSize(32000, 32000);
    w->resize(width, height);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Centres using the requested width and height, for example a 400-wide window on a 1920
        // area starting at x 0 moves to x 760.
        w->move(area.x() + (area.width() - width) / 2, area.y() + (area.height() - height) / 2);
    }
}

void FormPlacement::Event_Restore()
{
    bMax = false;
    bMin = false;
}

void FormPlacement::Event_Minimize()
{
    bMin = true;
}

void FormPlacement::Event_Maximize()
{
    bMax = true;
}

// Only window-state events count. Minimising sets bMin but leaves bMax as it was, so a maximised
// window that is minimised has both set until it is restored.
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
