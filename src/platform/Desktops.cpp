#include "platform/Desktops.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QScreen>

#include <xcb/xcb.h>
#include <xcb/xinerama.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace platform {

namespace {

xcb_connection_t* connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow(xcb_connection_t* c)
{
    const xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    return it.rem ? it.data->root : XCB_NONE;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    static QHash<QByteArray, xcb_atom_t> known;
    const QByteArray key(name);
    if (const auto it = known.constFind(key); it != known.constEnd())
        return *it;
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(key.size()), key.constData()), nullptr), &std::free);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    if (a != XCB_ATOM_NONE)
        known.insert(key, a);
    return a;
}

std::optional<quint32> cardinal(xcb_connection_t* c, xcb_window_t w, const char* property)
{
    if (!c || w == XCB_NONE)
        return std::nullopt;
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, atom(c, property), XCB_ATOM_CARDINAL, 0, 1), nullptr),
        &std::free);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return std::nullopt;
    return *static_cast<const quint32*>(xcb_get_property_value(reply.get()));
}

// A request to the manager about window (the root window for the desktop shown), as EWMH has
// them sent: to the root window, for the manager's redirect.
void tellManager(xcb_connection_t* c, xcb_window_t w, const char* type, std::initializer_list<quint32> data)
{
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = w;
    ev.type = atom(c, type);
    int i = 0;
    for (const quint32 d : data)
        ev.data.data32[i++] = d;
    xcb_send_event(c, 0, rootWindow(c), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&ev));
}

bool isViewableNow(xcb_connection_t* c, xcb_window_t w)
{
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> reply(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr), &std::free);
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// The reply of a property request of 32-bit values, as a list.
QList<quint32> values32(xcb_get_property_reply_t* reply)
{
    QList<quint32> out;
    if (reply && reply->format == 32) {
        const auto* data = static_cast<const quint32*>(xcb_get_property_value(reply));
        for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
            out << data[i];
    }
    return out;
}

// Writes a property of 32-bit values where it differs from what it holds: a write of the same
// value still tells every listener, the program among them, that it changed.
void writeIfDiffers(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type, const QList<quint32>& now,
                    const QList<quint32>& wanted)
{
    if (now == wanted)
        return;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, property, type, 32, uint32_t(wanted.size()), wanted.constData());
}

// The milliseconds since the first call: one clock for the pacing of mends.
qint64 sinceStart()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

// A window's ICCCM state as the manager set it (0 withdrawn or never taken on, 1 normal, 3 iconic:
// minimised or on another desktop), its EWMH states and its desktop.
struct WindowProps {
    quint32 wmState = 0;
    QList<quint32> states;
    QList<quint32> desktop;
};

// The three asked for together: one round trip, shared with any request sent just before.
WindowProps windowProps(xcb_connection_t* c, xcb_window_t w)
{
    const xcb_atom_t wmStateAtom = atom(c, "WM_STATE");
    const auto wmCookie = xcb_get_property(c, 0, w, wmStateAtom, wmStateAtom, 0, 1);
    const auto stateCookie = xcb_get_property(c, 0, w, atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 1024);
    const auto desktopCookie = xcb_get_property(c, 0, w, atom(c, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 0, 1);
    Reply<xcb_get_property_reply_t> wm(xcb_get_property_reply(c, wmCookie, nullptr), &std::free);
    Reply<xcb_get_property_reply_t> state(xcb_get_property_reply(c, stateCookie, nullptr), &std::free);
    Reply<xcb_get_property_reply_t> desktop(xcb_get_property_reply(c, desktopCookie, nullptr), &std::free);
    const QList<quint32> wmNow = values32(wm.get());
    return {wmNow.isEmpty() ? 0 : wmNow.first(), values32(state.get()), values32(desktop.get())};
}

} // namespace

