"""A CO2 meter sampled live while its logger sends a long download. The replies (an identity
whose identifier and device name hold the field letters T, R, V, X and H, the settings and
1,000 records) are no readings: while they come no sample is taken and no "Please Check Com
Port !!" shows; afterwards the samples go on with the meter's own readings and kind."""

import re
import time

import vetra_e2e as e2e
from vetra_e2e import MAIN

RECORDS = 1000
IDENTIFIER, DEVICE = "T1R2V3X4H5", "41674VTRXH"


class RepliesJourney(e2e.JourneyCase):
    def test_replies_are_not_readings(self):
        # Reading lines every 5 ms; while replies wait (a reply every 10 ms, 10 seconds in
        # all) the simulator sends no reading line.
        sim = self.start_sim("--kind", 1, "--interval", 5, "--records", RECORDS, "--gap", 10,
                             "--id", IDENTIFIER, "--device", DEVICE)
        self.write_ports()
        v = self.start_vetra(tick_ms=0)
        v.tick_until("3 samples", lambda: (v.record_count() or 0) >= 3)

        # Start/Pause twice: sampling goes on, and the next tick sends the download request.
        v.press(MAIN, e2e.START_PAUSE)
        v.press(MAIN, e2e.START_PAUSE)
        self.assertEqual(v.label(MAIN, e2e.START_PAUSE), "Pause")
        v.cmd("tick")
        e2e.wait_for("the download request", lambda: sim.seen("rx D"), timeout=10)
        # A reading line that came just before the request may still give one sample.
        v.cmd("tick 5")
        before = v.record_count()
        self.assertEqual(v.popups(), [], "no warning before the download")

        # Tick while the replies come: no sample, no warning. Ticks 0.1 s apart: six ticks
        # without a line are then far more than a gap of a busy machine between two lines.
        ticks, warned_at = 0, None
        deadline = time.monotonic() + 60
        while not sim.seen("replies sent"):
            self.assertLess(time.monotonic(), deadline, "the download did not end")
            v.cmd("tick")
            ticks += 1
            if warned_at is None and v.popup_count():
                warned_at = ticks
            time.sleep(0.1)
        self.assertGreater(ticks, 30, "the download lasts many ticks")
        self.assertEqual(v.record_count(), before, "no sample from logger replies")
        self.assertIsNone(warned_at, "no warning while the logger talks (of %d ticks)" % ticks)
        self.assertEqual(v.value(MAIN, 16), "ID1=" + IDENTIFIER)

        # Reading lines again: samples go on, with the CO2 meter's readings and kind.
        v.tick_until("samples after the download", lambda: v.record_count() >= before + 3)
        self.assertRegex(v.value(MAIN, e2e.THIRD), r"^\d+ppm$")
        v.press(MAIN, e2e.START_PAUSE)
        path = self.path("records.txt")
        v.cmd("answer-file " + path)
        v.press(MAIN, e2e.SAVE)
        self.assertEqual(v.value(MAIN, e2e.STATUS), "Save file completed.")
        with open(path, newline="", encoding="latin-1") as f:
            text = f.read()
        lines = text.split("\r\n")
        self.assertTrue(lines[0].startswith("#1\t"), "a CO2 meter's file: %r" % lines[0])
        self.assertRegex(text, r"MACHINE_SERIAL = ZAN41693\r\n")
        rows = [l.split("\t") for l in lines if l.strip()[:1].isdigit()]
        self.assertGreaterEqual(len(rows), before + 3)
        for row in rows:
            values = re.fullmatch(r"\s*(-?[\d.]+)c\s+(-?[\d.]+)%\s+(\d+)ppm", row[3])
            self.assertTrue(values, row)
            temperature, humidity, co2 = (float(x) for x in values.groups())
            # The simulator's curves: 19 to 25 degrees, 35 to 55 %, 600 to 1000 ppm.
            self.assertTrue(18 < temperature < 26 and 34 < humidity < 56 and 590 < co2 < 1010, row)
        self.assertEqual(v.popups()[-1]["kind"], "file")
        self.assertExitsCleanly(v)


if __name__ == "__main__":
    e2e.main()
