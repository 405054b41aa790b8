#pragma once
// The parent's main window as the floors below it see it. The main window lives on a higher
// floor; start-up sets these hooks (startup/Wiring.cpp). Unset, there is no main window.
#include <functional>

namespace platform {
class HTMLViewer;
}

namespace mainWindow {
// The main window's viewer; with create the window is made when there is none yet, without
// it nullptr stands for no window.
inline std::function<platform::HTMLViewer*(bool create)> viewerHook;
// Shows or hides the main window, making it when there is none yet.
inline std::function<void(bool visible)> setVisibleHook;

inline platform::HTMLViewer* viewer(bool create)
{
    return viewerHook ? viewerHook(create) : nullptr;
}

inline void setVisible(bool visible)
{
    if (setVisibleHook)
        setVisibleHook(visible);
}
} // namespace mainWindow