// Hears the X server's property changes on the root window and the program's windows.
struct Desktops::Listener : public QAbstractNativeEventFilter {
    Desktops* owner = nullptr;
    xcb_atom_t currentAtom = XCB_ATOM_NONE;
    xcb_atom_t windowAtom = XCB_ATOM_NONE;
    xcb_atom_t showingAtom = XCB_ATOM_NONE;
    xcb_atom_t stateAtom = XCB_ATOM_NONE;
    xcb_atom_t wmStateAtom = XCB_ATOM_NONE;
    xcb_atom_t workAreaAtom = XCB_ATOM_NONE;
    xcb_atom_t geometryAtom = XCB_ATOM_NONE;
    xcb_window_t root = XCB_NONE;
    // The first event number of the X server's screen-change extension (RandR); 0 without it.
    uint8_t randrFirstEvent = 0;
    // The program's windows unmapped while the toolkit showed them, since they were last mapped,
    // and when: the manager's own unmapping (minimised, another desktop) leaves them managed;
    // another program's withdraws them.
    QHash<xcb_window_t, qint64> unmapped;

    // Heard after the event's turn: the handlers ask the server again.
    template <typename Emit>
    void later(Emit emitIt)
    {
        QPointer<Desktops> o = owner;
        QMetaObject::invokeMethod(o, [o, emitIt] { if (o) emitIt(o.data()); }, Qt::QueuedConnection);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t" || !owner)
            return false;
        const auto* ev = static_cast<const xcb_generic_event_t*>(message);
        xcb_window_t changed = XCB_NONE;
        const uint8_t kind = ev->response_type & 0x7f;
        // RandR's screen change and its notifications of outputs, modes and monitors.
        if (randrFirstEvent && (kind == randrFirstEvent || kind == randrFirstEvent + 1)) {
            later([](Desktops* d) { emit d->monitorsChanged(); });
            return false;
        }
        switch (kind) {
        case XCB_MAP_NOTIFY:
            changed = static_cast<const xcb_map_notify_event_t*>(message)->window;
            unmapped.remove(changed);
            break;
        case XCB_UNMAP_NOTIFY: {
            changed = static_cast<const xcb_unmap_notify_event_t*>(message)->window;
            // Not the toolkit's own hiding: it hides a window before it unmaps it.
            const QWindowList shown = QGuiApplication::topLevelWindows();
            if (std::any_of(shown.cbegin(), shown.cend(),
                            [changed](const QWindow* w) { return w->isVisible() && w->handle() && w->winId() == changed; }))
                unmapped.insert(changed, sinceStart());
            const WId w = changed;
            later([w](Desktops* d) { emit d->windowUnmapped(w); });
            break;
        }
        case XCB_DESTROY_NOTIFY:
            unmapped.remove(static_cast<const xcb_destroy_notify_event_t*>(message)->window);
            break;
        case XCB_CONFIGURE_NOTIFY:
            changed = static_cast<const xcb_configure_notify_event_t*>(message)->window;
            break;
        case XCB_PROPERTY_NOTIFY: {
            const auto* p = static_cast<const xcb_property_notify_event_t*>(message);
            if (p->window == root) {
                if (p->atom == currentAtom)
                    later([](Desktops* d) { emit d->currentChanged(); });
                else if (p->atom == showingAtom)
                    later([](Desktops* d) { emit d->showingDesktopChanged(); });
                else if (p->atom == workAreaAtom || p->atom == geometryAtom)
                    later([](Desktops* d) { emit d->monitorsChanged(); });
                return false;
            }
            if (p->atom == windowAtom || p->atom == stateAtom || p->atom == wmStateAtom)
                changed = p->window;
            break;
        }
        default:
            break;
        }
        if (changed != XCB_NONE && changed != root) {
            const WId w = changed;
            later([w](Desktops* d) { emit d->windowChanged(w); });
        }
        return false;
    }
};

Desktops::Desktops() : m_listener(std::make_unique<Listener>()) {}

Desktops::~Desktops()
{
    if (qGuiApp)
        qGuiApp->removeNativeEventFilter(m_listener.get());
}

bool Desktops::available()
{
    return connection() != nullptr;
}

