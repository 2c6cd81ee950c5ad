"""Logger downloads as a user meets them: one larger than the store with the data-table
window open (the program keeps answering throughout), a temperature-only logger, downloads
cut short by an unplug, by a meter that falls silent and by a settings reply that announces
more than comes, and counts that count records."""

import os
import re
import statistics
import subprocess
import time

import openpyxl

import vetra_e2e as e2e
from vetra_e2e import MAIN, TABLE_WINDOW, TABLE

SETTINGS_LINE = 20
TITLE = "Logger download"


def told(v):
    return [p["text"] for p in v.popups() if p["title"] == TITLE]


class DownloadJourney(e2e.JourneyCase):
    def start(self, *sim_options, table_open=True):
        """The simulator and the program; the download requested and on its way."""
        sim = self.start_sim("--interval", 0, *sim_options)
        self.write_ports()
        v = self.start_vetra(tick_ms=0)
        if table_open:
            v.press(MAIN, e2e.DATA_TABLE)
        v.press(MAIN, e2e.START_PAUSE)  # queues the download request; the tick sends it
        v.cmd("tick")
        e2e.wait_for("the download request", lambda: sim.seen("rx D"), timeout=10)
        return sim, v

    def report(self, v, answer):
        """The record-table report of `answer` to a PDF; its text."""
        pdf = self.path("report-%d.pdf" % time.monotonic_ns())
        v.cmd("answer-print " + pdf)
        v.cmd("answer-prompt " + answer)
        v.press(TABLE_WINDOW, e2e.TABLE_PRINT)
        e2e.wait_for("the report", lambda: os.path.exists(pdf) and os.path.getsize(pdf) > 0, timeout=60)
        return subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True, text=True, check=True).stdout

    def test_a_download_larger_than_the_store_keeps_the_program_answering(self):
        # 100,000 two-channel records sent back to back: the store keeps 16,000.
        sim, v = self.start("--records", 100000, "--sensor", 3, "--per-line", 20, "--gap", 0)
        waits = []
        deadline = time.monotonic() + 600
        ended = []
        while not ended:
            self.assertLess(time.monotonic(), deadline, "the download did not end")
            for _ in range(20):
                begin = time.monotonic()
                v.cmd("ping")
                waits.append(time.monotonic() - begin)
            begin = time.monotonic()
            ended = told(v)
            waits.append(time.monotonic() - begin)
        self.assertTrue(sim.seen("replies sent"), "told before the last record was sent")
        self.assertEqual(ended, ["The logger held 100000 records; the first 16000 were kept."])
        waits.sort()
        median, p99 = statistics.median(waits), waits[int(0.99 * (len(waits) - 1))]
        sys_note = "median %.1f ms, p99 %.1f ms, worst %.1f ms over %d calls" % (
            1000 * median, 1000 * p99, 1000 * waits[-1], len(waits))
        print(sys_note)
        self.assertLess(median, 0.1, sys_note)
        self.assertLess(p99, 0.1, sys_note)

        # The store full and shown: 16,000 rows, the chart drawn once with both channels.
        self.assertEqual(v.table_size(TABLE_WINDOW, TABLE), (16000, 5))
        last = v.table_row(TABLE_WINDOW, TABLE, 16000)
        self.assertEqual(last[0], "16000")
        self.assertTrue(0 <= float(last[4]) <= 100, last)
        series, points = v.graph(MAIN, e2e.CHART)
        self.assertEqual(points, 2 * 16000)
        self.assertEqual(v.value(MAIN, SETTINGS_LINE),
                         "100000 Records (Temperature + Humidity) , Rate = 10 sec., Unit = Metric(oC)")
        self.assertExitsCleanly(v)

    def test_a_temperature_only_logger_shows_no_humidity(self):
        # A two-channel model whose records carry the temperature alone; 20,000 of them fill
        # slots past 16,000, where the temperatures lie in the humidity's room.
        sim, v = self.start("--records", 20000, "--sensor", 1, "--device", "41674V1.2", "--per-line", 20,
                            "--gap", 0, table_open=False)
        e2e.wait_for("the end of the download", lambda: sim.seen("replies sent"), timeout=120)
        e2e.wait_for("the store", lambda: v.graph(MAIN, e2e.CHART)[1] == 20000, timeout=60, interval=0.1)
        self.assertEqual(v.value(MAIN, SETTINGS_LINE),
                         "20000 Records (Temperature) , Rate = 10 sec., Unit = Metric(oC)")
        v.press(MAIN, e2e.DATA_TABLE)
        self.assertEqual(v.table_size(TABLE_WINDOW, TABLE), (20000, 5))
        for row in (1, 15999, 16000, 16001, 20000):
            cells = v.table_row(TABLE_WINDOW, TABLE, row)
            self.assertEqual(cells[0], str(row))
            self.assertTrue(15 < float(cells[3]) < 30, cells)
            self.assertEqual(cells[4], "", "row %d shows a humidity" % row)

        # The report: no humidity column; the workbook: no humidity values.
        text = self.report(v, "15999-16002")
        self.assertNotIn("RH%", text)
        lines = [l.split() for l in text.splitlines() if re.match(r"^\s*1[56]\d\d\d\s", l)]
        self.assertEqual([l[0] for l in lines], ["15999", "16000", "16001", "16002"], text)
        for l in lines:
            self.assertEqual(len(l), 4, l)  # number, date, time, temperature
        before = set(os.listdir(self.workdir))
        v.press(MAIN, e2e.EXCEL)
        book = e2e.wait_for("the workbook", lambda: [n for n in set(os.listdir(self.workdir)) - before
                                                    if n.endswith(".xlsx")], timeout=60)
        sheet = openpyxl.load_workbook(self.path(book[0]), read_only=True).active
        rows = [r for r in sheet.iter_rows(values_only=True)]
        self.assertEqual(rows[0][:5], ("No.", "Date", "Time", "Temp.(C)", "RH(%)"))
        body = [r for r in rows[1:] if r[0] is not None]
        self.assertEqual(len(body), 20000)
        self.assertEqual([r for r in body if len(r) > 4 and r[4] not in (None, "")][:3], [])
        self.assertEqual(told(v), [])
        self.assertExitsCleanly(v)

    def stopped_download(self, options, event, sent):
        """4,000 records, about 130 a second, cut after `sent` (near the 5 s mark)."""
        sim, v = self.start("--records", 4000, "--sensor", 3, "--per-line", 20, "--gap", 150, *options)
        e2e.wait_for("the cut", lambda: sim.seen(event), timeout=60, interval=0.05)
        # Nothing drawn or told while the line may still bring records.
        self.assertEqual(told(v), [])
        self.assertEqual(v.table_size(TABLE_WINDOW, TABLE)[0], 0)
        # The program's seconds from here: told within ten of them.
        ticks = 0
        while not told(v):
            self.assertLess(ticks, 10, "not told within 10 s")
            v.cmd("tick")
            ticks += 1
        got = told(v)
        m = re.match(r"The download stopped after (\d+) of 4000 records\.$", got[0])
        self.assertTrue(m, got)
        received = int(m.group(1))
        self.assertGreater(received, 0)
        self.assertLessEqual(received, sent)
        # Every record received is shown: in the table and on the chart.
        self.assertEqual(v.table_size(TABLE_WINDOW, TABLE)[0], received)
        self.assertEqual(v.table_row(TABLE_WINDOW, TABLE, received)[0], str(received))
        self.assertEqual(v.graph(MAIN, e2e.CHART)[1], 2 * received)
        for _ in range(10):
            v.cmd("tick")
        self.assertEqual(len(told(v)), 1, "told once")
        self.assertExitsCleanly(v)
        return received

    def test_an_unplug_during_a_download_is_told(self):
        self.stopped_download(["--unplug-after", 660], "unplugged", 660)

    def test_a_meter_that_falls_silent_during_a_download_is_told(self):
        self.assertEqual(self.stopped_download(["--stop-after", 660], "silent", 660), 660)

    def test_a_settings_reply_that_announces_more_than_comes_is_told(self):
        self.assertEqual(self.stopped_download(["--records", 660, "--announce", 8000], "replies sent", 660), 660)

    def test_counts_count_records(self):
        sim, v = self.start("--records", 3000, "--sensor", 3, "--per-line", 20, "--gap", 0)
        e2e.wait_for("3000 rows", lambda: v.table_size(TABLE_WINDOW, TABLE)[0] == 3000, timeout=60, interval=0.1)
        self.assertEqual(v.value(MAIN, SETTINGS_LINE),
                         "3000 Records (Temperature + Humidity) , Rate = 10 sec., Unit = Metric(oC)")
        text = self.report(v, "1-2")
        self.assertIn("Total=3000 Records", text)
        self.assertEqual(told(v), [])
        self.assertExitsCleanly(v)

    def test_a_fahrenheit_download_has_a_fahrenheit_title(self):
        sim, v = self.start("--records", 10, "--sensor", 3, "--unit", "I", "--per-line", 5, "--gap", 0)
        e2e.wait_for("10 rows", lambda: v.table_size(TABLE_WINDOW, TABLE)[0] == 10, timeout=30, interval=0.1)
        self.assertEqual(v.fields("titles %d %d" % (TABLE_WINDOW, TABLE)), ["No.", "Date", "Time", "Temp.(oF)", "RH(%)"])
        self.assertTrue(60 < float(v.table_row(TABLE_WINDOW, TABLE, 1)[3]) < 80)
        self.assertExitsCleanly(v)

    def test_an_empty_report_is_not_sent(self):
        self.start_sim("--interval", 0)
        self.write_ports()
        v = self.start_vetra(tick_ms=0)
        v.press(MAIN, e2e.DATA_TABLE)
        pdf = self.path("empty.pdf")
        v.cmd("answer-print " + pdf)
        v.press(TABLE_WINDOW, e2e.TABLE_PRINT)
        popups = v.popups()
        self.assertEqual([(p["kind"], p["text"]) for p in popups],
                         [("message", "There are no logger records to print.")])
        self.assertFalse(os.path.exists(pdf) and os.path.getsize(pdf) > 0)
        self.assertExitsCleanly(v)


if __name__ == "__main__":
    e2e.main()
