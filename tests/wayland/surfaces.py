#!/usr/bin/python3
"""Reads a Wayland client's protocol log (WAYLAND_DEBUG=1) for where its windows' surfaces are
against the pointer and what it repainted. Surface coordinates are the logical pixels of a
toplevel's own surface (a sub-surface's are taken into its parent's).

  surfaces.py pointer LOG
      Prints "TITLE X Y": the toplevel whose surface the pointer was on at its last enter or
      motion, and where; "none" when it has left the client's surfaces or never came.
  surfaces.py geometry LOG TITLE
      Prints "X Y W H", the last window geometry of the live toplevel TITLE (its whole surface
      when the client never set one); fails when there is no such toplevel.
  surfaces.py alive LOG TITLE
      Succeeds when a toplevel TITLE exists and has a buffer attached: shown.
  surfaces.py damaged LOG FROM TITLE X Y W H
      Succeeds when, after line FROM of the log, the client damaged some of the rectangle
      X Y W H of the toplevel TITLE's surface.
"""

import re
import sys

# libwayland 1.21's lines and 1.23's, which may name the event queue and write ids with "#".
QUEUE = r"(?:\{[^}]*\} )?"
ID = r"[@#](\d+)"
REQUEST = re.compile(r"^\[ *\d+\.\d+\] " + QUEUE + r" -> (\w+)" + ID + r"\.(\w+)\((.*)\)$")
EVENT = re.compile(r"^\[ *\d+\.\d+\] " + QUEUE + r"(\w+)" + ID + r"\.(\w+)\((.*)\)$")
NUMBER = re.compile(r"-?\d+(?:\.\d+)?")


class Surface:
    def __init__(self):
        self.scale = 1  # its buffer scale
        self.destination = None  # (w, h) its viewport gives the buffer, when it has one
        self.buffer = None  # (w, h) of the buffer last attached
        self.toplevel = None  # its xdg_toplevel id, when it is a toplevel's
        self.parent = None  # (parent surface id, x, y) when it is a sub-surface
        self.drawn = False
        self.damage = []  # (line number, x, y, w, h) in the surface's own pixels

    def per_pixel(self):
        """Buffer pixels a surface pixel, across and down: the viewport's (Qt 6.8 scales by a
        viewport and a buffer of the device's pixels), else the buffer scale."""
        if self.destination and self.buffer:
            return self.buffer[0] / self.destination[0], self.buffer[1] / self.destination[1]
        return self.scale, self.scale


