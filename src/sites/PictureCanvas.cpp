/*
 * Paints the base colour, then any backdrop unscaled from the top-left, then a one-pixel frame
 * inside the edges.
 */
#include "sites/PictureCanvas.h"

#include <QPainter>

void PictureCanvas::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    if (!m_backdrop.isNull())
        p.drawImage(0, 0, m_backdrop);
    p.setPen(palette().mid().color());
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
