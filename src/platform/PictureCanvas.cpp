/*
 * Keeps a backdrop image and schedules a repaint when it changes; painting draws it at the origin,
 * and each press emits MouseDown with the widget-local point, consuming the event.
 */
#include "platform/PictureCanvas.h"

#include <QMouseEvent>
#include <QPainter>

namespace platform {

PictureCanvas::PictureCanvas(QWidget* parent)
    : QWidget(parent)
{
}

void PictureCanvas::setBackdrop(const QImage& picture)
{
    backdrop_ = picture;
    update();
}

void PictureCanvas::paintEvent(QPaintEvent*)
{
    if (backdrop_.isNull())
        return;
    QPainter p(this);
    p.drawImage(QPoint(0, 0), backdrop_);
}

void PictureCanvas::mousePressEvent(QMouseEvent* e)
{
    const QPoint at = e->position().toPoint();
    emit MouseDown(at.x(), at.y());
    e->accept();
}

} // namespace platform
