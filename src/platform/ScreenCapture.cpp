/*
 * Grabs part of a widget as an image; an installed hook takes over entirely, even for a null
 * widget or empty area, which otherwise give a null image.
 */
#include "platform/ScreenCapture.h"

#include <QPixmap>
#include <QWidget>

namespace platform {

std::function<QImage(QWidget*, const QRect&)>& grabHook()
{
    static std::function<QImage(QWidget*, const QRect&)> hook;
    return hook;
}

QImage grabWidgetArea(QWidget* w, const QRect& area)
{
    if (grabHook())
        return grabHook()(w, area);
    if (!w || area.width() <= 0 || area.height() <= 0)
        return {};
    return w->grab(area).toImage();
}

} // namespace platform
