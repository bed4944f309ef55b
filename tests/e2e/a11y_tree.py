#!/usr/bin/python3
"""Reads the running game's accessibility tree over AT-SPI and checks what a screen reader gets.

  a11y_tree.py [--dump FILE] [--check-static] [--expect-speed TEXT] [--expect-value N]
               [--expect-points TEXT] [--expect-focus-on-speed-bar] [--expect-help-at-window ID]
      Waits (--timeout seconds) until every expectation holds; prints what differs and exits 1
      when one still differs at the deadline. --dump writes the tree ('-' for stdout).
      --expect-help-at-window: the help window, its button and its memo are where the X server
      shows window ID (xwininfo), viewable.
  a11y_tree.py --click-picture [--key KEY]
      Presses KEY (xdotool key names) when given, then at once clicks the centre of the
      picture's on-screen extents; prints the point clicked and the extents.
  a11y_tree.py --listen FILE
      Writes one line per accessible-name, text or value event to FILE, until terminated:
      type, source role, name, description, value, event data, tab-separated. Writes the
      line "ready" first, once the listeners are registered.

Uses Debian's /usr/bin/python3 with python3-pyatspi; the AT-SPI bus must be up.
"""

import argparse
import signal
import subprocess
import sys
import time

import pyatspi
from gi.repository import Atspi, GLib

APP_NAME = "ziruded"
HELP_WINDOW = "Aide"
SPEED_BAR = "Vitesse de la boule"
SPEED_RANGE = (0.0, 10.0)
SPEED_READOUT = "vitesse"  # accessible descriptions of the two readouts
POINTS_READOUT = "points gagnés"
FIXED_LABELS = ("Vitesse de la boule", "Cliquez sur les flèches", "Points gagnés", "0  1  2  3  4  5  6  7  8  9  10")
MEMO_FIRST_LINES = {  # accessible name -> first line of its text (trailing blanks aside)
    "Remarque": "Si vous arrêtez l'ange à",
    "Règle du jeu": "Il faut d'abord cliquer",
}
HELP_MEMO = ("Aide", "Il faut d'abord cliquer sur les flèches (de 0 à 10) pour indiquer")
HELP_BUTTON = "Quitter"
# Where the help window's controls are on it (x, y, width, height), by role and name.
HELP_CONTROLS = ((pyatspi.ROLE_PUSH_BUTTON, HELP_BUTTON, (232, 240, 113, 33)), (pyatspi.ROLE_TEXT, HELP_MEMO[0], (24, 8, 569, 185)))
MENU_ITEMS = ["Quitter", "Aide"]
PICTURE = ("l'ange", pyatspi.ROLE_IMAGE)  # name, AT-SPI role: Qt sends QAccessible::Graphic as ROLE_IMAGE
PICTURE_SIZE = (73, 93)
PADDLE = "la raquette"
EVENTS = (
    "object:property-change:accessible-name",
    "object:property-change:accessible-value",
    "object:text-changed",
    "object:value-changed",
    "object:visible-data-changed",
)


def role_name(node):
    """The role as pyatspi names it, the same on every release: the registry's own name for a
    role changes (at-spi2-core 2.56 calls a push button "button"), its number does not."""
    role = node.getRole()
    return pyatspi.ROLE_NAMES.get(role, f"role {int(role)}")


def find_app():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == APP_NAME:
            app.set_cache_mask(Atspi.Cache.NONE)  # every read goes to the program, none to a stale cache
            return app
    return None


def walk(node, depth=0):
    yield node, depth
    for child in node:
        if child is not None:
            yield from walk(child, depth + 1)


def text_of(node):
    try:
        return node.queryText().getText(0, -1)
    except NotImplementedError:
        return None


def value_of(node):
    try:
        v = node.queryValue()
        return v.currentValue, v.minimumValue, v.maximumValue
    except NotImplementedError:
        return None


def describe(node, depth):
    states = sorted(pyatspi.stateToString(s) for s in node.getState().getStates())
    parts = [f"{'  ' * depth}[{role_name(node)}] name={node.name!r}"]
    if node.description:
        parts.append(f"description={node.description!r}")
    value = value_of(node)
    if value is not None:
        parts.append("value={:g} range={:g}..{:g}".format(*value))
    text = text_of(node)
    if text is not None:
        first = text.split("\n", 1)[0]
        parts.append(f"text={first!r}" + (f" (+{text.count(chr(10))} lines)" if "\n" in text else ""))
    try:
        x, y, w, h = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        parts.append(f"extents={x},{y} {w}x{h}")
    except NotImplementedError:
        pass
    parts.append("states=" + ",".join(s.replace(" ", "-") for s in states))
    return " ".join(parts)


def dump(app):
    return "\n".join(describe(node, depth) for node, depth in walk(app)) + "\n"


