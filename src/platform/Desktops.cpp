#include "platform/Desktops.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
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

// The window's ICCCM state as the manager set it: 0 withdrawn (or not taken on), 1 normal, 3 iconic.
quint32 wmState(xcb_connection_t* c, xcb_window_t w)
{
    const xcb_atom_t a = atom(c, "WM_STATE");
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, a, a, 0, 1), nullptr), &std::free);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return 0;
    return *static_cast<const quint32*>(xcb_get_property_value(reply.get()));
}

QList<xcb_atom_t> atoms(xcb_connection_t* c, xcb_window_t w, const char* property)
{
    QList<xcb_atom_t> out;
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, atom(c, property), XCB_ATOM_ATOM, 0, 1024), nullptr),
        &std::free);
    if (reply && reply->format == 32) {
        const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        for (int i = 0; i < xcb_get_property_value_length(reply.get()) / 4; ++i)
            out << data[i];
    }
    return out;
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
    xcb_window_t root = XCB_NONE;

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
        switch (ev->response_type & 0x7f) {
        case XCB_MAP_NOTIFY:
            changed = static_cast<const xcb_map_notify_event_t*>(message)->window;
            break;
        case XCB_UNMAP_NOTIFY: {
            changed = static_cast<const xcb_unmap_notify_event_t*>(message)->window;
            const WId w = changed;
            later([w](Desktops* d) { emit d->windowUnmapped(w); });
            break;
        }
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
    // Whether the manager has taken the window on, not whether it is mapped: it unmaps a window of
    // its own on another desktop, and reads no property of it again until it is withdrawn.
    if (wmState(c, w) == 0) {
        // Read with the window when the manager takes it on; the toolkit adds its own states to these.
        const quint32 all = kAll;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 32, 1, &all);
        if (!atoms(c, w, "_NET_WM_STATE").contains(sticky))
            xcb_change_property(c, XCB_PROP_MODE_APPEND, w, atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 1, &sticky);
    }
    // Also where it looked not taken on: it may be, between the look and the writing, and then the
    // manager read the properties before they were written.
    // 1: asked by an ordinary application.
    tellManager(c, w, "_NET_WM_DESKTOP", {kAll, 1});
    tellManager(c, w, "_NET_WM_STATE", {1 /* add */, sticky, 0, 1});
    xcb_flush(c);
}

bool Desktops::isViewable(WId window)
{
    xcb_connection_t* c = connection();
    return c && window && isViewableNow(c, xcb_window_t(window));
}

bool Desktops::isMinimized(WId window)
{
    xcb_connection_t* c = connection();
    if (!c || !window)
        return false;
    // Not WM_STATE: managers set it iconic for a window on another desktop too.
    return atoms(c, xcb_window_t(window), "_NET_WM_STATE").contains(atom(c, "_NET_WM_STATE_HIDDEN"));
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