Desktops* Desktops::instance()
{
    static QPointer<Desktops> made;
    if (made)
        return made;
    xcb_connection_t* c = connection();
    if (!c)
        return nullptr;
    made = new Desktops;
    made->setParent(qGuiApp);
    Listener& listener = *made->m_listener;
    listener.owner = made;
    listener.root = rootWindow(c);
    listener.currentAtom = atom(c, "_NET_CURRENT_DESKTOP");
    listener.windowAtom = atom(c, "_NET_WM_DESKTOP");
    listener.showingAtom = atom(c, "_NET_SHOWING_DESKTOP");
    listener.stateAtom = atom(c, "_NET_WM_STATE");
    listener.wmStateAtom = atom(c, "WM_STATE");
    listener.workAreaAtom = atom(c, "_NET_WORKAREA");
    listener.geometryAtom = atom(c, "_NET_DESKTOP_GEOMETRY");
    // The toolkit asks for RandR's events on the root window; they reach this filter too.
    static const char randr[] = "RANDR";
    Reply<xcb_query_extension_reply_t> ext(
        xcb_query_extension_reply(c, xcb_query_extension(c, sizeof(randr) - 1, randr), nullptr), &std::free);
    if (ext && ext->present)
        listener.randrFirstEvent = ext->first_event;
    // The root window's property changes reach this connection (Qt asks for them too; keep its mask).
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attrs(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, listener.root), nullptr), &std::free);
    const quint32 mask = (attrs ? attrs->your_event_mask : 0) | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, listener.root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    qGuiApp->installNativeEventFilter(&listener);
    return made;
}

void Desktops::putOnAll(QWindow* window)
{
    xcb_connection_t* c = connection();
    if (!c || !window || !window->handle())
        return;
    const auto w = xcb_window_t(window->winId());
    const xcb_atom_t sticky = atom(c, "_NET_WM_STATE_STICKY");
    const xcb_atom_t desktopAtom = atom(c, "_NET_WM_DESKTOP");
    const xcb_atom_t stateAtom = atom(c, "_NET_WM_STATE");
    const WindowProps props = windowProps(c, w);
    const QList<quint32>& desktopNow = props.desktop;
    const QList<quint32>& statesNow = props.states;
    const bool everywhere = desktopNow == QList<quint32>{kAll} && statesNow.contains(sticky);
    // Whether the manager has taken the window on, not whether it is mapped: it unmaps a window of
    // its own on another desktop, and reads no property of it again until it is withdrawn.
    const bool managed = props.wmState != 0;
    if (!managed) {
        // Read with the window when the manager takes it on; the toolkit adds its own states to these.
        writeIfDiffers(c, w, desktopAtom, XCB_ATOM_CARDINAL, desktopNow, {kAll});
        if (!statesNow.contains(sticky))
            writeIfDiffers(c, w, stateAtom, XCB_ATOM_ATOM, statesNow, statesNow + QList<quint32>{sticky});
    } else if (everywhere) {
        return;
    }
    // Also where it looked not taken on: it may be, between the look and the writing, and then the
    // manager read the properties before they were written.
    // 1: asked by an ordinary application.
    tellManager(c, w, "_NET_WM_DESKTOP", {kAll, 1});
    tellManager(c, w, "_NET_WM_STATE", {1 /* add */, sticky, 0, 1});
    xcb_flush(c);
}

bool Desktops::mayMend(WId window, int* retryMs)
{
    struct Pace {
        qint64 last = 0;
        int streak = 0;
    };
    static QHash<WId, Pace> paces;
    const qint64 now = sinceStart();
    // A mend two seconds after the last one begins afresh.
    constexpr qint64 kFresh = 2000;
    if (paces.size() > 64) {
        for (auto it = paces.begin(); it != paces.end();)
            it = now - it->last > kFresh ? paces.erase(it) : std::next(it);
    }
    Pace& p = paces[window];
    if (p.streak > 0 && now - p.last > kFresh)
        p.streak = 0;
    // 0, then 100, 200, 400 ms and at most 500 ms between mends that keep coming.
    const qint64 wait = p.streak == 0 ? 0 : std::min<qint64>(500, qint64(100) << std::min(p.streak - 1, 3));
    if (p.streak > 0 && now - p.last < wait) {
        if (retryMs)
            *retryMs = int(wait - (now - p.last));
        return false;
    }
    p.last = now;
    ++p.streak;
    return true;
}