def nodes(root, role=None, name=None, description=None):
    found = []
    for node, _ in walk(root):
        if role is not None and node.getRole() != role:
            continue
        if name is not None and node.name != name:
            continue
        if description is not None and node.description != description:
            continue
        found.append(node)
    return found


def one(root, problems, what, **match):
    found = nodes(root, **match)
    if len(found) != 1:
        problems.append(f"{what}: {len(found)} accessible objects match {match}, expected 1")
        return None
    return found[0]


def top_level(app, name, problems):
    found = [child for child in app if child is not None and child.name == name]
    if len(found) != 1:
        problems.append(f"{len(found)} top-level objects named {name!r} in the application, expected 1")
        return None
    return found[0]


def first_line(node):
    text = text_of(node)
    return None if text is None else text.split("\n", 1)[0].rstrip()


def check_static(app, problems):
    main = top_level(app, APP_NAME, problems)
    if main is not None:
        if main.getRole() != pyatspi.ROLE_FRAME:
            problems.append(f"main window: role {role_name(main)!r}, expected 'frame'")
        for caption in FIXED_LABELS:
            one(main, problems, f"label {caption!r}", role=pyatspi.ROLE_LABEL, name=caption)
        for name, line in MEMO_FIRST_LINES.items():
            memo = one(main, problems, f"memo {name!r}", role=pyatspi.ROLE_TEXT, name=name)
            if memo is not None and first_line(memo) != line:
                problems.append(f"memo {name!r}: first line {first_line(memo)!r}, expected {line!r}")
        picture = one(main, problems, "picture", name=PICTURE[0])
        if picture is not None and picture.getRole() != PICTURE[1]:
            problems.append(f"picture: role {role_name(picture)!r}, expected {pyatspi.ROLE_NAMES[PICTURE[1]]!r}")
        one(main, problems, "paddle", name=PADDLE)
        bar = one(main, problems, "menu bar", role=pyatspi.ROLE_MENU_BAR)
        if bar is not None:
            items = [c.name for c in bar if c is not None and c.getRole() == pyatspi.ROLE_MENU_ITEM]
            if items != MENU_ITEMS:
                problems.append(f"menu items {items}, expected {MENU_ITEMS}")
    help_window = top_level(app, HELP_WINDOW, problems)
    if help_window is not None:
        one(help_window, problems, "help window button", role=pyatspi.ROLE_PUSH_BUTTON, name=HELP_BUTTON)
        memo = one(help_window, problems, "help memo", role=pyatspi.ROLE_TEXT, name=HELP_MEMO[0])
        if memo is not None and first_line(memo) != HELP_MEMO[1]:
            problems.append(f"help memo: first line {first_line(memo)!r}, expected {HELP_MEMO[1]!r}")


def x_server_place(window):
    """(x, y, width, height) of window ID on the root and its map state, as xwininfo tells."""
    out = subprocess.run(["xwininfo", "-id", str(window)], capture_output=True, text=True, check=True).stdout
    fields = dict(line.strip().split(": ", 1) for line in out.splitlines() if ": " in line)
    place = tuple(int(fields[key]) for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))
    return place, fields["Map State"]


def check_help_place(app, window, problems):
    (x, y, w, h), state = x_server_place(window)
    if state != "IsViewable":
        problems.append(f"help window {window}: {state} on the X server")
        return
    help_window = top_level(app, HELP_WINDOW, problems)
    if help_window is None:
        return
    expected = [("help window", help_window, (x, y, w, h))]
    for role, name, (dx, dy, cw, ch) in HELP_CONTROLS:
        what = f"help window {pyatspi.ROLE_NAMES[role]}"
        control = one(help_window, problems, what, role=role, name=name)
        if control is not None:
            expected.append((f"{what} {name!r}", control, (x + dx, y + dy, cw, ch)))
    for what, node, place in expected:
        extents = tuple(node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS))
        if extents != place:
            problems.append(f"{what}: accessible extents {extents}, on the X server {place}")


def speed_bar(app, problems):
    return one(app, problems, "speed bar", role=pyatspi.ROLE_SCROLL_BAR, name=SPEED_BAR)


