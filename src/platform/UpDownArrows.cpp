/*
 * Builds two auto-repeating arrow buttons stacked edge to edge with no margins or spacing, and
 * relays their clicks as the widget's Up and Down signals, so holding an arrow emits repeatedly.
 */
#include "platform/UpDownArrows.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace platform {

namespace {
QToolButton* makeArrow(QWidget* parent, Qt::ArrowType type, const char* name)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setArrowType(type);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRepeat(true);
    // Expanding with a one-pixel minimum lets the pair squeeze into whatever height it is given,
    // each arrow taking half.
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    b->setMinimumSize(1, 1);
    b->setIconSize(QSize(7, 7));
    return b;
}
} // namespace

UpDownArrows::UpDownArrows(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    up_ = makeArrow(this, Qt::UpArrow, "up");
    down_ = makeArrow(this, Qt::DownArrow, "down");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(up_);
    layout->addWidget(down_);
    connect(up_, &QToolButton::clicked, this, &UpDownArrows::Up);
    connect(down_, &QToolButton::clicked, this, &UpDownArrows::Down);
}

} // namespace platform
