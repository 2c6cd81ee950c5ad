"""A desktop whose language writes numbers with a decimal comma (de_DE.UTF-8): the
displays, the table cells, the record files, the workbook and the record-table report all
write numbers with a decimal point, and the files read back.

The locale is compiled into the test's own folder (localedef, from the `locales` package)
and named to the program through LOCPATH, so nothing outside the test changes."""

import csv
import glob
import os
import re
import shutil
import subprocess
import tempfile
import zipfile

import vetra_e2e as e2e
from vetra_e2e import MAIN, TABLE_WINDOW, TABLE

SAMPLES = 6
RECORDS = 8
GERMAN = "de_DE.UTF-8"
DECIMAL_COMMA = re.compile(r"\d,\d")


class LocaleJourney(e2e.JourneyCase):
    @classmethod
    def setUpClass(cls):
        cls.locales = tempfile.mkdtemp(prefix="vetra-locale-", dir=os.environ.get("VETRA_E2E_TMP") or None)
        r = subprocess.run(["localedef", "-i", "de_DE", "-f", "UTF-8", os.path.join(cls.locales, GERMAN)],
                           capture_output=True, text=True)
        if not os.path.isdir(os.path.join(cls.locales, GERMAN)):
            raise AssertionError("localedef (package locales) could not make %s:\n%s%s" % (GERMAN, r.stdout, r.stderr))
        cls.env = {"LOCPATH": cls.locales, "LANG": GERMAN, "LC_ALL": GERMAN}
        # The locale is in force: the C library of a program started so writes a comma.
        probe = subprocess.run(["/usr/bin/python3", "-c",
                                "import locale; locale.setlocale(locale.LC_ALL, ''); print(locale.str(21.5))"],
                               env=dict(os.environ, **cls.env), capture_output=True, text=True, check=True)
        if probe.stdout.strip() != "21,5":
            raise AssertionError("%s is not in force: 21.5 reads %r" % (GERMAN, probe.stdout))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.locales, ignore_errors=True)

    def test_live_samples_files_and_workbook(self):
        self.start_sim("--kind", 1, "--interval", 5, "--temperature", 21.5)
        self.write_ports()
        v = self.start_vetra(tick_ms=0, env=self.env)
        v.tick_until("%d samples" % SAMPLES, lambda: v.record_count() == SAMPLES)
        v.press(MAIN, e2e.START_PAUSE)

        # The displays and the table, as the files write them.
        self.assertRegex(v.value(MAIN, e2e.TEMPERATURE), r"^-?\d+\.\dc$")
        self.assertRegex(v.value(MAIN, e2e.HUMIDITY), r"^\d+\.\d%$")
        self.assertRegex(v.value(MAIN, e2e.THIRD), r"^\d+ppm$")
        shown = v.table_rows(TABLE_WINDOW, TABLE)
        self.assertEqual(len(shown), SAMPLES)
        for row in shown:
            self.assertRegex(row[3], r"^-?\d+\.\d$")
            self.assertRegex(row[4], r"^\d+\.\d$")

        # Record files: numbers with a point; the program reads them back as written.
        for name in ("records.csv", "records.txt"):
            v.cmd("answer-file " + self.path(name))
            v.press(MAIN, e2e.SAVE)
            self.assertEqual(v.value(MAIN, e2e.STATUS), "Save file completed.")
            text = e2e.read_text(self.path(name))
            self.assertIsNone(DECIMAL_COMMA.search(text), text)
        with open(self.path("records.csv"), newline="", encoding="latin-1") as f:
            rows = [[c.strip() for c in r] for r in csv.reader(f) if r and r[0].strip().isdigit()]
        self.assertEqual([(r[0], r[3], r[5], r[7]) for r in rows], [(s[0], s[3], s[4], s[5]) for s in shown])
        v.cmd("answer-file " + self.path("records.txt"))
        v.press(MAIN, e2e.OPEN)
        self.assertEqual(v.table_rows(TABLE_WINDOW, TABLE), shown)

        # The workbook: a file any reader opens, numbers as numbers.
        v.press(MAIN, e2e.EXCEL)
        book = e2e.wait_for("the workbook", lambda: glob.glob(self.path("*.xlsx")), timeout=20)[0]
        e2e.wait_for("the workbook's rows", lambda: self.body(book), timeout=20, interval=0.1)
        with zipfile.ZipFile(book) as z:
            sheet_xml = z.read("xl/worksheets/sheet1.xml").decode()
        self.assertIsNone(re.search(r'(width|ht)="[\d.]*,|<v>[^<]*,', sheet_xml), sheet_xml[:2000])
        body = self.body(book)
        self.assertEqual(len(body), SAMPLES)
        for got, want in zip(body, shown):
            self.assertEqual([got[3], got[4], got[5]], [float(want[3]), float(want[4]), float(want[5])])
        self.assertExitsCleanly(v)

    def test_logger_download_and_report(self):
        self.start_sim("--records", RECORDS, "--sensor", 3, "--interval", 0, "--gap", 150)
        self.write_ports()
        v = self.start_vetra(tick_ms=0, env=self.env)
        v.press(MAIN, e2e.DATA_TABLE)
        v.press(MAIN, e2e.START_PAUSE)  # queues the download
        v.cmd("tick")
        e2e.wait_for("the download", lambda: v.table_size(TABLE_WINDOW, TABLE)[0] == RECORDS, timeout=20, interval=0.1)
        for row in v.table_rows(TABLE_WINDOW, TABLE):
            self.assertRegex(row[3], r"^-?\d+\.\d$")
            self.assertRegex(row[4], r"^\d+\.\d$")

        pdf = self.path("report.pdf")
        v.cmd("answer-print " + pdf)
        v.cmd("answer-prompt ")  # every record
        v.press(TABLE_WINDOW, e2e.TABLE_PRINT)
        e2e.wait_for("the report", lambda: os.path.exists(pdf) and os.path.getsize(pdf) > 0, timeout=30)
        text = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True, text=True, check=True).stdout
        lines = re.findall(r"^\s*(\d+)\s+\S+\s+\S+\s+(\S+)\s+(\S+)\s*$", text, re.M)
        self.assertEqual([int(n) for n, _, _ in lines], list(range(1, RECORDS + 1)), text)
        for _, temperature, humidity in lines:
            self.assertRegex(temperature, r"^-?\d+\.\d$")
            self.assertRegex(humidity, r"^\d+\.\d$")
        self.assertExitsCleanly(v)

    @staticmethod
    def body(path):
        import openpyxl
        sheet = openpyxl.load_workbook(path).active
        return [r for r in sheet.iter_rows(min_row=2, values_only=True) if r and r[0] is not None]


if __name__ == "__main__":
    e2e.main()
