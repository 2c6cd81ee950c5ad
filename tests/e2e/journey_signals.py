"""The program ended from outside with a live workbook open: SIGTERM (a shutdown, kill),
SIGINT (Ctrl-C in its terminal) and SIGHUP (the session's end). Each ends the program as
Exit does, so the rows sampled just before are in the workbook; then the process ends by
that signal. The same rows are there when the desktop's display goes away under it."""

import glob
import os
import shutil
import signal
import subprocess
import unittest

import vetra_e2e as e2e
from vetra_e2e import MAIN, TABLE_WINDOW, TABLE

EXPORTED = 4  # samples in the table when the workbook is made
SAMPLES = 12  # samples in all when the signal comes


def body_rows(path):
    import openpyxl
    sheet = openpyxl.load_workbook(path).active
    return [r for r in sheet.iter_rows(min_row=2, values_only=True) if r and r[0] is not None]


class SignalJourney(e2e.JourneyCase):
    def end_by(self, sig):
        v = self.live_book_then(lambda v: v.proc.send_signal(sig))
        self.assertEqual(v.proc.returncode, -sig, "ended by the signal, after its own ending:\n" + v.log())

    def live_book_then(self, end, env=None):
        """Samples, an export, more samples, then end(program) right after the last one;
        checks that the workbook holds every sample. Returns the ended program."""
        self.start_sim("--kind", 1, "--interval", 5)
        self.write_ports()
        v = self.start_vetra(tick_ms=0, env=env)
        v.tick_until("%d samples" % EXPORTED, lambda: v.record_count() == EXPORTED)
        v.press(MAIN, e2e.EXCEL)
        book = e2e.wait_for("the workbook", lambda: glob.glob(self.path("*.xlsx")), timeout=20)[0]
        e2e.wait_for("the exported rows", lambda: len(body_rows(book)) == EXPORTED, timeout=20, interval=0.1)

        # The live rows follow; the end comes right after the last sample, well before the
        # workbook's next rewrite is due.
        v.tick_until("%d samples" % SAMPLES, lambda: v.record_count() == SAMPLES)
        shown = v.table_row(TABLE_WINDOW, TABLE, SAMPLES)
        end(v)
        v.wait_exit()

        rows = body_rows(book)
        self.assertEqual([int(r[0]) for r in rows], list(range(1, SAMPLES + 1)))
        last = rows[-1]
        self.assertEqual((str(last[1]), str(last[2])), (shown[1], shown[2]))
        self.assertAlmostEqual(float(last[3]), float(shown[3]), places=1)
        self.assertEqual(glob.glob(self.path("*.xlsx")), [book], "one workbook, rewritten in place")
        return v

    def test_sigterm(self):
        self.end_by(signal.SIGTERM)

    def test_sigint(self):
        self.end_by(signal.SIGINT)

    def test_sighup(self):
        self.end_by(signal.SIGHUP)

    @unittest.skipUnless(shutil.which("Xvfb"), "needs Xvfb")
    def test_display_ends(self):
        # A display of our own: Xvfb picks a free number and writes it to us.
        read, write = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        try:
            with os.fdopen(read) as f:
                number = f.readline().strip()
            self.assertTrue(number.isdigit(), "Xvfb gave no display")
            # strict_string_checks=0: see screenshot.py (the X keyboard library).
            asan = os.environ.get("ASAN_OPTIONS", "")
            env = {"QT_QPA_PLATFORM": "xcb", "DISPLAY": ":" + number,
                   "ASAN_OPTIONS": (asan + ":" if asan else "") + "strict_string_checks=0"}
            self.live_book_then(lambda v: (xvfb.kill(), xvfb.wait(10)), env=env)
        finally:
            if xvfb.poll() is None:
                xvfb.kill()
                xvfb.wait(10)


if __name__ == "__main__":
    e2e.main()
