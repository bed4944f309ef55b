#!/usr/bin/python3
"""A keyboard and a pointer for a headless compositor's seat, for the whole test:

  seat_keys.py mutter   through mutter's remote-desktop interface, on the session bus of
                        DBUS_SESSION_BUS_ADDRESS: the session's virtual devices give mutter's
                        seat a keyboard and a pointer
  seat_keys.py kwin     through KWin's fake input protocol (org_kde_kwin_fake_input), as a
                        Wayland client of WAYLAND_DISPLAY; KWin grants it with
                        KWIN_WAYLAND_NO_PERMISSION_CHECKS=1

Prints "ready" once the keyboard can be used, then reads commands, one a line, from stdin, and
answers each with "ok" once the compositor has taken it:
  key COMBO      presses the keys of COMBO (such as ctrl+q, Right, alt+F4) in order, then
                 releases them the other way round
  move X Y       puts the pointer at X Y of the compositor's space, in logical pixels
  press BUTTON, release BUTTON
                 presses or releases a pointer button (1 left, 2 middle, 3 right)
It ends at the end of stdin.
"""

import os
import socket
import struct
import sys

# Linux input event codes (linux/input-event-codes.h) of the keys the tests press.
KEYCODES = {
    "shift": 42, "ctrl": 29, "alt": 56, "q": 16, "F4": 62, "Escape": 1,
    "Left": 105, "Right": 106, "Up": 103, "Down": 108,
    "Home": 102, "End": 107, "Prior": 104, "Next": 109,
}
# The pointer buttons' codes: BTN_LEFT, BTN_MIDDLE, BTN_RIGHT.
BUTTONS = {"1": 0x110, "2": 0x112, "3": 0x111}
# Farther than any screen: a relative move by as much clamps the pointer to a corner.
FAR = 100000.0


class Mutter:
    NAME = "org.gnome.Mutter.RemoteDesktop"

    def __init__(self):
        import gi

        gi.require_version("Gio", "2.0")
        from gi.repository import Gio, GLib

        self.gio, self.glib = Gio, GLib
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        # Mutter takes its names on the bus after it opens its Wayland socket.
        loop = GLib.MainLoop()
        watch = Gio.bus_watch_name_on_connection(self.bus, self.NAME, Gio.BusNameWatcherFlags.NONE,
                                                 lambda *_: loop.quit(), None)
        loop.run()
        Gio.bus_unwatch_name(watch)
        (self.session,) = self.call("/org/gnome/Mutter/RemoteDesktop", self.NAME, "CreateSession").unpack()
        self.call(self.session, self.NAME + ".Session", "Start")
        # Mutter drops the first key of a new session: a Shift, which changes nothing.
        self.key(KEYCODES["shift"], True)
        self.key(KEYCODES["shift"], False)
        # The session's pointer is made by its first pointer event, and mutter 48 tells a client
        # that binds it after that event nothing of the pointer until it moves again: made now,
        # before the game starts, in the top-left corner, where a move farther than any screen
        # clamps it (virtual devices have no acceleration).
        self.relative(-FAR, -FAR)
        self.pointer = (0.0, 0.0)  # where the last move put the pointer

    def call(self, path, interface, method, args=None):
        return self.bus.call_sync(self.NAME, path, interface, method, args, None,
                                  self.gio.DBusCallFlags.NONE, -1, None)

    def key(self, code, pressed):
        self.call(self.session, self.NAME + ".Session", "NotifyKeyboardKeycode",
                  self.glib.Variant("(ub)", (code, pressed)))

    def move(self, x, y):
        # The absolute move wants a screen-cast stream, which wants PipeWire: the pointer goes
        # there from where this seat put it last (mutter scales relative moves by the monitor's
        # scale, whatever its layout).
        self.relative(x - self.pointer[0], y - self.pointer[1])
        self.pointer = (x, y)

    def relative(self, dx, dy):
        self.call(self.session, self.NAME + ".Session", "NotifyPointerMotionRelative",
                  self.glib.Variant("(dd)", (dx, dy)))

    def button(self, code, pressed):
        self.call(self.session, self.NAME + ".Session", "NotifyPointerButton",
                  self.glib.Variant("(ib)", (code, pressed)))

    def settle(self):
        pass  # each call returns once mutter has it


