"""Journey 2: a logger download of 2,000 two-channel records; the data-table window lists
them; the record-table report goes to a PDF."""

import datetime
import os
import re
import subprocess

import vetra_e2e as e2e
from vetra_e2e import MAIN, TABLE_WINDOW, TABLE

RECORDS = 2000
RATE = 10


class LoggerJourney(e2e.JourneyCase):
    def test_logger_download(self):
        # Twenty records a reply line (102 lines), a line every 150 ms, about what a 200-byte
        # line takes at 19200 baud: the download takes about 15 seconds. No reading lines:
        # the logger alone talks. (Lines sent back to back: journey_receive.)
        sim = self.start_sim("--records", RECORDS, "--sensor", 3, "--rate", RATE, "--per-line", 20,
                             "--gap", 150, "--interval", 0, "--id", "ROOM7")
        self.write_ports()
        v = self.start_vetra(tick_ms=0)

        # The data-table window open before the download: it fills as the records come.
        v.press(MAIN, e2e.DATA_TABLE)
        self.assertTrue(v.shown(TABLE_WINDOW))
        self.assertEqual(v.table_size(TABLE_WINDOW, TABLE)[0], 0)

        # Start/Pause queues the download request; the next tick sends it.
        v.press(MAIN, e2e.START_PAUSE)
        v.cmd("tick")
        e2e.wait_for("the download request", lambda: sim.seen("rx D"), timeout=10)
        e2e.wait_for("the identity reply", lambda: "ROOM7" in v.value(MAIN, 16), timeout=10)

        # The open window fills as the download completes (polled with cheap reads only:
        # a busy program loses reply lines).
        e2e.wait_for("%d rows in the data table" % RECORDS,
                     lambda: v.table_size(TABLE_WINDOW, TABLE)[0] == RECORDS, timeout=30, interval=0.1)
        self.assertEqual(v.table_row(TABLE_WINDOW, TABLE, RECORDS)[0], str(RECORDS))
        # Opened after the download: the logger's own columns.
        v.press(TABLE_WINDOW, e2e.TABLE_EXIT)
        self.assertFalse(v.shown(TABLE_WINDOW))
        v.press(MAIN, e2e.DATA_TABLE)
        self.assertEqual(v.table_size(TABLE_WINDOW, TABLE), (RECORDS, 5))
        self.assertEqual(v.fields("titles %d %d" % (TABLE_WINDOW, TABLE)), ["No.", "Date", "Time", "Temp.(oC)", "RH(%)"])
        self.assertEqual(v.value(MAIN, 16), "ID1=ROOM7")
        self.assertEqual(v.value(MAIN, 20),
                         "%d Records (Temperature + Humidity) , Rate = %d sec., Unit = Metric(oC)" % (RECORDS, RATE))
        first, last = v.table_row(TABLE_WINDOW, TABLE, 1), v.table_row(TABLE_WINDOW, TABLE, RECORDS)
        self.assertEqual((first[0], last[0]), ("1", str(RECORDS)))
        for row in (first, last):
            self.assertTrue(-40 < float(row[3]) < 100, row)
            self.assertTrue(0 <= float(row[4]) <= 100, row)
        # Record times follow on at the logger's interval.
        start = datetime.datetime.strptime(first[1] + " " + first[2], "%Y-%m-%d %H:%M:%S")
        end = datetime.datetime.strptime(last[1] + " " + last[2], "%Y-%m-%d %H:%M:%S")
        self.assertEqual((end - start).total_seconds(), (RECORDS - 1) * RATE)

        # The chart: both channels, every record.
        series, points = v.graph(MAIN, e2e.CHART)
        self.assertGreaterEqual(points, 2 * RECORDS)

        # The record-table report, every record, to a PDF.
        pdf = self.path("records.pdf")
        v.cmd("answer-print " + pdf)
        v.cmd("answer-prompt ")  # empty range: every record
        v.press(TABLE_WINDOW, e2e.TABLE_PRINT)
        e2e.wait_for("the report", lambda: os.path.exists(pdf) and os.path.getsize(pdf) > 0, timeout=30)
        popups = v.popups()
        self.assertEqual([p["kind"] for p in popups], ["prompt", "message"], popups)
        self.assertEqual(popups[1]["text"], "The records have been sent to the printer.")
        text = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True, text=True, check=True).stdout
        numbers = {int(m.group(1)) for m in re.finditer(r"^\s*(\d+)\s+\S", text, re.M)}
        self.assertTrue(set(range(1, RECORDS + 1)) <= numbers,
                        "every record in the report; missing e.g. %s" % sorted(set(range(1, RECORDS + 1)) - numbers)[:5])
        info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True, check=True).stdout
        pages = int(re.search(r"Pages:\s+(\d+)", info).group(1))
        self.assertGreater(pages, 10, "2,000 records take many pages")

        self.assertExitsCleanly(v)


if __name__ == "__main__":
    e2e.main()
