"""Journey: lines that come fast or cut. A logger download of 2,000 one-record lines sent
back to back (0 ms apart) and 5 ms apart arrives whole, each record with its own time and
values; reading lines that follow a blank line and come in two pieces 50 ms apart give the
whole reading, and the window keeps answering meanwhile."""

import datetime
import math
import time

import vetra_e2e as e2e
from vetra_e2e import MAIN, TABLE_WINDOW, TABLE

RECORDS = 2000
RATE = 10
START = 500000000  # cRtc of the first record


def simulated(k):
    """The simulator's k-th record (from 0): temperature and humidity in tenths."""
    def lround(x):
        return int(math.floor(x + 0.5)) if x >= 0 else -int(math.floor(-x + 0.5))
    t = lround(10.0 * (21.5 + 2.0 * math.sin(2.0 * math.pi * k / 50.0)))
    rh = lround(10.0 * (45.0 + 5.0 * math.sin(2.0 * math.pi * k / 70.0)))
    return t / 10.0, rh / 10.0


class Timed:
    """Hook commands with the time each took to be answered: the event loop's answer time."""

    def __init__(self, v):
        self.v, self.times = v, []

    def __call__(self, method, *args):
        t0 = time.monotonic()
        result = getattr(self.v, method)(*args)
        self.times.append(time.monotonic() - t0)
        return result

    @property
    def longest(self):
        return max(self.times, default=0.0)

    @property
    def median(self):
        return sorted(self.times)[len(self.times) // 2] if self.times else 0.0


class ReceiveJourney(e2e.JourneyCase):
    def download(self, gap):
        sim = self.start_sim("--records", RECORDS, "--sensor", 3, "--rate", RATE, "--per-line", 1,
                             "--gap", gap, "--interval", 0, "--id", "ROOM7", "--start-time", START)
        self.write_ports()
        v = self.start_vetra(tick_ms=0)
        timed = Timed(v)
        v.press(MAIN, e2e.START_PAUSE)
        v.cmd("tick")
        e2e.wait_for("the download request", lambda: sim.seen("rx D"), timeout=10)
        # The finished download is charted: both channels, every record.
        e2e.wait_for("the whole download", lambda: timed("graph", MAIN, e2e.CHART)[1] >= 2 * RECORDS,
                     timeout=60, interval=0.02)
        print("gap %d ms: longest hook answer during the download %.0f ms" % (gap, 1000 * timed.longest))

        v.press(MAIN, e2e.DATA_TABLE)
        self.assertEqual(v.table_size(TABLE_WINDOW, TABLE), (RECORDS, 5))
        self.assertEqual(v.value(MAIN, 16), "ID1=ROOM7")
        rows = v.table_rows(TABLE_WINDOW, TABLE)
        first = datetime.datetime.strptime(rows[0][1] + " " + rows[0][2], "%Y-%m-%d %H:%M:%S")
        for k, row in enumerate(rows):
            self.assertEqual(row[0], str(k + 1))
            when = datetime.datetime.strptime(row[1] + " " + row[2], "%Y-%m-%d %H:%M:%S")
            self.assertEqual((when - first).total_seconds(), k * RATE, row)
            t, rh = simulated(k)
            self.assertAlmostEqual(float(row[3]), t, delta=0.051, msg=row)
            self.assertAlmostEqual(float(row[4]), rh, delta=0.051, msg=row)
        self.assertExitsCleanly(v)

    def test_download_sent_back_to_back(self):
        self.download(0)

    def test_download_lines_5_ms_apart(self):
        self.download(5)

    def test_a_line_in_two_pieces_after_a_blank_line(self):
        # Five reading lines a second, each after a blank line and cut in the middle, its
        # second half 50 ms after the first.
        self.start_sim("--kind", 0, "--interval", 200, "--split", 50, "--temperature", 23.5)
        self.write_ports()
        v = self.start_vetra(tick_ms=0)
        timed = Timed(v)
        samples = 15
        deadline = time.monotonic() + 60
        while v.record_count() != samples and time.monotonic() < deadline:
            timed("cmd", "tick")
            # Between ticks the event loop is asked the whole time.
            until = time.monotonic() + 0.25
            while time.monotonic() < until:
                timed("cmd", "ping")
                time.sleep(0.005)
        self.assertEqual(v.record_count(), samples)
        print("hook answers with cut lines: median %.1f ms, longest %.0f ms"
              % (1000 * timed.median, 1000 * timed.longest))
        # Waiting a whole time-out for the rest of each line kept the window frozen most of
        # the time, so most answers took up to a second. (How long the loop is held at most
        # is measured in bench/receive.cpp: a loaded machine alone stalls a process for
        # hundreds of milliseconds now and then.)
        self.assertLess(timed.median, 0.25)

        rows = v.table_rows(TABLE_WINDOW, TABLE)
        self.assertEqual(len(rows), samples)
        for row in rows:
            # A half line read as a line gave "T 2" (2.0) for about 23.5.
            self.assertTrue(15.0 < float(row[3]) < 32.0, row)
            self.assertTrue(20.0 < float(row[4]) < 80.0, row)
        self.assertEqual(v.popups(), [])
        self.assertExitsCleanly(v)


if __name__ == "__main__":
    e2e.main()