class Kwin:
    """A bare Wayland client: the display (1), its registry (2), one callback at a time for the
    round trips (3), and the fake input (4): the server takes new ids only in order."""

    INTERFACE = "org_kde_kwin_fake_input"
    KEYBOARD_SINCE = 4

    def __init__(self):
        path = os.path.join(os.environ["XDG_RUNTIME_DIR"], os.environ["WAYLAND_DISPLAY"])
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(path)
        self.buffer = b""
        self.globals = {}
        self.request(1, 1, struct.pack("<I", 2))  # wl_display.get_registry
        self.settle()
        found = [(name, version) for name, (iface, version) in self.globals.items() if iface == self.INTERFACE]
        if not found or found[0][1] < self.KEYBOARD_SINCE:
            raise SystemExit(f"the compositor offers no {self.INTERFACE} of version {self.KEYBOARD_SINCE}")
        name, _ = found[0]
        self.request(2, 0, struct.pack("<I", name) + self.string(self.INTERFACE)
                     + struct.pack("<II", self.KEYBOARD_SINCE, 4))  # wl_registry.bind
        self.request(4, 0, self.string("ziruded tests") + self.string("keys for the game"))  # authenticate
        self.settle()

    @staticmethod
    def string(text):
        data = text.encode() + b"\0"
        return struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)

    def request(self, target, opcode, args=b""):
        self.sock.sendall(struct.pack("<IHH", target, opcode, 8 + len(args)) + args)

    def key(self, code, pressed):
        self.request(4, 10, struct.pack("<II", code, 1 if pressed else 0))  # keyboard_key

    def move(self, x, y):
        self.request(4, 9, struct.pack("<ii", round(x * 256), round(y * 256)))  # pointer_motion_absolute

    def button(self, code, pressed):
        self.request(4, 2, struct.pack("<II", code, 1 if pressed else 0))  # button

    def settle(self):
        """A round trip: returns once the compositor has handled every request sent before."""
        self.request(1, 0, struct.pack("<I", 3))  # wl_display.sync
        while True:
            target, opcode, args = self.event()
            if target == 1 and opcode == 0:  # wl_display.error
                _, code = struct.unpack_from("<II", args)
                message = args[12:].split(b"\0")[0].decode()
                raise SystemExit(f"Wayland error {code}: {message}")
            if target == 2 and opcode == 0:  # wl_registry.global
                name, length = struct.unpack_from("<II", args)
                iface = args[8:8 + length - 1].decode()
                (version,) = struct.unpack_from("<I", args, 8 + length + (-length % 4))
                self.globals[name] = (iface, version)
            if target == 3 and opcode == 0:  # wl_callback.done
                return

    def event(self):
        while len(self.buffer) < 8 or len(self.buffer) < struct.unpack_from("<HH", self.buffer, 4)[1]:
            data = self.sock.recv(4096)
            if not data:
                raise SystemExit("the compositor closed the connection")
            self.buffer += data
        target, opcode, size = struct.unpack_from("<IHH", self.buffer)
        args, self.buffer = self.buffer[8:size], self.buffer[size:]
        return target, opcode, args


def main(argv):
    seat = {"mutter": Mutter, "kwin": Kwin}[argv[1]]()
    print("ready", flush=True)
    for line in sys.stdin:
        words = line.split()
        if len(words) == 2 and words[0] == "key":
            codes = [KEYCODES[name] for name in words[1].split("+")]
            for code in codes:
                seat.key(code, True)
            for code in reversed(codes):
                seat.key(code, False)
        elif len(words) == 3 and words[0] == "move":
            seat.move(float(words[1]), float(words[2]))
        elif len(words) == 2 and words[0] in ("press", "release"):
            seat.button(BUTTONS[words[1]], words[0] == "press")
        else:
            raise SystemExit(f"unknown command: {line.strip()}")
        seat.settle()
        print("ok", flush=True)


if __name__ == "__main__":
    main(sys.argv)
