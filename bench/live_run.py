#!/usr/bin/env python3
"""A live run of the real program: offscreen, a CO2 meter on tools/meter-sim sending a line
every --line-ms, the program's timer second shortened to --tick-ms (VETRA_TICK_MS), so it
takes a sample at every tick (the interval set to one second through the logger set-up
dialog, as a user would) until the chart holds --samples samples (3 points each).
Meanwhile the event loop's round trip is measured through the test hook: a "ping" is
answered on the UI thread between events, so its round trip is the time the loop keeps an
event waiting. Round trips are reported by how many samples the chart held when they were
sent (median, 99th percentile, max), with the samples taken per second.

Usage: bench/live_run.py --vetra build/bench/vetra --sim build/bench/meter-sim
         [--tick-ms 1] [--line-ms 1] [--samples 64000] [--every 1] [--label TEXT]
"""

import argparse
import os
import shutil
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
import vetra_e2e as e2e  # noqa: E402

BANDS = [(0, 1000), (1000, 16000), (16000, 48000), (48000, 64001)]


def percentile(sorted_values, q):
    if not sorted_values:
        return float("nan")
    k = min(len(sorted_values) - 1, max(0, int(round(q * (len(sorted_values) - 1)))))
    return sorted_values[k]


def set_sample_interval(vetra, seconds):
    """As a user does: Logger set-up, the logging page's interval, OK."""
    vetra.press(e2e.MAIN, 37)
    pages = [line.split(" ", 3) for line in vetra.fields("panels")]
    page = [p[0] for p in pages if len(p) == 4 and p[3] == "Logging"]
    if not page:
        raise SystemExit("live run: no logging page in %r" % pages)
    for control, value in ((3, 0), (4, 0), (5, seconds)):
        vetra.set("#" + page[-1], control, value)
    vetra.press("#" + page[-1], 12)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--vetra", required=True)
    p.add_argument("--sim", required=True)
    p.add_argument("--tick-ms", type=float, default=1)
    p.add_argument("--line-ms", type=int, default=1)
    p.add_argument("--samples", type=int, default=64000)
    p.add_argument("--every", type=int, default=1, help="sample interval in ticks (the program starts with 5)")
    p.add_argument("--label", default="")
    p.add_argument("--time-limit", type=float, default=0, help="seconds (default: 20 times the ticks' own time)")
    p.add_argument("--nice", type=int, default=0,
                   help="run this script, the simulator and the program at this nice value (root only for < 0), "
                        "so that other work on a busy machine delays them less")
    a = p.parse_args()
    if a.nice:
        os.nice(a.nice - os.nice(0))
    e2e.ARGS = argparse.Namespace(vetra=os.path.abspath(a.vetra), sim=os.path.abspath(a.sim),
                                  source=os.path.join(HERE, ".."))
    work = tempfile.mkdtemp(prefix="vetra-live-run-")
    sim = vetra = None
    try:
        sim = e2e.MeterSim(work, "--kind", 1, "--interval", a.line_ms)  # inherits the nice value
        with open(os.path.join(work, "comports.ini"), "w") as f:
            f.write("[Ports]\nCOM%d = %s\n" % (e2e.COM_NUMBER, sim.link))
        with open(os.path.join(work, "Vetra.ini"), "w") as f:
            f.write("[State1]\ncontrol5 = %d\n" % e2e.COM_NUMBER)
        # The program's own output: a release build, no sanitizer options needed.
        vetra = e2e.Vetra(work, tick_ms=a.tick_ms)
        if a.every != 5:
            set_sample_interval(vetra, a.every)
        trips = []  # (samples held when sent, round trip in ms)
        held, last_check = 0, 0.0
        start = time.monotonic()
        first_sample_at = None
        deadline = start + (a.time_limit or max(120.0, a.samples * a.tick_ms / 1000.0 * 20))
        stopped = ""
        while held < a.samples:
            now = time.monotonic()
            if now > deadline:  # a program that cannot keep up: report what it did
                stopped = " (stopped at the time limit: the program did not keep up)"
                break
            if now - last_check > 0.2:
                held = vetra.record_count() or 0
                if held and first_sample_at is None:
                    first_sample_at = now
                last_check = time.monotonic()
                continue
            t0 = time.perf_counter()
            vetra.cmd("ping")
            trips.append((held, (time.perf_counter() - t0) * 1000.0))
            time.sleep(0.002)
        seconds = time.monotonic() - (first_sample_at or start)
        vetra.kill()
        vetra = None

        title = "live run%s%s: tick %g ms, a reading line every %d ms, %d samples in %.1f s (%.0f samples/s)%s" % (
            (" (" + a.label + ")") if a.label else "", (", nice %d" % a.nice) if a.nice else "",
            a.tick_ms, a.line_ms, held, seconds, held / seconds, stopped)
        print(title)
        print("  %-22s %8s %9s %9s %9s %8s" % ("chart holds (samples)", "pings", "median", "p99", "max", ">16 ms"))
        rows = [("%d-%d" % (lo, hi - 1), [t for h, t in trips if lo <= h < hi]) for lo, hi in BANDS]
        rows.append(("all", [t for _, t in trips]))
        for name, values in rows:
            v = sorted(values)
            print("  %-22s %8d %7.2f ms %6.2f ms %6.2f ms %8d" % (
                name, len(v), percentile(v, 0.5), percentile(v, 0.99), v[-1] if v else float("nan"),
                sum(1 for t in v if t > 16.0)))
    finally:
        if vetra:
            vetra.kill()
        if sim:
            sim.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
