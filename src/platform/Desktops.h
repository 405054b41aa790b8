#pragma once
// The window manager's desktops on X11 (EWMH): keeping a window on every desktop, reading the
// current desktop and asking the manager for another, and hearing when the current desktop or
// the desktop of one of the program's windows changes. Where there is no X display (Wayland,
// the offscreen platform) the calls do nothing and nothing is heard.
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

    // Puts the window on every desktop: read by the manager when the window is mapped, asked of
    // it when the window is on screen already. Does nothing to a window not yet created.
    static void putOnAll(QWindow* window);
    // The desktop the window is on as the manager says; nothing when it says nothing.
    static std::optional<quint32> ofWindow(WId window);
    // The desktop shown now, and how many there are.
    static std::optional<quint32> current();
    static std::optional<quint32> count();
    // Asks the manager to show that desktop.
    static void requestCurrent(quint32 desktop);
    // The monitors' areas on the desktop, the first monitor first: as the X server joins them
    // (Xinerama, also where the toolkit sees one screen over all of them), else the toolkit's
    // screens.
    static QList<QRect> monitors();
    // The part of area on the first monitor (area itself where it is not on it).
    static QRect onFirstMonitor(const QRect& area);

signals:
    void currentChanged();
    // The manager moved one of the program's windows to another desktop (or to every desktop).
    void windowDesktopChanged(WId window);

private:
    Desktops();
    struct Listener;
    std::unique_ptr<Listener> m_listener;
};

} // namespace platform
