#pragma once
// What the X11 tests read and write on the X server, as a window manager would, on the
// connection of Qt's xcb platform.

#include <QTest>
#include <QWidget>
#include <string_view>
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

// Waits until the game has handled every event the server sent for the requests made so far:
// a change of a property of the test's own, seen come back.
class Settle {
public:
    explicit Settle(QObject* owner) {
        const std::string_view name = "_ZIRUDED_TEST_MARK";
        const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            connection(), xcb_intern_atom(connection(), 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr));
        mark_ = reply->atom;
        x11::watchEvents(owner, [this](const xcb_generic_event_t& event) {
            const auto* change = x11::asPropertyNotify(event);
            // A new value only: a window of an earlier test, destroyed, tells its mark's deletion.
            if (change && change->atom == mark_ && change->state == XCB_PROPERTY_NEW_VALUE) ++seen_;
            return false;
        });
    }

    // On WINDOW, which must be a window of this program's.
    bool operator()(xcb_window_t window) {
        setCardinal(window, mark_, ++sent_);
        return QTest::qWaitFor([&] { return seen_ == sent_; });
    }

private:
    xcb_atom_t mark_ = XCB_ATOM_NONE;
    std::uint32_t sent_ = 0;
    std::uint32_t seen_ = 0;
};

}  // namespace ziruded::x11probe