class Log:
    def __init__(self, lines):
        self.surfaces = {}
        self.xdg = {}  # xdg_surface id: wl_surface id
        self.toplevels = {}  # xdg_toplevel id: [title, xdg_surface id]
        self.geometry = {}  # xdg_surface id: (x, y, w, h)
        self.subsurfaces = {}  # wl_subsurface id: child wl_surface id
        self.viewports = {}  # wp_viewport id: wl_surface id
        self.buffers = {}  # wl_buffer id: (w, h)
        self.pointer = None  # (wl_surface id, x, y)
        for number, line in enumerate(lines, 1):
            m = REQUEST.match(line)
            if m:
                self.request(number, *m.groups())
                continue
            m = EVENT.match(line)
            if m and m.group(1) == "wl_pointer":
                _, _, name, args = m.groups()
                if name == "enter":
                    found = re.search(r"wl_surface" + ID + r"(.*)", args)
                    surface = found.group(1)
                    x, y = map(float, NUMBER.findall(found.group(2))[:2])
                    self.pointer = (surface, x, y)
                elif name == "motion" and self.pointer:
                    _, x, y = map(float, NUMBER.findall(args))
                    self.pointer = (self.pointer[0], x, y)
                elif name == "leave":
                    self.pointer = None

    def request(self, number, iface, oid, name, args):
        ids = re.findall(ID, args)
        if iface == "wl_compositor" and name == "create_surface":
            self.surfaces[ids[0]] = Surface()
        elif iface == "xdg_wm_base" and name == "get_xdg_surface":
            self.xdg[ids[0]] = ids[1]
        elif iface == "xdg_surface" and name == "get_toplevel":
            self.toplevels[ids[0]] = ["", oid]
            self.surface(self.xdg.get(oid)).toplevel = ids[0]
        elif iface == "xdg_toplevel" and name == "set_title" and oid in self.toplevels:
            self.toplevels[oid][0] = args.strip('"')
        elif iface == "xdg_toplevel" and name == "destroy":
            self.toplevels.pop(oid, None)
        elif iface == "xdg_surface" and name == "set_window_geometry":
            self.geometry[oid] = tuple(int(v) for v in NUMBER.findall(args))
        elif iface == "wl_subcompositor" and name == "get_subsurface":
            self.subsurfaces[ids[0]] = ids[1]
            self.surface(ids[1]).parent = (ids[2], 0, 0)
        elif iface == "wl_subsurface" and name == "set_position" and oid in self.subsurfaces:
            child = self.surface(self.subsurfaces[oid])
            if child.parent:
                x, y = (int(v) for v in NUMBER.findall(args))
                child.parent = (child.parent[0], x, y)
        elif iface == "wl_surface" and name == "set_buffer_scale":
            self.surface(oid).scale = int(args)
        elif iface == "wl_shm_pool" and name == "create_buffer":
            self.buffers[ids[0]] = tuple(int(v) for v in NUMBER.findall(args.split(",", 1)[1])[1:3])
        elif iface == "wp_viewporter" and name == "get_viewport":
            self.viewports[ids[0]] = ids[1]
        elif iface == "wp_viewport" and name == "set_destination" and oid in self.viewports:
            w, h = (int(v) for v in NUMBER.findall(args))
            self.surface(self.viewports[oid]).destination = (w, h) if w > 0 else None
        elif iface == "wl_surface" and name == "damage_buffer":
            surface = self.surface(oid)
            x, y, w, h = (int(v) for v in NUMBER.findall(args))
            across, down = surface.per_pixel()
            surface.damage.append((number, x / across, y / down, w / across, h / down))
        elif iface == "wl_surface" and name == "attach":
            buffer = re.search(r"wl_buffer" + ID, args)
            surface = self.surface(oid)
            surface.drawn = buffer is not None
            if buffer:
                surface.buffer = self.buffers.get(buffer.group(1))

    def surface(self, sid):
        return self.surfaces.setdefault(sid, Surface())

    def toplevel_of(self, title):
        """The live toplevel TITLE, last made: (xdg_toplevel id, xdg_surface id, wl_surface id)."""
        for tid, (name, xid) in reversed(list(self.toplevels.items())):
            if name == title:
                return tid, xid, self.xdg.get(xid)
        return None

    def title_of(self, surface):
        """The toplevel whose surface SURFACE is, or holds as a sub-surface, and SURFACE's offset."""
        dx = dy = 0
        while surface in self.surfaces and self.surfaces[surface].parent:
            parent, x, y = self.surfaces[surface].parent
            surface, dx, dy = parent, dx + x, dy + y
        tid = self.surfaces.get(surface, Surface()).toplevel
        return (self.toplevels[tid][0], dx, dy) if tid in self.toplevels else (None, dx, dy)


def main(argv):
    command, path = argv[1], argv[2]
    with open(path, errors="replace") as f:
        log = Log(f.read().splitlines())
    if command == "pointer":
        title = None
        if log.pointer:
            title, dx, dy = log.title_of(log.pointer[0])
        print(f"{title} {log.pointer[1] + dx:g} {log.pointer[2] + dy:g}" if title else "none")
        return 0
    since = 0
    if command == "damaged":
        since = int(argv[3])
        del argv[3]
    found = log.toplevel_of(argv[3])
    if not found:
        return 1
    _, xid, sid = found
    surface = log.surface(sid)
    if command == "alive":
        return 0 if surface.drawn else 1
    if command == "geometry":
        print(*log.geometry.get(xid, (0, 0, 0, 0)))
        return 0
    if command == "damaged":
        x, y, w, h = (int(v) for v in argv[4:8])
        for number, dx, dy, dw, dh in surface.damage:
            if number > since and dx < x + w and x < dx + dw and dy < y + h and y < dy + dh:
                return 0
        return 1
    raise SystemExit(f"unknown command {command}")


if __name__ == "__main__":
    sys.exit(main(sys.argv))
