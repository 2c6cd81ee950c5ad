"""What the user saw is what the files hold: a workbook's number cells hold the numbers the
data table shows (a Fahrenheit logger download and live rows written after the export), and a
PNG of the window is an sRGB image of 96 dots per inch."""

import glob
import os
import struct

import openpyxl

import vetra_e2e as e2e
from vetra_e2e import MAIN, TABLE_WINDOW, TABLE


def body_rows(path):
    sheet = openpyxl.load_workbook(path).active
    return [r for r in sheet.iter_rows(min_row=2, values_only=True) if r and r[0] is not None]


def png_chunks(path):
    """Chunk type -> body, read straight from the bytes."""
    data = e2e.read_bytes(path)
    chunks, pos = {}, 8
    while pos + 8 <= len(data):
        (n,) = struct.unpack(">I", data[pos:pos + 4])
        chunks.setdefault(data[pos + 4:pos + 8].decode("latin1"), data[pos + 8:pos + 8 + n])
        pos += 12 + n
    return chunks


class ShownJourney(e2e.JourneyCase):
    def export(self, v):
        before = set(glob.glob(self.path("*.xlsx")))
        v.press(MAIN, e2e.EXCEL)
        new = e2e.wait_for("the workbook", lambda: sorted(set(glob.glob(self.path("*.xlsx"))) - before), timeout=30)
        self.assertEqual(len(new), 1, new)
        return new[0]

    def assertHoldsWhatIsShown(self, body, shown, columns):
        self.assertEqual(len(body), len(shown))
        for got, want in zip(body, shown):
            for col in columns:
                # The number of the text in the table, exactly: no digit the table did not show.
                self.assertEqual(got[col], float(want[col]), (got, want))

    def test_fahrenheit_download(self):
        self.start_sim("--records", 10, "--sensor", 3, "--unit", "I", "--per-line", 5, "--gap", 150,
                       "--interval", 0)
        self.write_ports()
        v = self.start_vetra(tick_ms=0)
        v.press(MAIN, e2e.DATA_TABLE)
        v.press(MAIN, e2e.START_PAUSE)  # queues the download
        v.cmd("tick")
        e2e.wait_for("10 rows", lambda: v.table_size(TABLE_WINDOW, TABLE)[0] == 10, timeout=30, interval=0.1)
        shown = v.table_rows(TABLE_WINDOW, TABLE)
        self.assertHoldsWhatIsShown(body_rows(self.export(v)), shown, (3, 4))
        self.assertExitsCleanly(v)

    def test_live_rows_after_the_export(self):
        self.start_sim("--kind", 1, "--interval", 20)
        self.write_ports()
        v = self.start_vetra(tick_ms=0)
        v.tick_until("3 samples", lambda: v.record_count() == 3)
        path = self.export(v)
        v.tick_until("6 samples", lambda: v.record_count() == 6)
        v.press(MAIN, e2e.START_PAUSE)  # Pause: the table and the workbook stand still
        shown = v.table_rows(TABLE_WINDOW, TABLE)
        self.assertEqual(len(shown), 6)
        e2e.wait_for("the live rows in the workbook", lambda: len(body_rows(path)) == 6, timeout=30, interval=0.2)
        self.assertHoldsWhatIsShown(body_rows(path), shown, (3, 4, 5))
        self.assertExitsCleanly(v)

    def test_window_png(self):
        self.start_sim("--kind", 1, "--interval", 20)
        self.write_ports()
        v = self.start_vetra(tick_ms=0)
        v.tick_until("2 samples", lambda: v.record_count() == 2)
        path = self.path("window.png")
        v.cmd("answer-file " + path)
        v.cmd("menu %d" % e2e.MENU_PNG)
        e2e.wait_for("the PNG file", lambda: os.path.exists(path) and os.path.getsize(path) > 0, timeout=10)
        chunks = png_chunks(path)
        self.assertEqual(struct.unpack(">I", chunks["gAMA"]), (45455,), "the sRGB gamma")
        self.assertEqual(struct.unpack(">IIB", chunks["pHYs"]), (3780, 3780, 1), "96 dots per inch")
        self.assertExitsCleanly(v)


if __name__ == "__main__":
    e2e.main()
