/*
 * Talks to the X11 window manager by reading and writing window properties, sending client
 * messages to the root window and watching property changes. Each public function first asks
 * x11Connection for the connection and gives up without one, so callers need not test for the
 * platform. Atoms are looked up by name, properties read through values32, and changes either
 * written directly or requested through askWindowManager. The watch functions leave behind a
 * PropertyWatch owned by a given object, which then sees every property change the application
 * receives. Reads wait for the server's reply.
 */
#include "windowing.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>
#include <xcb/xcb.h>

#include "xcbreply.h"

namespace ziruded {

namespace {

// _MOTIF_WM_HINTS: flags, functions, decorations, input mode, status (32-bit each).
constexpr std::uint32_t kMotifFunctionsGiven = 1U << 0;
// With this bit set the other function bits list what is taken away, not what is allowed.
constexpr std::uint32_t kMotifFunctionAll = 1U << 0;
constexpr std::uint32_t kMotifFunctionMinimise = 1U << 3;
constexpr std::uint32_t kMotifFieldCount = 5;

constexpr std::uint32_t kLongestList = 4096;   // 32-bit values read of a list property
constexpr std::uint32_t kSourceApplication = 1;  // a request's source: an application
constexpr std::uint32_t kStateRemove = 0;        // _NET_WM_STATE request: remove the states given

// The X connection, on X11 only.
xcb_connection_t* x11Connection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atomNamed(xcb_connection_t* connection, std::string_view name) {
    // The 0 lets the server create a name it does not know yet, so NONE means the request failed,
    // not that the atom is unused.
    const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The first COUNT at most of the 32-bit values of WINDOW's property NAME of type TYPE;
// none when it is not set, or set in another format.
std::vector<std::uint32_t> values32(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name,
                                    xcb_atom_t type, std::uint32_t count) {
    const XcbReply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, name, type, 0, count), nullptr));
    // A property of another type comes back without its value, an unset one with format 0.
    // value_len counts items of the property's own format, so only format 32 makes it a count of
    // 32-bit values.
    if (!reply || reply->format != 32 || reply->type != type) return {};
    const auto* value = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return {value, value + reply->value_len};
}

xcb_window_t rootOf(xcb_connection_t* connection, xcb_window_t window) {
    const XcbReply<xcb_query_tree_reply_t> reply(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
    return reply ? reply->root : xcb_window_t{XCB_WINDOW_NONE};
}

// internalWinId gives 0 when there is no native window and does not make one, unlike winId, which
// the functions that write properties use for their window.
xcb_window_t idOf(const QWidget* window) { return static_cast<xcb_window_t>(window->internalWinId()); }

// A request about WINDOW to the window manager: a client message of TYPE to the root window.
void askWindowManager(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t type,
                      std::array<std::uint32_t, 4> data) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    std::copy(data.begin(), data.end(), message.data.data32);
    // Window managers select these masks on the root window, which is how the message reaches
    // them.
    xcb_send_event(connection, 0, rootOf(connection, window),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    // xcb only queues requests, so without a flush this one could wait until something else sends.
    xcb_flush(connection);
}

// Hands each property change the X server reports to ON_CHANGE, which keeps it from Qt by
// returning true. Lives as long as its parent.
class PropertyWatch final : public QObject, public QAbstractNativeEventFilter {
public:
    using OnChange = std::function<bool(const xcb_property_notify_event_t&)>;

    // Being a QObject child it is deleted with PARENT, and the filter's base class then takes it
    // out of the application.
    PropertyWatch(QObject* parent, OnChange onChange) : QObject(parent), onChange_(std::move(onChange)) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/) override {
        if (eventType != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit only marks events sent by another client, so it is masked out before the
        // type is compared.
        if ((event->response_type & ~0x80) != XCB_PROPERTY_NOTIFY) return false;
        return onChange_(*static_cast<const xcb_property_notify_event_t*>(message));
    }

private:
    OnChange onChange_;
};

}  // namespace

void allowTaskbarMinimise(QWidget* window) {
    xcb_connection_t* connection = x11Connection();
    if (!connection) return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t motif = atomNamed(connection, "_MOTIF_WM_HINTS");
    if (motif == XCB_ATOM_NONE) return;

    std::array<std::uint32_t, kMotifFieldCount> hints{};  // no hints: every function allowed
    const std::vector<std::uint32_t> given = values32(connection, id, motif, motif, kMotifFieldCount);
    if (given.size() < 3) return;  // flags, functions, decorations at least
    std::copy(given.begin(), given.end(), hints.begin());
    // No functions flag means nothing is restricted, and the all bit would turn the minimise bit
    // into a ban; both leave the property alone. Otherwise the bit is added: functions 36 become
    // 44.
    if (!(hints[0] & kMotifFunctionsGiven) || (hints[1] & kMotifFunctionAll)) return;  // all but some
    hints[1] |= kMotifFunctionMinimise;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, motif, motif, 32, kMotifFieldCount, hints.data());
    xcb_flush(connection);
}

