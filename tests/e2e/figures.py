#!/usr/bin/python3
"""The benchmark's arithmetic (bench/perf.sh), standard library only. Times are CLOCK_MONOTONIC
nanoseconds, as monotime, damage_watch and xref print them.

  figures.py snapshot PID...
      One JSON line: the time, and for each process its peak resident memory (VmHWM, kB) and,
      per thread, its name, its CPU time (the scheduler's own count, ns) and its context
      switches (voluntary and involuntary). Exit status 1 when a process has ended.
  figures.py run TAG --kind game|xref --before FILE --after FILE --watch FILE --launch FILE
                 --out FILE --quit Q0 QX Q1 --exit STATUS
      One run's line, "TAG key=value ...", the program's snapshot first in FILE, the X server's
      second: the window between the snapshots, CPU of both in it, the program's wake-ups
      per second, the frames damage_watch saw in it (rate, standard deviation and longest of
      the intervals), launch to first paint, peak memory, and quit to exit: from the Ctrl+Q
      press damage_watch saw reach the game's window, or from xref's own quit time (its own
      figures added) to Q1; QX - Q0 is xdotool's own time.
  figures.py first-paint TAG WATCH LAUNCH
      "TAG paint_ms=...": launch to the first paint damage_watch saw.
  figures.py table LOG --columns A B --title TEXT
      The medians of the runs in LOG, column A against column B.
  figures.py rss PID
      The resident memory of a process now (VmRSS, kB).
  figures.py growth SAMPLES --from S
      From the lines "TIME_S RSS_KB" (bench/memory_soak.sh): the sample at S seconds (the
      first when there is none so late), the last, the growth between them and the peak.
"""

import argparse
import json
import os
import statistics
import sys
import time


def fail(message):
    print(f"figures: {message}", file=sys.stderr)
    sys.exit(1)


def process(pid):
    threads = {}
    task = f"/proc/{pid}/task"
    if not os.path.isdir(task):
        fail(f"process {pid} has ended")
    for tid in os.listdir(task):
        try:
            with open(f"{task}/{tid}/schedstat") as f:
                ns = int(f.read().split()[0])
            with open(f"{task}/{tid}/status") as f:
                fields = dict(line.split(":", 1) for line in f if ":" in line)
        except (FileNotFoundError, ProcessLookupError):
            continue  # the thread has just ended
        switches = int(fields["voluntary_ctxt_switches"]) + int(fields["nonvoluntary_ctxt_switches"])
        threads[tid] = [fields["Name"].strip().replace(" ", "_"), ns, switches]
    return {"threads": threads, "hwm_kb": status_kb(pid, "VmHWM")}


def snapshot(args):
    at = time.monotonic_ns()
    print(json.dumps({"t": at, "processes": [process(pid) for pid in args.pids]}))


def since(before, after, field):
    """Growth of a per-thread count: a thread that ended in between is left out, one that began
    counts from its start."""
    old = before["threads"]
    return sum(v[field] - (old[tid][field] if tid in old else 0) for tid, v in after["threads"].items())


def lines_of(path, word):
    with open(path) as f:
        return [line.split() for line in f if line.startswith(word + " ")]


def first_paint_ns(watch):
    paints = lines_of(watch, "paint")
    if not paints:
        fail(f"no first paint in {watch}")
    return int(paints[0][1])


def read_ns(path):
    with open(path) as f:
        return int(f.read().split()[0])


def frames(watch, t0, t1):
    times = [int(f[1]) for f in lines_of(watch, "frame") if t0 <= int(f[1]) <= t1]
    gaps = [(b - a) / 1e6 for a, b in zip(times, times[1:])]
    rate = len(gaps) / ((times[-1] - times[0]) / 1e9) if gaps else 0
    sd = statistics.pstdev(gaps) if gaps else 0
    return len(times), rate, sd, max(gaps, default=0)


def ctrl_q_ns(watch):
    """When the Ctrl+Q press reached the game's window (state bit 4: Control)."""
    for _, at, state, key in lines_of(watch, "key"):
        if key == "q" and int(state) & 4:
            return int(at)
    fail(f"the watcher saw no Ctrl+Q (see {watch})")


def xref_own(out):
    """xref's own line: first=NS quit=NS ticks=N rate=... mean_ms=... sd_ms=... max_ms=..."""
    with open(out) as f:
        line = next((line for line in f if line.startswith("first=")), None)
    if line is None:
        fail(f"xref printed no figures (see {out})")
    return {k: float(v) for k, v in (field.split("=") for field in line.split())}


