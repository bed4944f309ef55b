#!/usr/bin/python3
"""Reads a Wayland client's protocol log (WAYLAND_DEBUG=1) and answers about its windows.

  toplevels.py shown LOG TITLE...
      Succeeds when, for every TITLE, a toplevel of that title has been configured by the
      compositor and has since had a buffer committed: the window reached the screen.
  toplevels.py active LOG TITLE
      Succeeds when the toplevel TITLE is the one the compositor calls activated (the states of
      its last configure; of the game's windows at start, neither maximised, full-screen, resized
      nor tiled, any state is that one) and, where the client was given a keyboard, the
      keyboard's last enter went to its surface.
  toplevels.py settled LOG TITLE...
      Succeeds when every TITLE is shown, its surface has entered an output (the compositor
      has mapped it and done what it does then: activate it or not), and the activation is told
      in full: one toplevel at most activated, and where the client has a keyboard, one
      activated, the one the keyboard entered last (KWin sends the states after the enter).
  toplevels.py answered LOG
      Succeeds when every window's surface was taken with no frame callback of it outstanding,
      or the program said it on its screen log: what a window hidden in the middle of a frame
      would otherwise leave to chance in Qt 6.4. Prints each one taken too early.
  toplevels.py others LOG
      Prints every line that is not protocol: what the program itself printed (but for one line
      of Qt's own on its bookkeeping, QT_OWN).
"""

import re
import sys

# libwayland 1.21 writes "[ts]  -> wl_surface@17.commit()"; 1.23 names the event queue, when it
# has a name, and writes objects with "#": "[ts] {Default Queue}  -> wl_surface#17.commit()".
# Events the client dropped unread ("discarded ...") match neither.
PROTOCOL = re.compile(r"^\[ *\d+\.\d+\] ")
QUEUE = r"(?:\{[^}]*\} )?"
ID = r"[@#](\d+)"  # an object's id, in the log's two spellings
# Qt 6.8's text input (v3) keeps a destroyed surface as its focus, and says so when the compositor
# (mutter) then tells it that the keyboard left it, as a surface that no longer exists (nil): Qt's
# line, on its own bookkeeping, whenever a focused window goes; nothing the game does or can mend.
QT_OWN = re.compile(r"^qt\.qpa\.wayland\.textinput: .*zwp_text_input_v3_leave\(wl_surface\*\) "
                    r"Got leave event for surface 0x0 focused surface 0x[0-9a-f]+$")
REQUEST = re.compile(r"^\[ *\d+\.\d+\] " + QUEUE + r" -> (\w+)" + ID + r"\.(\w+)\((.*)\)$")
EVENT = re.compile(r"^\[ *\d+\.\d+\] " + QUEUE + r"(\w+)" + ID + r"\.(\w+)\((.*)\)$")


class Window:
    def __init__(self, surface):
        self.surface = surface
        self.title = None
        self.configured = False
        self.drawn = False
        self.activated = False


def windows(lines):
    """Toplevels by xdg_toplevel id, with what the log says of each, and the keyboard's focus."""
    surface_of_xdg = {}
    toplevels = {}
    keyboard_on = None
    entered = set()  # surfaces that have entered an output
    for line in lines:
        m = REQUEST.match(line)
        if m:
            iface, oid, name, args = m.groups()
            if name == "get_xdg_surface":
                new, surface = re.findall(ID, args)[:2]
                surface_of_xdg[new] = surface
            elif name == "get_toplevel":
                new = re.findall(ID, args)[0]
                toplevels[new] = Window(surface_of_xdg.get(oid))
            elif iface == "xdg_toplevel" and name == "set_title" and oid in toplevels:
                toplevels[oid].title = args.strip('"')
            elif iface == "xdg_toplevel" and name == "destroy":
                toplevels.pop(oid, None)
            elif iface == "wl_surface" and name == "attach" and re.search(r"wl_buffer" + ID, args):
                for w in toplevels.values():
                    if w.surface == oid and w.configured:
                        w.drawn = True
            continue
        m = EVENT.match(line)
        if m:
            iface, oid, name, args = m.groups()
            if iface == "xdg_toplevel" and name == "configure" and oid in toplevels:
                toplevels[oid].configured = True
                toplevels[oid].activated = not args.endswith("array[0]")
            elif iface == "wl_keyboard" and name == "enter":
                keyboard_on = re.findall(r"wl_surface" + ID, args)[0]
            elif iface == "wl_keyboard" and name == "leave":
                keyboard_on = ""  # a keyboard, on none of the client's surfaces
            elif iface == "wl_surface" and name == "enter":
                entered.add(oid)
    for w in toplevels.values():
        w.entered = w.surface in entered
    return list(toplevels.values()), keyboard_on


UNANSWERED = "hidden with its last frame unanswered"


def taken_too_early(lines):
    """The lines where a window's surface was destroyed while a frame callback of it was
    outstanding, unless the program said so since that frame was asked for."""
    windows_surfaces = set()
    outstanding = {}  # surface -> (callback, whether the program said it since)
    early = []
    for line in lines:
        if UNANSWERED in line:
            outstanding = {s: (cb, True) for s, (cb, _) in outstanding.items()}
            continue
        m = REQUEST.match(line)
        if m:
            iface, oid, name, args = m.groups()
            if name == "get_xdg_surface":
                windows_surfaces.add(re.findall(ID, args)[1])
            elif iface == "wl_surface" and name == "frame":
                outstanding[oid] = (re.findall(ID, args)[0], False)
            elif iface == "wl_surface" and name == "destroy":
                callback, said = outstanding.pop(oid, (None, False))
                if oid in windows_surfaces and callback and not said:
                    early.append(line)
                windows_surfaces.discard(oid)
            continue
        m = EVENT.match(line)
        if m and m.group(1) == "wl_callback" and m.group(3) == "done":
            outstanding = {s: v for s, v in outstanding.items() if v[0] != m.group(2)}
    return early


def main(argv):
    command, path = argv[1], argv[2]
    with open(path, encoding="utf-8", errors="replace") as f:
        lines = f.read().splitlines()
    if command == "others":
        for line in lines:
            if not PROTOCOL.match(line) and not QT_OWN.match(line):
                print(line)
        return 0
    if command == "answered":
        early = taken_too_early(lines)
        for line in early:
            print(f"a window's surface taken with its frame callback outstanding: {line}")
        return 1 if early else 0
    shown, keyboard_on = windows(lines)
    if command == "shown":
        drawn = {w.title for w in shown if w.drawn}
        return 0 if all(t in drawn for t in argv[3:]) else 1
    if command == "active":
        if not any(w.title == argv[3] and w.activated for w in shown):
            return 1
        if any(w.title != argv[3] and w.activated for w in shown):
            return 1
        return 0 if keyboard_on is None or any(w.title == argv[3] and w.surface == keyboard_on for w in shown) else 1
    if command == "settled":
        if not all(any(w.title == t and w.drawn and w.entered for w in shown) for t in argv[3:]):
            return 1
        activated = [w for w in shown if w.activated]
        if keyboard_on is None:
            return 0 if len(activated) <= 1 else 1
        return 0 if len(activated) == 1 and activated[0].surface == keyboard_on else 1
    raise SystemExit(f"unknown command {command}")


if __name__ == "__main__":
    sys.exit(main(sys.argv))
