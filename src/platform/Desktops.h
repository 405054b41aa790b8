#pragma once
// The window manager's desktops on X11 (EWMH): keeping a window on every desktop, reading the
// current desktop and asking the manager for another, whether a window is on screen and whether
// the desktop is shown bare, keeping a window of the program on screen whatever another program
// does to it, and hearing when any of that changes for the program's windows or the monitors.
// Where there is no X display (Wayland, the offscreen platform) the calls do nothing and nothing
// is heard.
#include <QList>
#include <QObject>
#include <QRect>
#include <QWindow>

#include <memory>
#include <optional>

namespace platform {

class Desktops : public QObject {
    Q_OBJECT
public:
    // The desktop number that stands for every desktop.
    static constexpr quint32 kAll = 0xFFFFFFFF;

    // The one listener; nullptr where there is no X display.
    static Desktops* instance();
    ~Desktops() override;
    static bool available();

    // Puts the window on every desktop: read by the manager when it takes the window on, asked of
    // it once it has (also while the window is off screen on another desktop). Does nothing to a
    // window not yet created.
    static void putOnAll(QWindow* window);
    // Whether the window is on screen: mapped, and not hidden by the manager (minimised, on
    // another desktop, the desktop shown).
    static bool isViewable(WId window);

    // How keep() found a window.
    enum class Kept {
        OnScreen,  // on screen, on every desktop, in its layer: nothing to do
        Minimized, // kept minimised by the manager: the caller restores it as the toolkit has it
        Mending,   // something was asked, or must wait: look again in retryMs
    };
    // Keeps a window of the program that the toolkit shows on screen as another program or the
    // manager may take it off: withdrawn (unmapped by another program), it is mapped again with
    // the states the toolkit gave it; elsewhere than on every desktop, it is put on all of them;
    // it is never below other windows, and above them where the toolkit keeps it on top.
    // Reads the window's state in one round trip and writes nothing that is already so. Mends of
    // one window are paced (see mayMend), so that a program that undoes them each time is
    // answered at a few a second, never in a loop.
    static Kept keep(QWindow* window, int* retryMs);
    // Whether one more mend of the window may be made now: the first at once, one after another
    // at growing intervals (up to half a second) while they keep coming. Counts the mend when it
    // answers true; otherwise sets retryMs to the wait.
    static bool mayMend(WId window, int* retryMs);
    // Whether the manager shows the desktop with every window hidden, and asking it to stop.
    static bool showingDesktop();
    static void requestShowingDesktop(bool on);
    // The desktop the window is on as the manager says; nothing when it says nothing.
    static std::optional<quint32> ofWindow(WId window);
    // The desktop shown now, and how many there are.
    static std::optional<quint32> current();
    static std::optional<quint32> count();
    // Asks the manager to show that desktop.
    static void requestCurrent(quint32 desktop);
    // The monitors' areas on the desktop, the first monitor first: as the X server has them now
    // (Xinerama, also where the toolkit sees one screen over all of them), else the toolkit's
    // screens.
    static QList<QRect> monitors();
    // The part of area on the first monitor (area itself where it is not on it).
    static QRect onFirstMonitor(const QRect& area);

signals:
    void currentChanged();
    // What the X server or the manager says of one of the program's windows changed: mapped or
    // unmapped, moved or resized, its state or its desktop.
    void windowChanged(WId window);
    // One of the program's windows was unmapped (X drops a keyboard grab on it).
    void windowUnmapped(WId window);
    // The manager began or stopped showing the desktop.
    void showingDesktopChanged();
    // The monitors may have changed (the X server's screen changed, or the manager's work area).
    void monitorsChanged();

private:
    Desktops();
    struct Listener;
    std::unique_ptr<Listener> m_listener;
};

} // namespace platform
