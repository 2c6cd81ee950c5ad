"""A screenshot of the main window under a virtual X server (1920 x 1080) after some live
samples: the chart, the readings and the status line are there; then one with the
data-table window open. The pictures are kept as main-window.png and data-table.png in
VETRA_E2E_OUT (else the working folder) for a person to look at, with the table's rows
in main-window.txt."""

import os
import shutil
import subprocess
import unittest

import vetra_e2e as e2e
from vetra_e2e import MAIN

SAMPLES = 8


@unittest.skipUnless(shutil.which("Xvfb") and shutil.which("import"), "needs Xvfb and ImageMagick")
class Screenshot(e2e.JourneyCase):
    def setUp(self):
        super().setUp()
        # A display of our own: Xvfb picks a free number and writes it to us.
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                                     pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            number = f.readline().strip()
        self.assertTrue(number.isdigit(), "Xvfb gave no display")
        self.display = ":" + number

    def tearDown(self):
        super().tearDown()
        self.xvfb.terminate()
        self.xvfb.wait(10)

    def test_main_window_after_live_samples(self):
        self.start_sim("--kind", 1, "--interval", 20)
        self.write_ports()
        # The X keyboard library hands strndup a name that is not NUL-terminated within its
        # buffer; strict string checks flag that inside the system library, not in ours.
        asan = os.environ.get("ASAN_OPTIONS", "")
        env = {"QT_QPA_PLATFORM": "xcb", "DISPLAY": self.display,
               "ASAN_OPTIONS": (asan + ":" if asan else "") + "strict_string_checks=0"}
        v = self.start_vetra(tick_ms=100, env=env)
        e2e.wait_for("%d samples" % SAMPLES, lambda: (v.record_count() or 0) >= SAMPLES, timeout=30)
        left, top, width, height = v.geometry(MAIN)
        # No pause: Start/Pause sends D, and the logger's answer would redraw chart and table.
        out = os.environ.get("VETRA_E2E_OUT") or self.workdir
        shot = os.path.join(out, "main-window.png")
        subprocess.run(["import", "-display", self.display, "-window", "root", shot], check=True, timeout=30)

        from PIL import Image
        with Image.open(shot) as im:
            self.assertEqual(im.size, (1920, 1080))
            window = im.convert("RGB").crop((left, top, left + width, top + height))
            colours = window.getcolors(maxcolors=1 << 20)
            self.assertTrue(colours is None or len(colours) > 50, "the window is drawn, not blank")
            outside = im.convert("RGB").crop((left + width + 20, top + height + 40, 1920, 1080)).getcolors(maxcolors=16)
            self.assertIsNotNone(outside, "nothing but the window is on the screen")
        # What the picture should show, for the person who looks at it.
        with open(os.path.join(out, "main-window.txt"), "w") as f:
            for row in v.table_rows(e2e.TABLE_WINDOW, e2e.TABLE):
                f.write("\t".join(row) + "\n")
        # The data-table window over it.
        v.press(MAIN, e2e.DATA_TABLE)
        self.assertTrue(v.shown(e2e.TABLE_WINDOW))
        v.cmd("ping")
        subprocess.run(["import", "-display", self.display, "-window", "root", os.path.join(out, "data-table.png")],
                       check=True, timeout=30)
        self.assertExitsCleanly(v)


if __name__ == "__main__":
    e2e.main()
