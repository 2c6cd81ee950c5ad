"""Journey: record files as a user meets them. A 64,000-record file opened and saved again
in both layouts, a full disk (a small tmpfs, as root), a name longer than 260 bytes, a link
to /dev/zero and a FIFO opened, a CO file followed by a CO2 file, and the program started
without its resource file."""

import os
import shutil
import subprocess
import tempfile
import unittest

import vetra_e2e as e2e
from vetra_e2e import MAIN, TABLE_WINDOW, TABLE

RECORDS = 64000
HUMIDITY_DISPLAY = 34


def record_file(kind, count):
    """A tab-layout file as the program writes it: CO2 (kind 1) or CO (kind 4) records."""
    heads = {1: "#1\tY - M - D \tH : M : S \t  Temp.    RH\t    CO2\r\n",
             4: "#4\tY - M - D \tH : M : S \t  Temp.    CO\r\n"}
    lines = [heads[kind]]
    for i in range(count):
        secs = 8 * 3600 + i * 10
        day, secs = 1 + secs // 86400, secs % 86400
        fields = "%5d\t2024-07-%02d\t%02d:%02d:%02d   \t%6.1fc " % (
            i + 1, day, secs // 3600, secs // 60 % 60, secs % 60, 20 + (i % 100) / 10)
        if kind == 1:
            fields += "%6.1f%% %6.0fppm\t" % (40 + (i % 300) / 10, 400 + i % 1000)
        else:
            fields += "%6.0fppm\t" % (i % 500)
        end = "\r\n"
        if i == 0:
            end = "  MACHINE_SERIAL = %s\r\n" % ("416xx" if kind == 1 else "403xx")
        elif i == 1:
            end = "  Total_Records= %d\r\n" % count
        lines.append(fields + end)
    return "".join(lines).encode()


class RecordsJourney(e2e.JourneyCase):
    def setUp(self):
        super().setUp()
        self.v = self.start_vetra(tick_ms=0)

    def open(self, path):
        self.v.cmd("answer-file " + path)
        self.v.press(MAIN, e2e.OPEN)

    def save(self, path, confirm=False):
        if confirm:
            self.v.cmd("answer-confirm 1")
        self.v.cmd("answer-file " + path)
        self.v.press(MAIN, e2e.SAVE)

    def messages(self, start):
        return [p for p in self.v.popups(start) if p["kind"] == "message"]

    def test_open_then_save_keeps_every_record(self):
        original = record_file(1, RECORDS)
        with open(self.path("big.txt"), "wb") as f:
            f.write(original)
        self.open(self.path("big.txt"))
        self.assertEqual(self.v.value(MAIN, e2e.STATUS), "Open file completed.")
        self.assertEqual(self.v.table_size(TABLE_WINDOW, TABLE), (RECORDS, 6))
        self.save(self.path("big.csv"))
        self.assertEqual(self.v.value(MAIN, e2e.STATUS), "Save file completed.")
        self.save(self.path("copy.txt"))
        self.assertEqual(e2e.read_bytes(self.path("copy.txt")), original)
        csv = e2e.read_bytes(self.path("big.csv")).split(b"\r\n")
        self.assertEqual(len(csv), RECORDS + 2)  # header, records, and the empty rest
        self.assertTrue(csv[RECORDS].startswith(b"64000,\t2024-07-08 , "), csv[RECORDS])

    def test_a_full_disk_destroys_nothing(self):
        if os.geteuid() != 0:
            self.skipTest("mounting a tmpfs needs root")
        disk = self.path("disk")
        os.mkdir(disk)
        if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", disk]).returncode != 0:
            self.skipTest("no tmpfs can be mounted here")
        try:
            with open(self.path("big.txt"), "wb") as f:
                f.write(record_file(1, RECORDS))
            earlier = b"#1 the user's earlier file\r\n"
            with open(os.path.join(disk, "earlier.txt"), "wb") as f:
                f.write(earlier)
            self.open(self.path("big.txt"))
            start = self.v.popup_count()
            self.save(os.path.join(disk, "earlier.txt"), confirm=True)
            self.assertEqual(self.v.value(MAIN, e2e.STATUS), "Save file failed.")
            self.save(os.path.join(disk, "new.csv"))
            self.assertEqual(self.v.value(MAIN, e2e.STATUS), "Save file failed.")
            self.assertEqual(e2e.read_bytes(os.path.join(disk, "earlier.txt")), earlier)
            self.assertEqual(sorted(os.listdir(disk)), ["earlier.txt"])
            texts = [m["text"] for m in self.messages(start)]
            self.assertEqual(len(texts), 2, texts)
            self.assertIn("earlier.txt: No space left on device", texts[0])
            self.assertIn("new.csv: No space left on device", texts[1])
        finally:
            subprocess.run(["umount", disk], check=False)

    def test_long_names_and_special_files(self):
        with open(self.path("small.txt"), "wb") as f:
            f.write(record_file(1, 3))
        self.open(self.path("small.txt"))
        # A 269-byte path: written whole, the file named by its first 260 bytes untouched.
        folder = self.workdir
        while len(folder) < 240:
            folder = os.path.join(folder, "abcdefghij")
            os.mkdir(folder)
        long_path = os.path.join(folder, "n" * (269 - len(folder) - 5) + ".txt")
        self.assertEqual(len(long_path.encode()), 269)
        with open(long_path[:260], "w") as f:
            f.write("another file")
        self.save(long_path)
        self.assertEqual(self.v.value(MAIN, e2e.STATUS), "Save file completed.")
        self.assertEqual(e2e.read_bytes(long_path), e2e.read_bytes(self.path("small.txt")))
        self.assertEqual(e2e.read_text(long_path[:260]), "another file")

        # A link to /dev/zero and a FIFO: refused at once, the rows kept.
        os.symlink("/dev/zero", self.path("zero.txt"))
        os.mkfifo(self.path("pipe.txt"))
        for name in ("zero.txt", "pipe.txt"):
            start = self.v.popup_count()
            self.open(self.path(name))
            texts = [m["text"] for m in self.messages(start)]
            self.assertEqual(texts, ["Cannot open %s: not a regular file" % self.path(name)])
            self.assertEqual(self.v.table_size(TABLE_WINDOW, TABLE), (3, 6))

    def test_a_co2_file_after_a_co_file(self):
        with open(self.path("co.txt"), "wb") as f:
            f.write(record_file(4, 5))
        with open(self.path("co2.txt"), "wb") as f:
            f.write(record_file(1, 5))
        self.open(self.path("co.txt"))
        self.assertEqual(self.v.fields("titles %d %d" % (TABLE_WINDOW, TABLE))[4], "CO(ppm)")
        self.assertEqual(self.v.cmd("dimmed %d %d" % (MAIN, HUMIDITY_DISPLAY)), "1")
        self.open(self.path("co2.txt"))
        self.assertEqual(self.v.fields("titles %d %d" % (TABLE_WINDOW, TABLE))[4], "RH(%)")
        self.assertEqual(self.v.cmd("dimmed %d %d" % (MAIN, HUMIDITY_DISPLAY)), "0")


class NoResourceFile(unittest.TestCase):
    def test_the_missing_file_is_named(self):
        folder = tempfile.mkdtemp(prefix="vetra-e2e-nores-", dir=os.environ.get("VETRA_E2E_TMP") or None)
        try:
            program = os.path.join(folder, "vetra")
            shutil.copy(e2e.ARGS.vetra, program)
            env = dict(os.environ, QT_QPA_PLATFORM="offscreen", HOME=folder)
            env["ASAN_OPTIONS"] = "detect_leaks=0"
            r = subprocess.run([program], cwd=folder, env=env, capture_output=True, text=True, timeout=60)
            self.assertEqual(r.returncode, 255)  # -1
            lines = [l for l in r.stderr.splitlines() if l.startswith("Vetra:")]
            self.assertEqual(lines, ["Vetra: %s: the resource file is missing" % os.path.join(folder, "Vetra.UIR")],
                             r.stderr)
        finally:
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    e2e.main()
