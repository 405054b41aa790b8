#pragma once
// What a window that remembers its geometry keeps between its open and close events: whether
// it was maximized or minimized since the last restore, and its window key once it has opened.
#include <QString>
#include <Qt>

class FormStateFlags {
public:
    bool bMax = false;
    bool bMin = false;
    QString sFormName;

    void Event_Restore()
    {
        bMax = false;
        bMin = false;
    }
    void Event_Minimize() { bMin = true; }
    void Event_Maximize() { bMax = true; }

protected:
    // Runs the event the window's new state stands for; minimized wins over maximized, and
    // full screen is neither a restore nor a maximize.
    void followWindowState(Qt::WindowStates state)
    {
        if (state & Qt::WindowMinimized)
            Event_Minimize();
        else if (state & Qt::WindowMaximized)
            Event_Maximize();
        else if (!(state & Qt::WindowFullScreen))
            Event_Restore();
    }
};
