#pragma once
// During a stay in Kid Mode no other window of the program is reachable: entering hides every
// window but the Kid Mode window, and until the stay ends any other window that is shown is
// hidden again at once. The Kid Mode window's own pop-ups and boxes, and the exit-password
// window, belong to the stay and show as usual.
// The stay also holds the whole desktop: its windows are on every desktop of the window manager
// (and brought back when sent to one, minimised, hidden by "show the desktop", unmapped by another
// program or put below other windows, with the kiosk switch on or off), and what the Kid Mode
// window leaves free of each monitor is covered by a plain window in the home page's colour that
// takes every click there (monitors added, moved or removed during the stay too, and the cover
// moved off its monitor) until the stay ends. All this is looked at when the X server reports a
// change, never on a timer.
class QWidget;

namespace StayWindows {

// From the moment a stay begins, input for a window that does not belong to it never acts: not
// what was queued before (a close of the main window behind the click that began the stay, keys
// typed there), nor what another program sends the hidden windows.
void gateInput();
// Hides every other window and starts keeping them hidden; covers the other monitors.
void hold();
// Ends the hold and the gate and takes the covers away; hidden windows stay hidden until something
// shows them again.
void release();
bool holding();
// Does the window w belong to the stay?
bool belongsToStay(const QWidget* w);

} // namespace StayWindows
