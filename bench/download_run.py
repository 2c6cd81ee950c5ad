#!/usr/bin/env python3
"""A logger download of --records records (two-channel, or --sensor 1: temperature only) from tools/meter-sim at full speed
(20 records a line, no gap between lines) into the real program offscreen, once with the
data-table window open and once with it closed. Reports the whole time (from the download
request on the line to the message that the store kept its first 16,000 records) and the
event loop's round trips through the test hook while it runs: a "ping" is answered on the
UI thread between events, so its round trip is the time the loop keeps an event waiting
(median, p99, max: the max is the longest hold of the loop).

Usage: bench/download_run.py --vetra build/release/vetra --sim build/release/meter-sim
         [--records 100000] [--rounds 3] [--sensor 3]
"""

import argparse
import os
import shutil
import statistics
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
import vetra_e2e as e2e  # noqa: E402


def one_run(records, table_open, sensor):
    workdir = tempfile.mkdtemp(prefix="vetra-download-")
    sim = v = None
    try:
        sim = e2e.MeterSim(workdir, "--records", records, "--sensor", sensor, "--per-line", 20, "--gap", 0,
                           "--interval", 0)
        with open(os.path.join(workdir, "comports.ini"), "w") as f:
            f.write("[Ports]\nCOM%d = %s\n" % (e2e.COM_NUMBER, sim.link))
        with open(os.path.join(workdir, "Vetra.ini"), "w") as f:
            f.write("[State1]\ncontrol5 = %d\n" % e2e.COM_NUMBER)
        v = e2e.Vetra(workdir, tick_ms=0)
        if table_open:
            v.press(e2e.MAIN, e2e.DATA_TABLE)
        v.press(e2e.MAIN, e2e.START_PAUSE)
        v.cmd("tick")
        e2e.wait_for("the download request", lambda: sim.seen("rx D"), timeout=10, interval=0.001)
        start = time.monotonic()
        waits = []
        while True:
            for _ in range(20):
                begin = time.monotonic()
                v.cmd("ping")
                waits.append(time.monotonic() - begin)
            begin = time.monotonic()
            told = [p for p in v.popups() if p["title"] == "Logger download"]  # the store kept part
            waits.append(time.monotonic() - begin)
            if told:
                break
            if time.monotonic() - start > 1800:
                raise SystemExit("download run: no end after 30 minutes")
        whole = time.monotonic() - start
        rows = v.table_size(e2e.TABLE_WINDOW, e2e.TABLE)[0] if table_open else None
        v.exit()
        return whole, sorted(waits), told[0]["text"], rows
    finally:
        if v:
            v.kill()
        if sim:
            sim.stop()
        shutil.rmtree(workdir, ignore_errors=True)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--vetra", required=True)
    p.add_argument("--sim", required=True)
    p.add_argument("--records", type=int, default=100000)
    p.add_argument("--rounds", type=int, default=3)
    p.add_argument("--sensor", type=int, default=3, choices=(1, 2, 3))
    args = p.parse_args()
    e2e.ARGS = argparse.Namespace(vetra=os.path.abspath(args.vetra), sim=os.path.abspath(args.sim),
                                  source=os.path.join(HERE, ".."))
    print("%d records of sensor mask %d, 20 a line, back to back; %d rounds each" % (args.records, args.sensor, args.rounds))
    print("| data-table window | whole time (s) | round trips: median / p99 / max (ms) | calls | told |")
    print("|---|---|---|---|---|")
    for table_open in (True, False):
        for _ in range(args.rounds):
            whole, waits, told, rows = one_run(args.records, table_open, args.sensor)
            p99 = waits[int(0.99 * (len(waits) - 1))]
            print("| %s | %.2f | %.2f / %.2f / %.1f | %d | %s%s |" % (
                "open" if table_open else "closed", whole, 1000 * statistics.median(waits), 1000 * p99,
                1000 * waits[-1], len(waits), told, "" if rows is None else " (%d rows)" % rows))
            sys.stdout.flush()


if __name__ == "__main__":
    main()
