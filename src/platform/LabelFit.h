#pragma once
class QLabel;

namespace platform {
// A text longer than its fixed-width label gets a smaller font instead of being cut off.
void fitTextToWidth(QLabel* label);
// The large black title laid over a banner picture: plain text, left and vertically centred,
// on a see-through background.
void styleBannerTitle(QLabel* label);
} // namespace platform
