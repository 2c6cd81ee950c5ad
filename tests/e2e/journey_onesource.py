"""The data table holds one source at a time: a CO2 meter sampled live, then its logger's
records downloaded into the open data-table window, then live samples again. The first of
those samples brings the live store's records back, oldest first, each row with its record's
number, date and time; no row of the logger's is left among them, and a workbook exported then
holds the live records only."""

import glob
import os

import openpyxl

import vetra_e2e as e2e
from vetra_e2e import MAIN, TABLE_WINDOW, TABLE

RECORDS = 12


class OneSourceJourney(e2e.JourneyCase):
    def live_rows(self, rows):
        """Checks every row as a live record of the CO2 meter; gives the times."""
        times = []
        for i, row in enumerate(rows):
            self.assertEqual(len(row), 6, row)
            self.assertEqual(row[0], str(i + 1), row)
            self.assertRegex(row[1], r"^\d{4}-\d{2}-\d{2}$", row)
            self.assertRegex(row[2], r"^\d{2}:\d{2}:\d{2}$", row)
            # The simulator's curves: 19 to 25 degrees, 35 to 55 %, 600 to 1000 ppm.
            self.assertTrue(18 < float(row[3]) < 26 and 34 < float(row[4]) < 56 and 590 < float(row[5]) < 1010, row)
            times.append(row[1] + " " + row[2])
        self.assertEqual(times, sorted(times), "oldest first")
        return times

    def test_live_then_download_then_live(self):
        sim = self.start_sim("--kind", 1, "--interval", 20, "--records", RECORDS, "--sensor", 3, "--gap", 5)
        self.write_ports()
        v = self.start_vetra(tick_ms=0)
        v.press(MAIN, e2e.DATA_TABLE)
        v.tick_until("3 samples", lambda: (v.record_count() or 0) >= 3)
        self.live_rows(v.table_rows(TABLE_WINDOW, TABLE))
        before = v.record_count()

        # Start/Pause twice: sampling goes on, the next tick asks for the logger's records.
        v.press(MAIN, e2e.START_PAUSE)
        v.press(MAIN, e2e.START_PAUSE)
        v.cmd("tick")
        e2e.wait_for("the download request", lambda: sim.seen("rx D"), timeout=10)
        e2e.wait_for("the logger's rows", lambda: v.table_size(TABLE_WINDOW, TABLE)[0] == RECORDS, timeout=30,
                     interval=0.05)
        logger_rows = v.table_rows(TABLE_WINDOW, TABLE)
        self.assertEqual([r[0] for r in logger_rows], [str(i + 1) for i in range(RECORDS)])

        # The next live sample (the status line counts them again): the table holds the
        # live store's records again, and this one.
        v.tick_until("a sample after the download", lambda: (v.record_count() or 0) > before)
        count = v.record_count()
        rows = v.table_rows(TABLE_WINDOW, TABLE)
        self.assertEqual(len(rows), count, "one row a live record, none of the logger's")
        self.live_rows(rows)
        v.tick_until("two more samples", lambda: v.record_count() >= count + 2)
        count = v.record_count()
        v.press(MAIN, e2e.START_PAUSE)  # Pause: table and store stay as they are
        rows = v.table_rows(TABLE_WINDOW, TABLE)
        self.assertEqual(len(rows), count)
        self.live_rows(rows)

        # The export writes the table as shown: live records only.
        books = set(self.books())
        v.press(MAIN, e2e.EXCEL)
        path = e2e.wait_for("the workbook", lambda: sorted(set(self.books()) - books), timeout=30)[0]
        sheet = openpyxl.load_workbook(path).active
        body = [r for r in sheet.iter_rows(min_row=2, values_only=True) if r[0] is not None]
        self.assertEqual(len(body), len(rows))
        for got, shown in zip(body, rows):
            self.assertEqual([got[0], got[1], got[2]], [int(shown[0]), shown[1], shown[2]])
            self.assertAlmostEqual(got[3], float(shown[3]), places=1)
            self.assertAlmostEqual(got[5], float(shown[5]), delta=0.5)
        self.assertEqual([p for p in v.popups() if p["kind"] == "message"], [])
        self.assertExitsCleanly(v)

    def books(self):
        return sorted(glob.glob(os.path.join(self.workdir, "*.xlsx")))


if __name__ == "__main__":
    e2e.main()
