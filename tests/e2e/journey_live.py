"""Journey 1: start with a saved port, take 20 samples of a CO2 meter, pause, save as .csv
and .txt, open the .txt again, export to .xlsx, save a PNG, print the window to PDF."""

import csv
import glob
import os
import re
import shutil
import subprocess
import unittest

import vetra_e2e as e2e
from vetra_e2e import MAIN, TABLE_WINDOW, TABLE

SAMPLES = 20
COLUMNS = ["No.", "Date", "Time", "Temp.(oC)", "RH(%)", "CO2(ppm)"]
# The workbook's temperature title follows the live samples' unit letter.
BOOK_COLUMNS = ["No.", "Date", "Time", "Temp.(C)", "RH(%)", "CO2(ppm)"]


class LiveJourney(e2e.JourneyCase):
    def test_live_journey(self):
        # --realtime: Start/Pause sends D, which a live meter answers with real-time values
        self.start_sim("--kind", 1, "--interval", 5, "--realtime")
        self.write_ports()
        v = self.start_vetra(tick_ms=0)  # ticks on command only: exactly 20 samples

        # Samples come in with the saved port opened first.
        v.tick_until("%d samples" % SAMPLES, lambda: v.record_count() == SAMPLES)
        self.assertEqual(v.value(MAIN, e2e.STATUS), "Every 5 Seconds Save Completed ! Total 20 Records !")
        self.assertEqual(v.graph(MAIN, e2e.CHART)[1], 3 * SAMPLES, "3 channels of 20 points")
        v.press(MAIN, e2e.START_PAUSE)
        self.assertEqual(v.label(MAIN, e2e.START_PAUSE), "Resume")
        self.assertEqual(v.value(MAIN, e2e.STATUS), "Paused")
        v.cmd("tick 20")  # paused: lines keep coming, no sample is taken
        self.assertEqual(v.value(MAIN, e2e.STATUS), "Paused")
        self.assertRegex(v.value(MAIN, e2e.THIRD), r"^\d+ppm$")
        # A sample shows the unit letter; a real-time value, shown as it comes, does not.
        self.assertRegex(v.value(MAIN, e2e.TEMPERATURE), r"^-?\d+\.\dc?$")
        self.assertEqual(v.popups(), [], "no popup in a normal run")

        # What the program shows: 20 rows in the data table.
        self.assertEqual(v.table_size(TABLE_WINDOW, TABLE), (SAMPLES, 6))
        self.assertEqual(v.fields("titles %d %d" % (TABLE_WINDOW, TABLE)), COLUMNS)
        shown = v.table_rows(TABLE_WINDOW, TABLE)
        self.assertEqual([r[0] for r in shown], [str(i) for i in range(1, SAMPLES + 1)])

        # Save as .csv, then as .txt; read both back with an independent reader.
        for name in ("records.csv", "records.txt"):
            v.cmd("answer-file " + self.path(name))
            v.press(MAIN, e2e.SAVE)
            self.assertEqual(v.value(MAIN, e2e.STATUS), "Save file completed.")
        self.check_csv(self.path("records.csv"), shown)
        self.check_txt(self.path("records.txt"), shown)

        # Saving over an existing file asks first; No leaves it alone.
        before = e2e.read_bytes(self.path("records.csv"))
        v.cmd("answer-file " + self.path("records.csv"))
        v.cmd("answer-confirm 0")
        v.press(MAIN, e2e.SAVE)
        confirm = v.popups()[-1]
        self.assertEqual((confirm["kind"], confirm["title"]), ("confirm", "Warning"))
        self.assertEqual(e2e.read_bytes(self.path("records.csv")), before)

        # Open the .txt again: the same rows in the table.
        v.cmd("answer-file " + self.path("records.txt"))
        v.press(MAIN, e2e.OPEN)
        reopened = v.table_rows(TABLE_WINDOW, TABLE)
        self.assertEqual(reopened, shown)
        # (The chart is not compared here: Pause sent D, and the real-time values the meter
        # now sends redraw the chart as they come.)
        self.assertEqual(v.label(MAIN, e2e.START_PAUSE), "Resume")

        # Export to .xlsx: the workbook lands in the working folder (no save folder is set
        # and the home has no documents folder).
        v.press(MAIN, e2e.EXCEL)
        books = e2e.wait_for("the workbook", lambda: glob.glob(self.path("*.xlsx")), timeout=20)
        self.assertEqual(len(books), 1, books)
        self.check_xlsx(books[0], shown)

        # A PNG of the main window.
        v.cmd("answer-file " + self.path("window.png"))
        v.cmd("menu %d" % e2e.MENU_PNG)
        self.check_png(self.path("window.png"), v.geometry(MAIN)[2:])

        # Print the window to PDF (scaled to the page).
        pdf = self.path("window.pdf")
        v.cmd("answer-print " + pdf)
        v.press(MAIN, e2e.PRINT_WINDOW)
        self.check_window_pdf(pdf)

        self.assertEqual([p for p in v.popups() if p["kind"] == "message"], [], "no message popup on the way")
        self.assertExitsCleanly(v)

    # ---- independent readers
    def check_csv(self, path, shown):
        with open(path, newline="", encoding="latin-1") as f:
            lines = list(csv.reader(f))
        self.assertEqual(lines[0], ["#1", "Y - M - D", "H : M : S", "Temp.", "(unit)", "RH", "(unit)", "CO2", "(unit)"])
        rows = [l for l in lines if l and l[0].strip().isdigit()]
        self.assertEqual(len(rows), SAMPLES)
        self.assert_file_notes(path)
        for row, want in zip(rows, shown):
            cells = [c.strip() for c in row]
            self.assertEqual(cells[0], want[0])
            self.assertEqual(cells[1], want[1])
            self.assertEqual(cells[2], want[2])
            self.assertAlmostEqual(float(cells[3]), float(want[3]), places=1)
            self.assertEqual(cells[4], "c")
            self.assertAlmostEqual(float(cells[5]), float(want[4]), places=1)
            self.assertEqual(cells[6], "%")
            self.assertAlmostEqual(float(cells[7]), float(want[5]), places=0)
            self.assertEqual(cells[8], "ppm")

    def check_txt(self, path, shown):
        with open(path, newline="", encoding="latin-1") as f:
            text = f.read()
        self.assertIn("\r\n", text, "record files end their lines with CR LF")
        lines = text.split("\r\n")
        self.assertTrue(lines[0].startswith("#1\t"), lines[0])
        rows = [l.split("\t") for l in lines if l.strip()[:1].isdigit()]
        self.assertEqual(len(rows), SAMPLES)
        self.assert_file_notes(path)
        for row, want in zip(rows, shown):
            self.assertEqual(row[0].strip(), want[0])
            self.assertEqual(row[1].strip(), want[1])
            self.assertEqual(row[2].strip(), want[2])
            values = re.fullmatch(r"\s*(-?[\d.]+)c\s+(-?[\d.]+)%\s+(\d+)ppm", row[3])
            self.assertTrue(values, row)
            temperature, humidity, co2 = values.groups()
            self.assertAlmostEqual(float(temperature), float(want[3]), places=1)
            self.assertAlmostEqual(float(humidity), float(want[4]), places=1)
            self.assertEqual(co2, want[5])

    def assert_file_notes(self, path):
        # Beside the first records: the meter's model and the record count.
        with open(path, encoding="latin-1") as f:
            text = f.read()
        # The model is the first word of the last reading line: the real-time replies that
        # follow each reading line name no model and leave it alone.
        self.assertRegex(text, r"MACHINE_SERIAL = ZAN41693\r?\n")
        self.assertIn("Total_Records= %d" % SAMPLES, text)

    def check_xlsx(self, path, shown):
        import openpyxl
        sheet = openpyxl.load_workbook(path).active
        rows = list(sheet.iter_rows(values_only=True))
        self.assertEqual(list(rows[0][:6]), BOOK_COLUMNS)
        body = [r for r in rows[1:] if r and r[0] is not None]
        self.assertEqual(len(body), SAMPLES)
        for got, want in zip(body, shown):
            self.assertEqual(str(got[0]).split(".")[0], want[0])
            self.assertEqual(str(got[1]), want[1])
            self.assertEqual(str(got[2]), want[2])
            for col in (3, 4, 5):
                self.assertAlmostEqual(float(got[col]), float(want[col]), places=1)

    def check_window_pdf(self, pdf):
        e2e.wait_for("the PDF", lambda: os.path.exists(pdf) and os.path.getsize(pdf) > 0, timeout=20)
        info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True, check=True).stdout
        self.assertRegex(info, r"Pages:\s+1\b")
        width, height = map(float, re.search(r"Page size:\s+([\d.]+) x ([\d.]+)", info).groups())
        self.assertGreater(width, height, "a landscape page")
        images = subprocess.run(["pdfimages", "-list", pdf], capture_output=True, text=True, check=True).stdout
        self.assertGreaterEqual(len(images.strip().splitlines()), 3, "the window's picture is on the page:\n" + images)

    def check_png(self, path, size):
        e2e.wait_for("the PNG file", lambda: os.path.exists(path) and os.path.getsize(path) > 0, timeout=10)
        if shutil.which("pngcheck"):
            r = subprocess.run(["pngcheck", "-v", path], capture_output=True, text=True)
            self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
            self.assertRegex(r.stdout, r"\b%d x %d image" % size)
        from PIL import Image
        with Image.open(path) as im:
            self.assertEqual(im.size, tuple(size))
            colours = im.convert("RGB").getcolors(maxcolors=1 << 20)
            self.assertTrue(colours is None or len(colours) > 10, "the picture is not blank")


if __name__ == "__main__":
    e2e.main()
