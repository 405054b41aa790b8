#pragma once
// Values shared between windows that no window owns; they live for one run.
#include <QImage>
#include <QString>

#include <atomic>

namespace modGlobals {
// Capture hand-over: the address the capture window photographs, the picture it delivered last,
// and the flag set (after the picture) once it delivered it. The capture runs on another thread.
inline QString screenURL;
inline QImage screenshot;
inline std::atomic<bool> screenCompleted{false};
// Folder of the picture file chosen last in either picture dialog; "" for none.
inline QString lastFolder;
// A generated page (home or time-out page) has been sent to a viewer and not yet passed.
// Generated pages are admitted by their file address (modKidBrowser::isGeneratedPage), not by
// this flag; the Kid Mode window reads it only to skip its link-hover step.
inline bool bLoadingHomePage = false;
} // namespace modGlobals