def check_dynamic(app, args, problems):
    if args.expect_help_at_window is not None:
        check_help_place(app, args.expect_help_at_window, problems)
    if args.expect_speed is not None:
        label = one(app, problems, "speed readout", role=pyatspi.ROLE_LABEL, description=SPEED_READOUT)
        if label is not None and label.name != args.expect_speed:
            problems.append(f"speed readout {label.name!r}, expected {args.expect_speed!r}")
    if args.expect_points is not None:
        label = one(app, problems, "points readout", role=pyatspi.ROLE_LABEL, description=POINTS_READOUT)
        if label is not None and label.name != args.expect_points:
            problems.append(f"points readout {label.name!r}, expected {args.expect_points!r}")
    if args.expect_value is not None or args.expect_focus_on_speed_bar:
        bar = speed_bar(app, problems)
        if bar is None:
            return
        if args.expect_value is not None:
            current, low, high = value_of(bar)
            if (low, high) != SPEED_RANGE:
                problems.append(f"speed bar range {low:g}..{high:g}, expected {SPEED_RANGE[0]:g}..{SPEED_RANGE[1]:g}")
            if current != args.expect_value:
                problems.append(f"speed bar value {current:g}, expected {args.expect_value:g}")
        if args.expect_focus_on_speed_bar and not bar.getState().contains(pyatspi.STATE_FOCUSED):
            problems.append("speed bar has no focused state")


def check(args):
    deadline = time.monotonic() + args.timeout
    while True:
        problems = []
        app = find_app()
        if app is None:
            problems.append(f"no application {APP_NAME!r} on the AT-SPI desktop")
        else:
            try:
                if args.check_static:
                    check_static(app, problems)
                check_dynamic(app, args, problems)
            except GLib.Error as error:  # the tree changed under us, or the program went away
                problems.append(f"AT-SPI error: {error.message}")
        if not problems or time.monotonic() > deadline:
            break
        time.sleep(0.1)
    if args.dump and app is not None:
        text = dump(app)
        if args.dump == "-":
            sys.stdout.write(text)
        else:
            with open(args.dump, "w", encoding="utf-8") as out:
                out.write(text)
    for problem in problems:
        print(f"a11y: {problem}", file=sys.stderr)
    return 1 if problems else 0


def click_picture(args):
    app = find_app()
    problems = []
    picture = one(app, problems, "picture", name=PICTURE[0]) if app is not None else None
    if picture is None:
        print(f"a11y: no picture to click {problems}", file=sys.stderr)
        return 1
    component = picture.queryComponent()
    if args.key:
        subprocess.run(["xdotool", "key", args.key], check=True)
    x, y, w, h = component.getExtents(pyatspi.DESKTOP_COORDS)
    if (w, h) != PICTURE_SIZE:
        print(f"a11y: picture extents {w}x{h}, expected {PICTURE_SIZE[0]}x{PICTURE_SIZE[1]}", file=sys.stderr)
        return 1
    cx, cy = x + w // 2, y + h // 2
    subprocess.run(["xdotool", "mousemove", str(cx), str(cy), "click", "1"], check=True)
    print(f"clicked {cx},{cy} on extents {x},{y} {w}x{h}")
    return 0


def summary(data):
    if isinstance(data, Atspi.Accessible):
        return f"object {role_name(data)} {data.name!r}"
    return repr(data)


def listen(args):
    out = open(args.listen, "w", encoding="utf-8", buffering=1)

    def on_event(event):
        # type, then the source as read now (role, name, description, value), then the
        # event's own data as the program sent it
        source = event.source
        try:
            source.get_application().set_cache_mask(Atspi.Cache.NONE)
            value = value_of(source)
            fields = [role_name(source), source.name, source.description, "" if value is None else f"{value[0]:g}"]
        except GLib.Error as error:
            fields = ["?", error.message, "", ""]
        out.write("\t".join([event.type, *fields, summary(event.any_data)]) + "\n")

    for kind in EVENTS:
        pyatspi.Registry.registerEventListener(on_event, kind)
    # A Python signal handler would wait for the main loop to give control back: let GLib stop it.
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, lambda: pyatspi.Registry.stop() or False)
    GLib.idle_add(lambda: out.write("ready\n") and False)
    pyatspi.Registry.start()
    out.close()
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--timeout", type=float, default=10.0, help="seconds to wait for the expectations")
    parser.add_argument("--dump", metavar="FILE")
    parser.add_argument("--check-static", action="store_true", help="names, roles, fixed texts, menus, help window")
    parser.add_argument("--expect-speed", metavar="TEXT", help="text of the speed readout")
    parser.add_argument("--expect-value", type=float, metavar="N", help="current value of the speed bar")
    parser.add_argument("--expect-points", metavar="TEXT", help="text of the points readout")
    parser.add_argument("--expect-focus-on-speed-bar", action="store_true")
    parser.add_argument("--expect-help-at-window", type=int, metavar="ID", help="the help window's X window")
    parser.add_argument("--click-picture", action="store_true")
    parser.add_argument("--key", help="with --click-picture: key pressed just before the click")
    parser.add_argument("--listen", metavar="FILE")
    args = parser.parse_args()
    if args.listen:
        return listen(args)
    if args.click_picture:
        return click_picture(args)
    return check(args)


if __name__ == "__main__":
    sys.exit(main())
