"""The program ended from outside with a live workbook open: SIGTERM (a shutdown, kill),
SIGINT (Ctrl-C in its terminal) and SIGHUP (the session's end). Each ends the program as
Exit does, so the rows sampled just before are in the workbook; then the process ends by
that signal."""

import glob
import signal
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
        self.start_sim("--kind", 1, "--interval", 5)
        self.write_ports()
        v = self.start_vetra(tick_ms=0)
        v.tick_until("%d samples" % EXPORTED, lambda: v.record_count() == EXPORTED)
        v.press(MAIN, e2e.EXCEL)
        book = e2e.wait_for("the workbook", lambda: glob.glob(self.path("*.xlsx")), timeout=20)[0]
        e2e.wait_for("the exported rows", lambda: len(body_rows(book)) == EXPORTED, timeout=20, interval=0.1)

        # The live rows follow; the signal comes right after the last sample, well before
        # the workbook's next rewrite is due.
        v.tick_until("%d samples" % SAMPLES, lambda: v.record_count() == SAMPLES)
        shown = v.table_row(TABLE_WINDOW, TABLE, SAMPLES)
        v.proc.send_signal(sig)
        code = v.wait_exit()
        self.assertEqual(code, -sig, "ended by the signal, after its own ending:\n" + v.log())

        rows = body_rows(book)
        self.assertEqual([int(r[0]) for r in rows], list(range(1, SAMPLES + 1)))
        last = rows[-1]
        self.assertEqual((str(last[1]), str(last[2])), (shown[1], shown[2]))
        self.assertAlmostEqual(float(last[3]), float(shown[3]), places=1)
        self.assertEqual(glob.glob(self.path("*.xlsx")), [book], "one workbook, rewritten in place")

    def test_sigterm(self):
        self.end_by(signal.SIGTERM)

    def test_sigint(self):
        self.end_by(signal.SIGINT)

    def test_sighup(self):
        self.end_by(signal.SIGHUP)


if __name__ == "__main__":
    e2e.main()
