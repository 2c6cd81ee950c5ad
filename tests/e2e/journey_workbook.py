"""Journey 6: workbooks as a user meets them: a Fahrenheit logger download, a wind meter with
a unit digit outside the list, an opened file exported before sampling resumes, a full
documents folder, and a program killed while it rewrites a large workbook."""

import glob
import os
import signal
import struct
import subprocess
import time

import openpyxl

import vetra_e2e as e2e
from vetra_e2e import MAIN, TABLE_WINDOW, TABLE


def book_rows(path):
    sheet = openpyxl.load_workbook(path).active
    return list(sheet.iter_rows(values_only=True))


def shortest_float_decimal(value):
    """The shortest decimal that reads back as the float nearest to value."""
    single = struct.unpack("f", struct.pack("f", value))[0]
    for digits in range(1, 18):
        text = "%.*g" % (digits, single)
        if struct.unpack("f", struct.pack("f", float(text)))[0] == single:
            return float(text)
    return single


def messages(v):
    return [p for p in v.popups() if p["kind"] == "message"]


class WorkbookJourney(e2e.JourneyCase):
    def books(self, folder=None):
        return sorted(glob.glob(os.path.join(folder or self.workdir, "*.xlsx")))

    def export(self, v, folder=None):
        """Presses Excel; returns the new workbook's path once it is on disk."""
        before = set(self.books(folder))
        v.press(MAIN, e2e.EXCEL)
        new = e2e.wait_for("the workbook", lambda: sorted(set(self.books(folder)) - before), timeout=30)
        self.assertEqual(len(new), 1, new)
        return new[0]

    def samples(self, v, n):
        start = v.record_count() or 0
        v.tick_until("%d more samples" % n, lambda: (v.record_count() or 0) >= start + n)

    def test_fahrenheit_download(self):
        sim = self.start_sim("--records", 10, "--sensor", 3, "--unit", "I", "--per-line", 5,
                             "--gap", 150, "--interval", 0)
        self.write_ports()
        v = self.start_vetra(tick_ms=0)
        v.press(MAIN, e2e.DATA_TABLE)
        v.press(MAIN, e2e.START_PAUSE)  # queues the download request
        v.cmd("tick")
        e2e.wait_for("the download request", lambda: sim.seen("rx D"), timeout=10)
        e2e.wait_for("10 rows", lambda: v.table_size(TABLE_WINDOW, TABLE)[0] == 10, timeout=30, interval=0.1)
        rows = book_rows(self.export(v))
        self.assertEqual(list(rows[0][:5]), ["No.", "Date", "Time", "Temp.(F)", "RH(%)"])
        body = [r for r in rows[1:] if r[0] is not None]
        self.assertEqual(len(body), 10)
        for r in body:
            self.assertTrue(32 < r[3] < 120, r)
            # The shortest decimal of the logger's float, not its 17 digits.
            self.assertEqual(r[3], shortest_float_decimal(r[3]), r)
            self.assertEqual(r[4], shortest_float_decimal(r[4]), r)
        self.assertEqual(messages(v), [])
        self.assertExitsCleanly(v)

    def test_wind_unit_outside_the_list(self):
        self.start_sim("--kind", 2, "--wind-unit", 7, "--interval", 20)
        self.write_ports()
        v = self.start_vetra(tick_ms=0)
        self.samples(v, 3)
        rows = book_rows(self.export(v))
        self.assertEqual(rows[0][5], "WindSpeed(M/S)")
        self.assertExitsCleanly(v)

    def test_opened_file_keeps_its_rows(self):
        self.start_sim("--kind", 1, "--interval", 20)
        self.write_ports()
        v = self.start_vetra(tick_ms=0)
        self.samples(v, 5)
        v.press(MAIN, e2e.START_PAUSE)  # Pause
        v.cmd("answer-file " + self.path("five.txt"))
        v.press(MAIN, e2e.SAVE)
        v.cmd("answer-file " + self.path("five.txt"))
        v.press(MAIN, e2e.OPEN)
        path = self.export(v)
        exported = book_rows(path)
        self.assertEqual(len([r for r in exported[1:] if r[0] is not None]), 5)

        v.press(MAIN, e2e.START_PAUSE)  # Resume: a new series
        self.samples(v, 8)
        # The rewrites of a followed workbook come within seconds; none may touch this one.
        time.sleep(7)
        self.samples(v, 1)
        time.sleep(1)
        self.assertEqual(book_rows(path), exported)
        self.assertEqual(messages(v), [])
        self.assertExitsCleanly(v)

    def test_full_documents_folder_told_once(self):
        docs = self.path("Documents")
        os.makedirs(docs)
        if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k", "tmpfs", docs]).returncode != 0:
            self.skipTest("no tmpfs (not root)")
        try:
            self.start_sim("--kind", 1, "--interval", 20)
            self.write_ports()
            v = self.start_vetra(tick_ms=0)
            self.samples(v, 2)
            path = self.export(v, docs)
            filler = os.path.join(docs, "filler")
            try:
                with open(filler, "wb") as f:
                    while True:
                        f.write(b"x" * 4096)
                        f.flush()
            except OSError:
                pass
            # Rows keep coming for longer than two retries of the failed rewrite.
            deadline = time.monotonic() + 15
            while time.monotonic() < deadline:
                self.samples(v, 1)
            told = messages(v)
            self.assertEqual(len(told), 1, told)
            self.assertEqual(told[0]["title"], "ERROR MESSAGE")
            self.assertIn(path, told[0]["text"])
            self.assertIn("No space left on device", told[0]["text"])
            os.remove(filler)
            shown = v.record_count()
            e2e.wait_for("every row in the workbook", lambda: self.rows_in(path) >= shown, timeout=20)
            self.assertEqual(len(messages(v)), 1)
            self.assertExitsCleanly(v)
        finally:
            subprocess.run(["umount", "-l", docs])

    def rows_in(self, path):
        try:
            return len([r for r in book_rows(path)[1:] if r[0] is not None])
        except Exception:
            return 0

    def test_killed_rewrite_leaves_no_temporary_file(self):
        # 64,000 records: each write of the workbook takes long enough to be caught.
        with open(self.path("big.txt"), "w", newline="") as f:
            f.write("#0\tY - M - D \tH : M : S \t  Temp.    RH\r\n")
            for n in range(1, 64001):
                s = n % 86400
                f.write("%5d\t2026-12-16\t%02d:%02d:%02d   \t  %4.1fc   %4.1f%%\r\n"
                        % (n, s // 3600, s // 60 % 60, s % 60, 20 + n % 50 / 10, 40 + n % 30))
        self.write_ports()
        left = []
        for _ in range(5):  # a kill can land just after a rename; try again then
            v = self.start_vetra(tick_ms=0)
            v.cmd("answer-file " + self.path("big.txt"))
            v.press(MAIN, e2e.OPEN)
            caught = None
            for _ in range(5):
                before = set(self.books())
                v.press(MAIN, e2e.EXCEL)
                caught = e2e.wait_for("a temporary file or the workbook",
                                      lambda: glob.glob(self.path(".*.xlsx.tmp")) or
                                      (set(self.books()) - before and "written"),
                                      timeout=30, interval=0.002)
                if caught != "written":
                    break
            os.kill(v.proc.pid, signal.SIGKILL)
            v.wait_exit()
            left = glob.glob(self.path(".*.xlsx.tmp"))
            if left:
                break
        self.assertTrue(left, "no kill caught a rewrite under way")

        v = self.start_vetra(tick_ms=0)
        self.export(v)
        self.assertEqual(glob.glob(self.path(".*.xlsx.tmp")), [])
        self.assertExitsCleanly(v)


if __name__ == "__main__":
    e2e.main()
