#include "windowing.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformwindow.h>
#include <qpa/qwindowsysteminterface.h>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <utility>

#include <xcb/xcbext.h>  // xcb_poll_for_reply

#include "x11.h"
#include "xcbreply.h"

namespace ziruded {

namespace {

// _MOTIF_WM_HINTS: flags, functions, decorations, input mode, status (32-bit each).
constexpr std::uint32_t kMotifFunctionsGiven = 1U << 0;
constexpr std::uint32_t kMotifFunctionAll = 1U << 0;
constexpr std::uint32_t kMotifFunctionMinimise = 1U << 3;
constexpr std::uint32_t kMotifFieldCount = 5;

constexpr auto kFromApplication = XCB_EWMH_CLIENT_SOURCE_TYPE_NORMAL;

xcb_window_t idOf(const QWidget* window) { return static_cast<xcb_window_t>(window->internalWinId()); }

// The atoms; none when the X server did not answer for them.
x11::Atoms* atoms() { return x11::connection() ? x11::atoms() : nullptr; }

// Whether WINDOW is above OTHER in the stacking order of REPLY (bottom to top); none unless it
// lists both. Takes REPLY.
std::optional<bool> aboveIn(xcb_get_property_reply_t* reply, xcb_window_t window, xcb_window_t other) {
    xcb_ewmh_get_windows_reply_t order{};
    if (!xcb_ewmh_get_windows_from_reply(&order, reply)) {
        std::free(reply);
        return std::nullopt;
    }
    const xcb_window_t* begin = order.windows;
    const xcb_window_t* end = begin + order.windows_len;
    const xcb_window_t* at = std::find(begin, end, window);
    const xcb_window_t* otherAt = std::find(begin, end, other);
    std::optional<bool> above;
    if (at != end && otherAt != end) above = at > otherAt;
    xcb_ewmh_get_windows_reply_wipe(&order);
    return above;
}

}  // namespace

WindowSystem windowSystem() {
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb")) return WindowSystem::X11;
    if (platform.startsWith(QLatin1String("wayland"))) return WindowSystem::Wayland;
    return WindowSystem::Other;
}

void chooseQtPlatform() {
    // The picture's moves go straight to the window; Qt's own repaints are few and small. Plain
    // PutImage serves them: with shared memory, a paint over pixels the server has not read yet
    // waits for it (measured slower when every tick went through the backing store).
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb;wayland");
}

void allowTaskbarMinimise(QWidget* window) {
    x11::Atoms* a = atoms();
    if (!a) return;
    xcb_connection_t* connection = a->ewmh.connection;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t motif = a->motifWmHints;
    const XcbReply<xcb_get_property_reply_t> given(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, id, motif, motif, 0, kMotifFieldCount), nullptr));
    // Flags, functions, decorations at least.
    if (!given || given->format != 32 || given->type != motif || given->value_len < 3) return;
    std::array<std::uint32_t, kMotifFieldCount> hints{};  // no hints: every function allowed
    const auto* value = static_cast<const std::uint32_t*>(xcb_get_property_value(given.get()));
    std::copy_n(value, std::min<std::uint32_t>(given->value_len, kMotifFieldCount), hints.begin());
    if (!(hints[0] & kMotifFunctionsGiven) || (hints[1] & kMotifFunctionAll)) return;  // all but some
    hints[1] |= kMotifFunctionMinimise;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, motif, motif, 32, kMotifFieldCount, hints.data());
    xcb_flush(connection);
}

void skipTaskbarAndPager(QWidget* window) {
    x11::Atoms* a = atoms();
    if (!a) return;
    auto& ewmh = a->ewmh;
    std::array<xcb_atom_t, 2> states{ewmh._NET_WM_STATE_SKIP_TASKBAR, ewmh._NET_WM_STATE_SKIP_PAGER};
    xcb_ewmh_set_wm_state(&ewmh, static_cast<xcb_window_t>(window->winId()), states.size(), states.data());
    xcb_flush(ewmh.connection);
}

void putOnWorkspaceOf(QWidget* window, const QWidget* other) {
    x11::Atoms* a = atoms();
    if (!a || !other->internalWinId()) return;
    auto& ewmh = a->ewmh;
    const auto id = static_cast<xcb_window_t>(window->winId());
    // Both asked before either answer is read.
    const xcb_get_property_cookie_t wantedAsked = xcb_ewmh_get_wm_desktop(&ewmh, idOf(other));
    const xcb_get_property_cookie_t onAsked = xcb_ewmh_get_wm_desktop(&ewmh, id);
    std::uint32_t wanted = 0;
    std::uint32_t on = 0;
    const bool known = xcb_ewmh_get_wm_desktop_reply(&ewmh, wantedAsked, &wanted, nullptr);
    const bool placed = xcb_ewmh_get_wm_desktop_reply(&ewmh, onAsked, &on, nullptr);
    if (!known || (placed && on == wanted)) return;
    if (window->windowHandle() && window->windowHandle()->isVisible())
        xcb_ewmh_request_change_wm_desktop(&ewmh, a->screen, id, wanted, kFromApplication);
    else
        xcb_ewmh_set_wm_desktop(&ewmh, id, wanted);  // the window manager reads it at the map
    xcb_flush(ewmh.connection);
}