Desktops::Kept Desktops::keep(QWindow* window, int* retryMs)
{
    // How soon to look again at a window whose mend was asked for: the manager's answer, heard
    // as an event, usually comes first.
    constexpr int kLookAgainMs = 250;
    xcb_connection_t* c = connection();
    Desktops* self = instance();
    if (!c || !self || !window || !window->handle())
        return Kept::OnScreen;
    const auto w = xcb_window_t(window->winId());
    const xcb_atom_t stateAtom = atom(c, "_NET_WM_STATE");
    const xcb_atom_t desktopAtom = atom(c, "_NET_WM_DESKTOP");
    // One round trip: the attributes are asked for with the properties.
    const auto attrsCookie = xcb_get_window_attributes(c, w);
    const WindowProps props = windowProps(c, w);
    Reply<xcb_get_window_attributes_reply_t> attrs(xcb_get_window_attributes_reply(c, attrsCookie, nullptr), &std::free);
    if (!attrs)
        return Kept::OnScreen; // gone: nothing to keep
    const quint32 wmState = props.wmState;
    const QList<quint32>& states = props.states;
    const QList<quint32>& desktopNow = props.desktop;
    const bool everywhere = desktopNow.isEmpty() || desktopNow.first() == kAll;
    const bool onTop = window->flags().testFlag(Qt::WindowStaysOnTopHint);
    const xcb_atom_t above = atom(c, "_NET_WM_STATE_ABOVE");
    const xcb_atom_t below = atom(c, "_NET_WM_STATE_BELOW");
    if (retryMs)
        *retryMs = kLookAgainMs;

    if (attrs->map_state == XCB_MAP_STATE_UNMAPPED && wmState != 3) {
        const auto seen = self->m_listener->unmapped.constFind(w);
        // Not unmapped since it was mapped: the toolkit's map is on its way to the manager.
        if (seen == self->m_listener->unmapped.constEnd())
            return Kept::Mending;
        // Withdrawn by another program: once the manager has let it go (or has not in a second),
        // it is mapped again as the toolkit maps a window, with the states the toolkit gave it.
        if (wmState != 0 && sinceStart() - *seen < 1000)
            return Kept::Mending;
        if (!mayMend(window->winId(), retryMs))
            return Kept::Mending;
        QList<quint32> wanted;
        const QList<xcb_atom_t> ours{atom(c, "_NET_WM_STATE_HIDDEN"), below, above, atom(c, "_NET_WM_STATE_STAYS_ON_TOP"),
                                    atom(c, "_NET_WM_STATE_FULLSCREEN"), atom(c, "_NET_WM_STATE_MAXIMIZED_HORZ"),
                                    atom(c, "_NET_WM_STATE_MAXIMIZED_VERT"), atom(c, "_NET_WM_STATE_MODAL")};
        for (const quint32 s : states) {
            if (!ours.contains(s))
                wanted << s;
        }
        const Qt::WindowStates shown = window->windowStates();
        if (onTop)
            wanted << above << atom(c, "_NET_WM_STATE_STAYS_ON_TOP");
        if (shown & Qt::WindowFullScreen)
            wanted << atom(c, "_NET_WM_STATE_FULLSCREEN");
        else if (shown & Qt::WindowMaximized)
            wanted << atom(c, "_NET_WM_STATE_MAXIMIZED_HORZ") << atom(c, "_NET_WM_STATE_MAXIMIZED_VERT");
        if (window->modality() != Qt::NonModal)
            wanted << atom(c, "_NET_WM_STATE_MODAL");
        const xcb_atom_t sticky = atom(c, "_NET_WM_STATE_STICKY");
        if (!wanted.contains(sticky))
            wanted << sticky;
        writeIfDiffers(c, w, stateAtom, XCB_ATOM_ATOM, states, wanted);
        writeIfDiffers(c, w, desktopAtom, XCB_ATOM_CARDINAL, desktopNow, {kAll});
        xcb_map_window(c, w);
        xcb_flush(c);
        return Kept::Mending;
    }
    if (attrs->map_state != XCB_MAP_STATE_VIEWABLE) {
        if (states.contains(atom(c, "_NET_WM_STATE_HIDDEN")))
            return Kept::Minimized;
        // On another desktop (or not yet taken on by the manager): on every desktop again.
        if (!everywhere && mayMend(window->winId(), retryMs))
            putOnAll(window);
        return Kept::Mending;
    }
    const bool layerWrong = states.contains(below) || (onTop && !states.contains(above));
    if (everywhere && !layerWrong)
        return Kept::OnScreen;
    if (!mayMend(window->winId(), retryMs))
        return Kept::Mending;
    if (!everywhere)
        putOnAll(window);
    if (states.contains(below))
        tellManager(c, w, "_NET_WM_STATE", {0 /* remove */, below, 0, 1});
    if (onTop && !states.contains(above))
        tellManager(c, w, "_NET_WM_STATE", {1 /* add */, above, 0, 1});
    xcb_flush(c);
    return Kept::Mending;
}