def run(args):
    with open(args.before) as f:
        before = json.load(f)
    with open(args.after) as f:
        after = json.load(f)
    t0, t1 = before["t"], after["t"]
    window_s = (t1 - t0) / 1e9
    program0, server0 = before["processes"]
    program1, server1 = after["processes"]
    launch = read_ns(args.launch)
    n, rate, sd, longest = frames(args.watch, t0, t1)
    q0, qx, q1 = args.quit
    own = xref_own(args.out) if args.kind == "xref" else None
    quit_from = own["quit"] if own else ctrl_q_ns(args.watch)
    fields = {
        "window_s": f"{window_s:.3f}",
        "cpu_s": f"{since(program0, program1, 1) / 1e9:.3f}",
        "xvfb_cpu_s": f"{since(server0, server1, 1) / 1e9:.3f}",
        "wakeups_per_s": f"{since(program0, program1, 2) / window_s:.1f}",
        "frames": n,
        "rate": f"{rate:.2f}",
        "sd_ms": f"{sd:.3f}",
        "max_ms": f"{longest:.3f}",
        "paint_ms": f"{(first_paint_ns(args.watch) - launch) / 1e6:.1f}",
        "hwm_kb": program1["hwm_kb"],
        "quit_ms": f"{(q1 - quit_from) / 1e6:.1f}",
        "xdotool_ms": f"{(qx - q0) / 1e6:.1f}",
        "exit": args.exit,
        "threads": ",".join(f"{name}:{switches}" for name, _, switches in program1["threads"].values()),
    }
    if own:
        fields.update(
            own_rate=f"{own['rate']:.2f}",
            own_sd_ms=f"{own['sd_ms']:.3f}",
            own_max_ms=f"{own['max_ms']:.3f}",
            own_paint_ms=f"{(own['first'] - launch) / 1e6:.1f}",
        )
    print(args.tag, " ".join(f"{k}={v}" for k, v in fields.items()))


def first_paint(args):
    print(f"{args.tag} paint_ms={(first_paint_ns(args.watch) - read_ns(args.launch)) / 1e6:.1f}")


def runs(log):
    """{(column, speed): [{key: value}...]} from the lines "COLUMN-sSPEED-rROUND k=v..." and
    "bare-rROUND k=v..." (column "bare", speed "0")."""
    found = {}
    with open(log) as f:
        for line in f:
            tag, *pairs = line.split() or [""]
            if not pairs or not all("=" in p for p in pairs):
                continue
            column, _, rest = tag.rpartition("-s")
            speed = rest.partition("-r")[0]
            if tag.startswith("bare-r"):
                column, speed = "bare", "0"
            elif not column:
                continue
            found.setdefault((column, speed), []).append(dict(p.split("=", 1) for p in pairs))
    return found


