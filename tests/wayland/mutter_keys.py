#!/usr/bin/python3
"""A keyboard for a headless mutter, through its remote-desktop interface on the session bus of
DBUS_SESSION_BUS_ADDRESS: the session's virtual keyboard gives mutter's seat a keyboard.

Prints "ready" once the session has started, then reads commands, one a line, from stdin, and
answers each with "ok" once mutter has taken it:
  key COMBO      presses the keys of COMBO (such as ctrl+q, Right, alt+F4) in order, then
                 releases them the other way round
The session lasts as long as this program: it ends at the end of stdin.
"""

import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

# Linux input event codes (linux/input-event-codes.h) of the keys the tests press.
KEYCODES = {
    "shift": 42, "ctrl": 29, "alt": 56, "q": 16, "F4": 62, "Escape": 1,
    "Left": 105, "Right": 106, "Up": 103, "Down": 108,
    "Home": 102, "End": 107, "Prior": 104, "Next": 109,
}
BUS_NAME = "org.gnome.Mutter.RemoteDesktop"


def call(bus, path, interface, method, args=None):
    return bus.call_sync(BUS_NAME, path, interface, method, args, None, Gio.DBusCallFlags.NONE, -1, None)


def main():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    # Mutter takes its names on the bus after it opens its Wayland socket.
    loop = GLib.MainLoop()
    watch = Gio.bus_watch_name_on_connection(bus, BUS_NAME, Gio.BusNameWatcherFlags.NONE,
                                             lambda *_: loop.quit(), None)
    loop.run()
    Gio.bus_unwatch_name(watch)
    (session,) = call(bus, "/org/gnome/Mutter/RemoteDesktop", BUS_NAME, "CreateSession").unpack()
    interface = BUS_NAME + ".Session"
    call(bus, session, interface, "Start")

    def tap(code, pressed):
        call(bus, session, interface, "NotifyKeyboardKeycode", GLib.Variant("(ub)", (code, pressed)))

    # Mutter drops the first key of a new session: a Shift, which changes nothing.
    tap(KEYCODES["shift"], True)
    tap(KEYCODES["shift"], False)
    print("ready", flush=True)
    for line in sys.stdin:
        words = line.split()
        if len(words) != 2 or words[0] != "key":
            raise SystemExit(f"unknown command: {line.strip()}")
        codes = [KEYCODES[name] for name in words[1].split("+")]
        for code in codes:
            tap(code, True)
        for code in reversed(codes):
            tap(code, False)
        print("ok", flush=True)
    call(bus, session, interface, "Stop")


if __name__ == "__main__":
    main()
