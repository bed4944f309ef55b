#pragma once
// The game's line to the X server: Qt's connection, the atoms it asks the window manager with,
// interned once in one batch, and the events the server sends, all held by one object that goes
// with the application. X11 only: elsewhere connection() and atoms() are null and nothing is sent.

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>
#include <functional>

class QObject;

namespace ziruded::x11 {

// The connection of Qt's xcb platform; null on any other platform.
xcb_connection_t* connection();

// The window manager's atoms: every EWMH one (libxcb-ewmh, which also has their requests) and
// the older ones it lacks.
struct Atoms {
    xcb_ewmh_connection_t ewmh;
    xcb_atom_t wmState;       // WM_STATE (ICCCM)
    xcb_atom_t motifWmHints;  // _MOTIF_WM_HINTS
    int screen;               // the game's screen, an index into ewmh.screens
    xcb_window_t root;        // that screen's root, from the connection's setup
};

// Sends every InternAtom request at once and reads no answer: call it early at start-up, so
// that the answers are in by the time atoms() is first called.
void internAtoms();

// The atoms, interned at the first call (reading the answers of internAtoms(), or sending the
// requests first), then kept for the connection's life; null when not on X11 or when the server
// did not answer. Not const only because libxcb-ewmh's requests take them so: read them only.
Atoms* atoms();

// Hands each event the server sends to ON_EVENT until OWNER ends; ON_EVENT keeps the event from
// Qt, and from the watches made before it, by returning true. Every watch goes through one
// native filter, the latest first. Nothing when not on X11.
using OnEvent = std::function<bool(const xcb_generic_event_t&)>;
void watchEvents(QObject* owner, OnEvent onEvent);

// The property notification EVENT is, or null.
inline const xcb_property_notify_event_t* asPropertyNotify(const xcb_generic_event_t& event) {
    return (event.response_type & ~0x80) == XCB_PROPERTY_NOTIFY
               ? reinterpret_cast<const xcb_property_notify_event_t*>(&event)
               : nullptr;
}

// The map notification EVENT is, or null.
inline const xcb_map_notify_event_t* asMapNotify(const xcb_generic_event_t& event) {
    return (event.response_type & ~0x80) == XCB_MAP_NOTIFY ? reinterpret_cast<const xcb_map_notify_event_t*>(&event)
                                                            : nullptr;
}

}  // namespace ziruded::x11
