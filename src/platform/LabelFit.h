#pragma once
class QLabel;

namespace platform {
// A text longer than its fixed-width label gets a smaller font instead of being cut off.
void fitTextToWidth(QLabel* label);
} // namespace platform