def median(values):
    """Of figures as the runs print them: the middle one as printed, or the mean of the two
    middle ones; None when there is none."""
    ordered = sorted(values, key=float)
    n = len(ordered)
    if not n:
        return None
    return ordered[n // 2] if n % 2 else f"{(float(ordered[n // 2 - 1]) + float(ordered[n // 2])) / 2:.6g}"


def table(args):
    found = runs(args.log)
    a, b = args.columns

    def figure(column, speed, key):
        values = [r[key] for r in found.get((column, speed), []) if key in r]
        if key == "hwm_kb":  # shown in MiB
            values = [f"{int(v) / 1024:.1f}" for v in values]
        return median(values)

    def every_paint(column):  # every launch of the column, whatever the speed
        return median([r["paint_ms"] for (c, _), rs in found.items() if c == column for r in rs if "paint_ms" in r])

    def ratio(x, y):
        return "-" if x is None or y is None or float(y) == 0 else f"{float(x) / float(y):.2f}"

    out = ["", args.title, f"{'':<38} {a:>12} {b:>12} {'ratio':>8}"]

    def row(label, speed, key, with_ratio=True):
        x, y = figure(a, speed, key), figure(b, speed, key)
        out.append(f"{label:<38} {x or '-':>12} {y or '-':>12} {ratio(x, y) if with_ratio else '-':>8}")

    def line(label, x="", y=""):
        out.append(f"{label:<38} {x:>12} {y:>12} {'':>8}")

    own = figure(b, "10", "own_rate") is not None
    row("speed 10: CPU program (s)", "10", "cpu_s")
    row("speed 10: CPU Xvfb (s)", "10", "xvfb_cpu_s")
    row("speed 10: ticks/s (XDamage)", "10", "rate")
    row("speed 10: tick interval sd (ms)", "10", "sd_ms")
    row("speed 10: longest gap (ms)", "10", "max_ms")
    if own:
        row("speed 10: xref's own ticks/s", "10", "own_rate", False)
        row("speed 10: xref's own interval sd (ms)", "10", "own_sd_ms", False)
        row("speed 10: xref's own longest (ms)", "10", "own_max_ms", False)
    row("speed 10: peak RSS VmHWM (MiB)", "10", "hwm_kb")
    row("speed 10: launch to first paint (ms)", "10", "paint_ms")
    if own:
        row("speed 10: xref's own first expose (ms)", "10", "own_paint_ms", False)
    row("speed 10: quit to exit (ms) *", "10", "quit_ms", False)
    row("speed 0: CPU program (s)", "0", "cpu_s")
    row("speed 0: CPU Xvfb (s)", "0", "xvfb_cpu_s")
    row("speed 0: frames/s (XDamage)", "0", "rate")
    row("speed 0: peak RSS VmHWM (MiB)", "0", "hwm_kb")
    row("speed 0: launch to first paint (ms)", "0", "paint_ms")
    row("speed 0: wake-ups/s at rest", "0", "wakeups_per_s")
    row("speed 10: wake-ups/s shown", "10", "wakeups_per_s")
    row("main window minimised: wake-ups/s", "min", "wakeups_per_s")
    row("main window minimised: CPU program (s)", "min", "cpu_s")
    row("main window minimised: CPU Xvfb (s)", "min", "xvfb_cpu_s")
    bare = figure("bare", "0", "paint_ms")
    line("bare Qt label: launch to first paint", bare or "-")
    every = every_paint(a), every_paint(b)
    line("launch to first paint, every run (ms)", every[0] or "-", every[1] or "-")
    line("launch to first paint / bare Qt label", ratio(every[0], bare), ratio(every[1], bare))
    out.append(f"* {a}: from the Ctrl+Q key press reaching its window (a copy seen by damage_watch)")
    out.append("  to the process's end; xref has no Ctrl+Q: from its own printed quit time to its end.")
    print("\n".join(out))


def status_kb(pid, field):
    with open(f"/proc/{pid}/status") as f:
        return next((int(line.split()[1]) for line in f if line.startswith(field + ":")), 0)


def rss(args):
    try:
        print(status_kb(args.pid, "VmRSS"))
    except (FileNotFoundError, ProcessLookupError):
        fail(f"process {args.pid} has ended")


def growth(args):
    with open(args.samples) as f:
        samples = [(int(t), int(kb)) for t, kb in (line.split() for line in f if line.strip()[:1].isdigit())]
    if not samples:
        fail(f"no samples in {args.samples}")
    start = next(((t, kb) for t, kb in samples if t >= args.start), samples[0])
    (t1, last), (t0, first) = samples[-1], start
    print(f"after {t0} s: {first} kB; at {t1} s: {last} kB; growth {last - first} kB"
          f" ({(last - first) * 100 / first:.2f} %); peak {max(kb for _, kb in samples)} kB")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    p = sub.add_parser("snapshot")
    p.add_argument("pids", nargs="+", type=int)
    p.set_defaults(run=snapshot)
    p = sub.add_parser("run")
    p.add_argument("tag")
    p.add_argument("--kind", choices=("game", "xref"), required=True)
    for name in ("before", "after", "watch", "launch", "out"):
        p.add_argument(f"--{name}", required=True)
    p.add_argument("--quit", nargs=3, type=int, required=True, metavar=("Q0", "QX", "Q1"))
    p.add_argument("--exit", type=int, required=True)
    p.set_defaults(run=run)
    p = sub.add_parser("first-paint")
    p.add_argument("tag")
    p.add_argument("watch")
    p.add_argument("launch")
    p.set_defaults(run=first_paint)
    p = sub.add_parser("table")
    p.add_argument("log")
    p.add_argument("--columns", nargs=2, required=True)
    p.add_argument("--title", required=True)
    p.set_defaults(run=table)
    p = sub.add_parser("rss")
    p.add_argument("pid", type=int)
    p.set_defaults(run=rss)
    p = sub.add_parser("growth")
    p.add_argument("samples")
    p.add_argument("--from", dest="start", type=int, required=True)
    p.set_defaults(run=growth)
    args = parser.parse_args()
    args.run(args)


if __name__ == "__main__":
    main()
