#pragma once
// What the X11 tests read and write on the X server, as a window manager would, on the
// connection of Qt's xcb platform.

#include <QWidget>
#include <cstdint>
#include <vector>

#include "x11.h"
#include "xcbreply.h"

namespace ziruded::x11probe {

inline xcb_window_t idOf(const QWidget& w) { return static_cast<xcb_window_t>(w.winId()); }

inline xcb_connection_t* connection() { return x11::atoms()->ewmh.connection; }

inline void setCardinal(xcb_window_t window, xcb_atom_t name, std::uint32_t value) {
    xcb_change_property(connection(), XCB_PROP_MODE_REPLACE, window, name, XCB_ATOM_CARDINAL, 32, 1, &value);
    xcb_flush(connection());
}

inline void setWindows(xcb_window_t window, xcb_atom_t name, std::vector<xcb_window_t> list) {
    xcb_change_property(connection(), XCB_PROP_MODE_REPLACE, window, name, XCB_ATOM_WINDOW, 32,
                        static_cast<std::uint32_t>(list.size()), list.data());
    xcb_flush(connection());
}

inline void deleteProperty(xcb_window_t window, xcb_atom_t name) {
    xcb_delete_property(connection(), window, name);
    xcb_flush(connection());
}

inline std::vector<std::uint32_t> values32(xcb_window_t window, xcb_atom_t name, xcb_atom_t type) {
    const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection(), xcb_get_property(connection(), 0, window, name, type, 0, 64), nullptr));
    if (!reply || reply->format != 32) return {};
    const auto* value = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return {value, value + reply->value_len};
}

}  // namespace ziruded::x11probe
