"""Lines that are no readings ("hello world", a line of blanks) between the meter's readings
store no record: once the readings stop and only such lines come, sampling stops, while the
link stays alive (no port warning) and the displays keep the last reading."""

import vetra_e2e as e2e
from vetra_e2e import MAIN, TABLE_WINDOW, TABLE

CO2_DISPLAY = e2e.THIRD


class JunkJourney(e2e.JourneyCase):
    def test_lines_that_are_no_readings_store_no_record(self):
        # Fifty CO2 readings, each followed by the two lines; then the two lines alone,
        # every 100 ms.
        sim = self.start_sim("--kind", 1, "--interval", 100, "--readings", 50,
                             "--junk", "hello world", "--junk", " " * 20)
        self.write_ports()
        v = self.start_vetra(tick_ms=0)
        v.tick_until("a first sample", lambda: (v.record_count() or 0) >= 1)
        e2e.wait_for("the last reading", lambda: sim.seen("readings sent"), timeout=10)
        # The last reading may still be sampled: a sample waits for its five ticks.
        for _ in range(6):
            v.cmd("tick")
        records = v.record_count()
        shown = v.value(MAIN, CO2_DISPLAY)

        # About a second of the two lines alone, a tick each 30 ms: no sample.
        ticks = []
        v.tick_until("30 ticks of those lines alone", lambda: ticks.append(1) or len(ticks) >= 30, timeout=30)
        self.assertEqual(v.record_count(), records, "a line that is no reading gave a sample")
        self.assertEqual(v.value(MAIN, CO2_DISPLAY), shown)
        self.assertEqual(v.popups(), [], "the lines keep the link alive: no port warning")

        # Every record holds a reading of the meter, none a copy made by the junk.
        v.press(MAIN, e2e.DATA_TABLE)
        rows = v.table_rows(TABLE_WINDOW, TABLE)
        self.assertEqual(len(rows), records)
        for row in rows:
            self.assertTrue(30 < float(row[4]) < 60, row)      # humidity
            self.assertTrue(500 < float(row[5]) < 1100, row)   # CO2
        self.assertExitsCleanly(v)


if __name__ == "__main__":
    e2e.main()
