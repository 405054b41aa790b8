/*
 * Two QLabel helpers. fitTextToWidth shrinks the font in quarter-point steps until the text fits
 * the label's current width, stopping at 6 points. styleBannerTitle gives a plain-text, 20-point,
 * black, transparent look; calling it after a fit resets the size.
 */
#include "platform/LabelFit.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPalette>

namespace platform {

void fitTextToWidth(QLabel* label)
{
    QFont font = label->font();
    // Pixel-sized fonts report a point size of -1 and are left unchanged.
    if (font.pointSizeF() <= 0)
        return;
    // Text at 12 points that never fits stops at 6.0 after 24 steps.
    while (font.pointSizeF() > 6.0 && QFontMetrics(font).horizontalAdvance(label->text()) > label->width())
        font.setPointSizeF(font.pointSizeF() - 0.25);
    if (font != label->font())
        label->setFont(font);
}

void styleBannerTitle(QLabel* label)
{
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    QFont big = label->font();
    big.setPointSize(20);
    label->setFont(big);
    QPalette black = label->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(black);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setAutoFillBackground(false);
}

} // namespace platform
