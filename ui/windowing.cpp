#include "windowing.h"

#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <xcb/xcb.h>

#include "xcbreply.h"

namespace ziruded {

namespace {

// _MOTIF_WM_HINTS: flags, functions, decorations, input mode, status (32-bit each).
constexpr std::uint32_t kMotifFunctionsGiven = 1U << 0;
constexpr std::uint32_t kMotifFunctionAll = 1U << 0;
constexpr std::uint32_t kMotifFunctionMinimise = 1U << 3;
constexpr std::uint32_t kMotifFieldCount = 5;

xcb_atom_t atomNamed(xcb_connection_t* connection, std::string_view name) {
    const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

}  // namespace

void allowTaskbarMinimise(QWidget* window) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t motif = atomNamed(connection, "_MOTIF_WM_HINTS");
    if (motif == XCB_ATOM_NONE) return;

    std::array<std::uint32_t, kMotifFieldCount> hints{};  // no hints: every function allowed
    const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, id, motif, motif, 0, kMotifFieldCount), nullptr));
    if (!reply || reply->format != 32 || reply->value_len < 3) return;  // flags, functions, decorations at least
    const auto* value = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    const auto fields = std::min<std::size_t>(kMotifFieldCount, static_cast<std::size_t>(reply->value_len));
    std::copy_n(value, fields, hints.begin());
    if (!(hints[0] & kMotifFunctionsGiven) || (hints[1] & kMotifFunctionAll)) return;  // all but some
    hints[1] |= kMotifFunctionMinimise;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, motif, motif, 32, kMotifFieldCount, hints.data());
    xcb_flush(connection);
}

}  // namespace ziruded
