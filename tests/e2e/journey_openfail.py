"""Journey: record files that cannot be read whole, and saves that do not end. A disk error
part way through an Open (strace makes the 10th read of the file fail) while live samples
are shown; a copy cut short in a line and a file of 64,500 records; the program killed
between a save's temporary file and its rename, then the next save; a save through a link
to a file that does not exist yet."""

import os
import shutil
import subprocess
import unittest

import vetra_e2e as e2e
from vetra_e2e import MAIN, TABLE_WINDOW, TABLE

from journey_records import record_file

SAMPLES = 6
STRACE = shutil.which("strace")
# The leak check cannot run in a traced process; everything else of the sanitizers does.
UNDER_PTRACE = {"ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0"}


def strace_works():
    """Whether strace may trace a child here (ptrace can be forbidden in a container)."""
    if not STRACE:
        return False
    r = subprocess.run([STRACE, "-qq", "-o", os.devnull, "true"], capture_output=True)
    return r.returncode == 0


class OpenFailJourney(e2e.JourneyCase):
    def open(self, v, path):
        v.cmd("answer-file " + path)
        v.press(MAIN, e2e.OPEN)

    def save(self, v, path):
        v.cmd("answer-file " + path)
        v.press(MAIN, e2e.SAVE)

    def messages(self, v, start):
        return [p for p in v.popups(start) if p["kind"] == "message"]

    def shown(self, v):
        return (v.table_rows(TABLE_WINDOW, TABLE), v.graph(MAIN, e2e.CHART), v.label(MAIN, e2e.START_PAUSE))

    @unittest.skipUnless(strace_works(), "strace cannot trace here")
    def test_a_read_error_keeps_the_live_samples(self):
        big = self.path("big.txt")
        with open(big, "wb") as f:
            f.write(record_file(1, 64000))
        self.start_sim("--kind", 1, "--interval", 5)
        self.write_ports()
        # The 10th read of that file fails as a failing disk makes it fail; later reads work.
        wrapper = [STRACE, "-f", "-qq", "-o", os.devnull, "-P", big, "-e", "trace=read",
                   "-e", "inject=read:error=EIO:when=10"]
        v = self.start_vetra(tick_ms=0, wrapper=wrapper, env=UNDER_PTRACE)
        v.tick_until("%d samples" % SAMPLES, lambda: v.record_count() == SAMPLES)
        before = self.shown(v)
        self.assertEqual(len(before[0]), SAMPLES)

        start = v.popup_count()
        self.open(v, big)
        self.assertEqual(v.value(MAIN, e2e.STATUS), "Open file failed.")
        texts = [m["text"] for m in self.messages(v, start)]
        self.assertEqual(texts, ["Cannot read %s: Input/output error. The file was not opened; "
                                 "the records shown before are kept." % big])
        self.assertEqual(self.shown(v), before)
        # What a save writes now is the live samples, not the part of the file read.
        self.save(v, self.path("live.txt"))
        self.assertEqual(v.value(MAIN, e2e.STATUS), "Save file completed.")
        lines = e2e.read_bytes(self.path("live.txt")).split(b"\r\n")
        self.assertEqual(len(lines), SAMPLES + 2, lines[:3])
        # Sampling goes on into the same series.
        v.tick_until("one more sample", lambda: v.record_count() == SAMPLES + 1)
        self.assertEqual(v.table_size(TABLE_WINDOW, TABLE), (SAMPLES + 1, 6))

        # The disk reads again: the same file opens whole, without a word.
        start = v.popup_count()
        self.open(v, big)
        self.assertEqual(v.value(MAIN, e2e.STATUS), "Open file completed.")
        self.assertEqual(v.table_size(TABLE_WINDOW, TABLE), (64000, 6))
        self.assertEqual(self.messages(v, start), [])
        self.assertExitsCleanly(v)

    def test_files_with_records_not_read_tell_their_counts(self):
        v = self.start_vetra(tick_ms=0)
        whole = record_file(1, 100)
        # A copy cut inside the CO2 of record 52.
        at = 0
        for _ in range(52):
            at = whole.index(b"\n", at) + 1
        cut = whole.index(b"ppm", at) - 2
        cases = [
            ("cut.txt", whole[:cut], 51,
             "Only 51 of the 100 records that %s names (Total_Records) were read.\n"
             "The last line, line 53, has no line end: the file was cut short or is still being "
             "written. That line was not read."),
            ("big.txt", record_file(1, 64500), 64000,
             "Only 64000 of the 64500 records that %s names (Total_Records) were read.\n"
             "The 500 records numbered above 64000 were not read: the program holds 64000 records."),
        ]
        for name, data, rows, text in cases:
            with self.subTest(name):
                with open(self.path(name), "wb") as f:
                    f.write(data)
                start = v.popup_count()
                self.open(v, self.path(name))
                self.assertEqual(v.value(MAIN, e2e.STATUS), "Open file completed.")
                self.assertEqual(v.table_size(TABLE_WINDOW, TABLE), (rows, 6))
                self.assertEqual(v.table_row(TABLE_WINDOW, TABLE, rows)[0], str(rows))
                popups = self.messages(v, start)
                self.assertEqual([(p["title"], p["text"]) for p in popups], [("Warning", text % self.path(name))])
        self.assertExitsCleanly(v)

    @unittest.skipUnless(strace_works(), "strace cannot trace here")
    def test_a_killed_save_leaves_nothing_after_the_next(self):
        with open(self.path("three.txt"), "wb") as f:
            f.write(record_file(1, 3))
        earlier = b"#1 the user's earlier file\r\n"
        target = self.path("saved.txt")
        with open(target, "wb") as f:
            f.write(earlier)
        # The program is killed as its save renames the temporary file over the target: the
        # first rename it makes.
        wrapper = [STRACE, "-f", "-qq", "-o", os.devnull, "-e", "trace=rename,renameat,renameat2",
                   "-e", "inject=rename,renameat,renameat2:signal=KILL:when=1"]
        v = self.start_vetra(tick_ms=0, wrapper=wrapper, env=UNDER_PTRACE)
        self.open(v, self.path("three.txt"))
        v.cmd("answer-confirm 1")
        v.cmd("answer-file " + target)
        with self.assertRaises(AssertionError):  # the hook's connection ends with the program
            v.press(MAIN, e2e.SAVE)
        v.wait_exit()
        left = [n for n in os.listdir(self.workdir) if n.startswith(".save-") and n.endswith(".tmp")]
        self.assertEqual(len(left), 1, os.listdir(self.workdir))
        self.assertEqual(e2e.read_bytes(self.path(left[0])), record_file(1, 3))
        self.assertEqual(e2e.read_bytes(target), earlier)

        # The next save into the folder, of another file, removes the leftover.
        v = self.start_vetra(tick_ms=0)
        self.open(v, self.path("three.txt"))
        self.save(v, self.path("other.txt"))
        self.assertEqual(v.value(MAIN, e2e.STATUS), "Save file completed.")
        self.assertEqual([n for n in os.listdir(self.workdir) if n.startswith(".save-")], [])
        self.assertEqual(e2e.read_bytes(target), earlier)
        self.assertEqual(e2e.read_bytes(self.path("other.txt")), record_file(1, 3))
        self.assertExitsCleanly(v)

    def test_a_save_through_a_dangling_link(self):
        with open(self.path("three.txt"), "wb") as f:
            f.write(record_file(1, 3))
        os.mkdir(self.path("runs"))
        os.symlink("runs/today.txt", self.path("latest.txt"))
        v = self.start_vetra(tick_ms=0)
        self.open(v, self.path("three.txt"))
        self.save(v, self.path("latest.txt"))
        self.assertEqual(v.value(MAIN, e2e.STATUS), "Save file completed.")
        self.assertTrue(os.path.islink(self.path("latest.txt")))
        self.assertEqual(os.readlink(self.path("latest.txt")), "runs/today.txt")
        self.assertEqual(e2e.read_bytes(self.path("runs/today.txt")), record_file(1, 3))
        self.assertExitsCleanly(v)


if __name__ == "__main__":
    e2e.main()
