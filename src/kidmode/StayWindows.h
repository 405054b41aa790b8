#pragma once
// During a stay in Kid Mode no other window of the program is reachable: entering hides every
// window but the Kid Mode window, and until the stay ends any other window that is shown is
// hidden again at once. The Kid Mode window's own pop-ups and boxes, and the exit-password
// window, belong to the stay and show as usual.
class QWidget;

namespace StayWindows {

// Hides every other window and starts keeping them hidden.
void hold();
// Ends the hold; hidden windows stay hidden until something shows them again.
void release();
bool holding();
// Does the window w belong to the stay?
bool belongsToStay(const QWidget* w);

} // namespace StayWindows
