#pragma once
// The picture of part of a window as it is drawn at this moment, taken on the GUI thread.
#include <QImage>
#include <QRect>

#include <functional>

class QWidget;

namespace platform {

// area is in w's own coordinates; a null image when nothing could be taken.
QImage grabWidgetArea(QWidget* w, const QRect& area);

// Test hook: when set, it replaces the grab.
std::function<QImage(QWidget* w, const QRect& area)>& grabHook();

} // namespace platform
