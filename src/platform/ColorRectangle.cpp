/*
 * Paints a filled rectangle with a border; each setter stores its colour and asks for a repaint.
 */
#include "platform/ColorRectangle.h"

#include <QPainter>

namespace platform {

ColorRectangle::ColorRectangle(QWidget* parent)
    : QWidget(parent)
{
}

void ColorRectangle::setFillColor(const QColor& c)
{
    fill_ = c;
    update();
}

void ColorRectangle::setBorderColor(const QColor& c)
{
    border_ = c;
    update();
}

void ColorRectangle::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), fill_);
    p.setPen(QPen(border_, 1));
    p.setBrush(Qt::NoBrush);
    // Inset by one pixel at right and bottom so the one-pixel pen stays inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace platform