// Writes the property itself, which suits a window not yet mapped; on a mapped one the window
// manager keeps the list and takes changes by request, as in stopDemandingAttention.
void skipTaskbarAndPager(QWidget* window) {
    xcb_connection_t* connection = x11Connection();
    if (!connection) return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t state = atomNamed(connection, "_NET_WM_STATE");
    if (state == XCB_ATOM_NONE) return;
    // Added to the states already there, which Qt adds its own to when it maps the window.
    std::vector<std::uint32_t> states = values32(connection, id, state, XCB_ATOM_ATOM, kLongestList);
    const auto count = states.size();
    for (const std::string_view name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
        const xcb_atom_t atom = atomNamed(connection, name);
        if (atom != XCB_ATOM_NONE && std::find(states.begin(), states.end(), atom) == states.end())
            states.push_back(atom);
    }
    if (states.size() == count) return;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(states.size()), states.data());
    xcb_flush(connection);
}

// Gives WINDOW the desktop number of OTHER. Nothing happens when OTHER has no native window or no
// number; WINDOW gets its native window here if it has none, but only once a number is known.
void putOnWorkspaceOf(QWidget* window, const QWidget* other) {
    xcb_connection_t* connection = x11Connection();
    if (!connection || !other->internalWinId()) return;
    const xcb_atom_t desktop = atomNamed(connection, "_NET_WM_DESKTOP");
    if (desktop == XCB_ATOM_NONE) return;
    const std::vector<std::uint32_t> wanted = values32(connection, idOf(other), desktop, XCB_ATOM_CARDINAL, 1);
    if (wanted.empty()) return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    if (values32(connection, id, desktop, XCB_ATOM_CARDINAL, 1) == wanted) return;
    // Once a window is shown the desktop property belongs to the window manager, so the move is a
    // request it may refuse.
    if (window->windowHandle() && window->windowHandle()->isVisible()) {
        askWindowManager(connection, id, desktop, {wanted.front(), kSourceApplication, 0, 0});
        return;
    }
    // Hidden: the window manager reads it when the window is shown.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32, 1, wanted.data());
    xcb_flush(connection);
}

void stopDemandingAttention(const QWidget* window) {
    xcb_connection_t* connection = x11Connection();
    if (!connection || !window->internalWinId()) return;
    const xcb_atom_t state = atomNamed(connection, "_NET_WM_STATE");
    const xcb_atom_t attention = atomNamed(connection, "_NET_WM_STATE_DEMANDS_ATTENTION");
    if (state == XCB_ATOM_NONE || attention == XCB_ATOM_NONE) return;
    // The request has room for two states; the second slot is empty here.
    askWindowManager(connection, idOf(window), state, {kStateRemove, attention, XCB_ATOM_NONE, kSourceApplication});
}

void watchWorkspace(QObject* owner, const QWidget* window, std::function<void()> onMove) {
    xcb_connection_t* connection = x11Connection();
    if (!connection) return;
    const xcb_atom_t desktop = atomNamed(connection, "_NET_WM_DESKTOP");
    if (desktop == XCB_ATOM_NONE) return;
    // The QPointer lets the watch outlive WINDOW: a destroyed window reads as null and ends the
    // test before idOf. A deleted property is no move, hence the new-value test.
    new PropertyWatch(owner, [window = QPointer<const QWidget>(window), desktop, onMove = std::move(onMove)](
                                 const auto& change) {
        if (change.atom == desktop && change.state == XCB_PROPERTY_NEW_VALUE && window && change.window == idOf(window))
            onMove();
        return false;
    });
}

void watchStacking(QObject* owner, std::function<void()> onChange) {
    xcb_connection_t* connection = x11Connection();
    if (!connection) return;
    const xcb_atom_t stacking = atomNamed(connection, "_NET_CLIENT_LIST_STACKING");
    if (stacking == XCB_ATOM_NONE) return;
    new PropertyWatch(owner, [stacking, onChange = std::move(onChange)](const auto& change) {
        if (change.atom == stacking) onChange();  // only root windows carry it
        return false;
    });
}

void keepWindowManagerStatesFromQt(QWidget* window) {
    xcb_connection_t* connection = x11Connection();
    if (!connection) return;
    const xcb_atom_t wmState = atomNamed(connection, "WM_STATE");
    const xcb_atom_t netWmState = atomNamed(connection, "_NET_WM_STATE");
    // The plain pointer is enough, as the watch is WINDOW's own child and goes with it. A true
    // result keeps the change from Qt, which then does not react to what the window manager writes
    // there.
    new PropertyWatch(window, [window, wmState, netWmState](const auto& change) {
        return change.window == idOf(window) && (change.atom == wmState || change.atom == netWmState);
    });
}

std::optional<bool> stackedAbove(const QWidget* window, const QWidget* other) {
    xcb_connection_t* connection = x11Connection();
    if (!connection || !window->internalWinId() || !other->internalWinId()) return std::nullopt;
    const xcb_atom_t stacking = atomNamed(connection, "_NET_CLIENT_LIST_STACKING");
    if (stacking == XCB_ATOM_NONE) return std::nullopt;
    // Bottom to top.
    const std::vector<std::uint32_t> order =
        values32(connection, rootOf(connection, idOf(window)), stacking, XCB_ATOM_WINDOW, kLongestList);
    // Later in the list is higher: with windows 5, 7, 9 in that order, 9 against 5 gives true and
    // 5 against 9 false. A window not listed gives no answer, which differs from false.
    const auto at = std::find(order.begin(), order.end(), idOf(window));
    const auto otherAt = std::find(order.begin(), order.end(), idOf(other));
    if (at == order.end() || otherAt == order.end()) return std::nullopt;
    return at > otherAt;
}

}  // namespace ziruded
