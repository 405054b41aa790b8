#include "platform/LabelFit.h"

#include <QFontMetrics>
#include <QLabel>

namespace platform {

void fitTextToWidth(QLabel* label)
{
    QFont font = label->font();
    if (font.pointSizeF() <= 0)
        return;
    while (font.pointSizeF() > 6.0 && QFontMetrics(font).horizontalAdvance(label->text()) > label->width())
        font.setPointSizeF(font.pointSizeF() - 0.25);
    if (font != label->font())
        label->setFont(font);
}

} // namespace platform