void tellQtWhereMapped(QWidget* window) {
    x11::Atoms* a = atoms();
    if (!a) return;
    x11::watchEvents(window, [window, a](const xcb_generic_event_t& event) {
        const auto* map = x11::asMapNotify(event);
        QWindow* handle = window->windowHandle();
        if (!map || !handle || !handle->handle() || map->window != idOf(window)) return false;
        // Mapped: the window manager has put the frame in its place.
        xcb_connection_t* connection = a->ewmh.connection;
        const XcbReply<xcb_translate_coordinates_reply_t> onRoot(xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, map->window, a->root, 0, 0), nullptr));
        if (!onRoot) return false;
        QRect place = handle->handle()->geometry();  // in the server's pixels, as Qt takes them
        const QPoint shown(onRoot->dst_x, onRoot->dst_y);
        if (place.topLeft() == shown) return false;
        place.moveTopLeft(shown);
        QWindowSystemInterface::handleGeometryChange(handle, place);
        return false;
    });
}

void stopDemandingAttention(const QWidget* window) {
    x11::Atoms* a = atoms();
    if (!a || !window->internalWinId()) return;
    auto& ewmh = a->ewmh;
    xcb_ewmh_request_change_wm_state(&ewmh, a->screen, idOf(window), XCB_EWMH_WM_STATE_REMOVE,
                                     ewmh._NET_WM_STATE_DEMANDS_ATTENTION, XCB_ATOM_NONE, kFromApplication);
    xcb_flush(ewmh.connection);
}

void watchWorkspace(QObject* owner, const QWidget* window, std::function<void()> onMove) {
    x11::Atoms* a = atoms();
    if (!a) return;
    // A window already exposed is managed: the window manager has given it its workspace.
    const bool managed = window->windowHandle() && window->windowHandle()->isExposed();
    x11::watchEvents(owner, [window = QPointer<const QWidget>(window), desktop = a->ewmh._NET_WM_DESKTOP,
                             assigned = managed, onMove = std::move(onMove)](const xcb_generic_event_t& event) mutable {
        const auto* change = x11::asPropertyNotify(event);
        if (!change || change->atom != desktop || !window || change->window != idOf(window)) return false;
        if (change->state == XCB_PROPERTY_DELETE)
            assigned = false;  // withdrawn: the next value is the one it is managed on anew
        else if (std::exchange(assigned, true))
            onMove();
        return false;
    });
}

void watchStacking(QWidget* window, const QWidget* other, std::function<void(bool above)> onOrder) {
    x11::Atoms* a = atoms();
    if (!a) return;
    x11::watchEvents(window, [window, other = QPointer<const QWidget>(other), a,
                              asked = std::optional<xcb_get_property_cookie_t>{},
                              onOrder = std::move(onOrder)](const xcb_generic_event_t& event) mutable {
        xcb_connection_t* connection = a->ewmh.connection;
        // The answer, once in: the X server sends it before the events that follow the request.
        if (asked) {
            void* reply = nullptr;
            if (xcb_poll_for_reply(connection, asked->sequence, &reply, nullptr)) {
                asked.reset();
                auto* order = static_cast<xcb_get_property_reply_t*>(reply);
                if (!other) std::free(std::exchange(order, nullptr));
                if (const auto above = order ? aboveIn(order, idOf(window), idOf(other)) : std::nullopt)
                    onOrder(*above);
            }
        }
        const auto* change = x11::asPropertyNotify(event);
        if (!change || change->atom != a->ewmh._NET_CLIENT_LIST_STACKING || change->window != a->root) return false;
        if (!window->isVisible() || !other || !window->internalWinId() || !other->internalWinId()) return false;
        if (asked) xcb_discard_reply(connection, asked->sequence);  // a newer order comes
        asked = xcb_ewmh_get_client_list_stacking(&a->ewmh, a->screen);
        xcb_flush(connection);
        return false;
    });
}

void keepWindowManagerStatesFromQt(QWidget* window) {
    x11::Atoms* a = atoms();
    if (!a) return;
    // Kept from Qt's own filter (QXcbWindow's property handling), which would set the window's
    // state from them (checked with Qt 6.4.2 and 6.8.2).
    x11::watchEvents(window, [window, wmState = a->wmState, netWmState = a->ewmh._NET_WM_STATE](
                                 const xcb_generic_event_t& event) {
        const auto* change = x11::asPropertyNotify(event);
        return change && change->window == idOf(window) && (change->atom == wmState || change->atom == netWmState);
    });
}

}  // namespace ziruded