bool Desktops::isViewable(WId window)
{
    xcb_connection_t* c = connection();
    return c && window && isViewableNow(c, xcb_window_t(window));
}

bool Desktops::showingDesktop()
{
    xcb_connection_t* c = connection();
    return c && cardinal(c, rootWindow(c), "_NET_SHOWING_DESKTOP").value_or(0) != 0;
}

void Desktops::requestShowingDesktop(bool on)
{
    xcb_connection_t* c = connection();
    if (!c)
        return;
    tellManager(c, rootWindow(c), "_NET_SHOWING_DESKTOP", {on ? 1u : 0u});
    xcb_flush(c);
}

std::optional<quint32> Desktops::ofWindow(WId window)
{
    return cardinal(connection(), xcb_window_t(window), "_NET_WM_DESKTOP");
}

std::optional<quint32> Desktops::current()
{
    xcb_connection_t* c = connection();
    return c ? cardinal(c, rootWindow(c), "_NET_CURRENT_DESKTOP") : std::nullopt;
}

std::optional<quint32> Desktops::count()
{
    xcb_connection_t* c = connection();
    return c ? cardinal(c, rootWindow(c), "_NET_NUMBER_OF_DESKTOPS") : std::nullopt;
}

void Desktops::requestCurrent(quint32 desktop)
{
    xcb_connection_t* c = connection();
    if (!c)
        return;
    tellManager(c, rootWindow(c), "_NET_CURRENT_DESKTOP", {desktop, XCB_CURRENT_TIME});
    xcb_flush(c);
}

} // namespace platform

namespace platform {

QList<QRect> Desktops::monitors()
{
    QList<QRect> fromToolkit;
    for (const QScreen* s : QGuiApplication::screens())
        fromToolkit << s->geometry();
    xcb_connection_t* c = connection();
    if (!c)
        return fromToolkit;
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_xinerama_id);
    if (!ext || !ext->present)
        return fromToolkit;
    std::unique_ptr<xcb_xinerama_is_active_reply_t, decltype(&std::free)> active(
        xcb_xinerama_is_active_reply(c, xcb_xinerama_is_active(c), nullptr), &std::free);
    if (!active || !active->state)
        return fromToolkit;
    std::unique_ptr<xcb_xinerama_query_screens_reply_t, decltype(&std::free)> reply(
        xcb_xinerama_query_screens_reply(c, xcb_xinerama_query_screens(c), nullptr), &std::free);
    if (!reply)
        return fromToolkit;
    const int n = xcb_xinerama_query_screens_screen_info_length(reply.get());
    const xcb_xinerama_screen_info_t* info = xcb_xinerama_query_screens_screen_info(reply.get());
    const qreal ratio = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->devicePixelRatio() : 1.0;
    QList<QRect> out;
    for (int i = 0; i < n; ++i) {
        const QRect r(info[i].x_org, info[i].y_org, info[i].width, info[i].height);
        out << QRect((QPointF(r.topLeft()) / ratio).toPoint(), (QSizeF(r.size()) / ratio).toSize());
    }
    // The toolkit's own screens where they are the same monitors (its coordinates, scaled or not);
    // it hears of a change of monitors late, and misses one quickly undone.
    if (fromToolkit.size() == out.size()
        && std::all_of(out.cbegin(), out.cend(), [&](const QRect& r) { return fromToolkit.contains(r); }))
        return fromToolkit;
    return out;
}

QRect Desktops::onFirstMonitor(const QRect& area)
{
    const QList<QRect> all = monitors();
    const QRect part = all.isEmpty() ? QRect() : area.intersected(all.first());
    return part.isEmpty() ? area : part;
}

} // namespace platform
