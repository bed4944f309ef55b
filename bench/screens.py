#!/usr/bin/python3
"""The benchmark's rows per screen (bench/perf.sh), standard library only.

  screens.py cpu BEFORE AFTER
      "cpu_s=... server_cpu_s=... window_s=...": the CPU of the first process of two snapshots
      of figures.py (all its threads), and of the second, the display server, between them.
  screens.py table LOG --columns A B --wayland-columns C D --screens NAME... --title TEXT
      One row per screen of the medians of the speed 10 runs in LOG: program A against B (CPU of
      each and of the X server, ticks per second), against the targets: A's CPU at most 1.5 times
      B's, the X server's at most 1.2 times. The Wayland rows (wayland1, wayland2 under weston,
      mutter1 under mutter): program C against D (CPU of each and of the compositor, D's frames
      per second), with no target; and C's CPU against A's on the X11 row at the same scale
      (96dpi, scale2). A third Wayland column E (the game with Qt painting everything) adds E's
      CPU, its ratio to D's, and the compositor's CPU for it.
"""

import argparse
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import figures  # noqa: E402

GAME_CPU_TARGET = 1.5
SERVER_CPU_TARGET = 1.2
X11_ROW_AT_SCALE = {"wayland1": "96dpi", "wayland2": "scale2", "mutter1": "96dpi"}


def cpu_ns(process):
    return sum(ns for _, ns, _ in process["threads"].values())


def cpu(args):
    with open(args.before) as f:
        before = json.load(f)
    with open(args.after) as f:
        after = json.load(f)
    (p0, s0), (p1, s1) = before["processes"], after["processes"]
    print(f"cpu_s={(cpu_ns(p1) - cpu_ns(p0)) / 1e9:.3f} server_cpu_s={(cpu_ns(s1) - cpu_ns(s0)) / 1e9:.3f}"
          f" window_s={(after['t'] - before['t']) / 1e9:.3f}")


def layout(head, rows):
    """The lines of a table, its columns right-aligned."""
    widths = [max(len(str(r[i])) for r in [head] + rows) for i in range(len(head))]
    return ["  ".join(str(c).rjust(w) for c, w in zip(r, widths)) for r in [head] + rows]


def table(args):
    found = figures.runs(args.log)
    a, b = args.columns

    def figure(column, key):
        return figures.median([r[key] for r in found.get((column, "10"), []) if key in r])

    def column_of(screen, name):
        return name if screen == "96dpi" else f"{screen}:{name}"

    def ratio(x, y):
        return None if x is None or y is None or float(y) == 0 else float(x) / float(y)

    def shown(value, target=None):
        if value is None:
            return "-"
        text = f"{value:.2f}" if isinstance(value, float) else str(value)
        return text + ("" if target is None else (" ok" if value <= target else " OVER"))

    head = ["screen", f"CPU {a}", f"CPU {b}", "ratio", f"Xvfb {a}", f"Xvfb {b}", "ratio", f"ticks/s {a}",
            f"ticks/s {b}"]
    rows = []
    for screen in args.screens:
        if screen in X11_ROW_AT_SCALE:
            continue
        ca, cb = column_of(screen, a), column_of(screen, b)
        game, ref = figure(ca, "cpu_s"), figure(cb, "cpu_s")
        xa, xb = figure(ca, "xvfb_cpu_s"), figure(cb, "xvfb_cpu_s")
        rows.append([screen, shown(game), shown(ref), shown(ratio(game, ref), GAME_CPU_TARGET), shown(xa), shown(xb),
                     shown(ratio(xa, xb), SERVER_CPU_TARGET), shown(figure(ca, "rate")), shown(figure(cb, "rate"))])
    out = ["", args.title] + (layout(head, rows) if rows else [])
    wayland = [s for s in args.screens if s in X11_ROW_AT_SCALE]
    if wayland:
        c, d = args.wayland_columns[:2]
        e = args.wayland_columns[2] if len(args.wayland_columns) > 2 else None
        head = ["screen", f"CPU {c}", f"CPU {d}", "ratio", f"compositor {c}", f"compositor {d}", "ratio", f"frames/s {d}",
                f"X11 row {a}"] + ([f"CPU {e}", "ratio", f"compositor {e}"] if e else [])
        rows = []
        for screen in wayland:
            own, ref = figure(f"{screen}:{c}", "cpu_s"), figure(f"{screen}:{d}", "cpu_s")
            wa, wb = figure(f"{screen}:{c}", "server_cpu_s"), figure(f"{screen}:{d}", "server_cpu_s")
            x11 = figure(column_of(X11_ROW_AT_SCALE[screen], a), "cpu_s")
            row = [screen, shown(own), shown(ref), shown(ratio(own, ref)), shown(wa), shown(wb),
                   shown(ratio(wa, wb)), shown(figure(f"{screen}:{d}", "fps")), shown(x11)]
            if e:
                qt = figure(f"{screen}:{e}", "cpu_s")
                row += [shown(qt), shown(ratio(qt, ref)), shown(figure(f"{screen}:{e}", "server_cpu_s"))]
            rows.append(row)
        out += ["", "Natively on Wayland (headless weston at scale 1 and 2, headless mutter at scale 1):"
                " the main window alone, CPU in s"]
        out += layout(head, rows)
    print("\n".join(out))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    p = sub.add_parser("cpu")
    p.add_argument("before")
    p.add_argument("after")
    p = sub.add_parser("table")
    p.add_argument("log")
    p.add_argument("--columns", nargs=2, required=True)
    p.add_argument("--wayland-columns", nargs="+", default=["speed_window", "wlref"])
    p.add_argument("--screens", nargs="+", required=True)
    p.add_argument("--title", required=True)
    args = parser.parse_args()
    {"cpu": cpu, "table": table}[args.command](args)


if __name__ == "__main__":
    main()
