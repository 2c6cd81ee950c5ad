"""Desktops in other languages: the program starts under every locale that localedef makes,
also those whose language has a dotless i (tr_TR in UTF-8 and ISO-8859-9, az_AZ, and a
Turkish LC_CTYPE alone), where the C library does not lower I to i. It finds its resource
file Vetra.UIR as Vetra.uir and reads a comports.ini written in small letters.

The locales are compiled into the test's own folder (localedef, from the `locales` package)
and named to the program through LOCPATH, so nothing outside the test changes."""

import os
import shutil
import subprocess
import tempfile

import vetra_e2e as e2e
from vetra_e2e import MAIN, TABLE_WINDOW, TABLE

SAMPLES = 3

# (input, charmap, how the program is given it)
LOCALES = [
    ("tr_TR", "UTF-8", "all"),
    ("tr_TR", "ISO-8859-9", "all"),
    ("az_AZ", "UTF-8", "all"),
    ("tr_TR", "UTF-8", "ctype"),  # only LC_CTYPE Turkish, the rest C
    ("de_DE", "UTF-8", "all"),
    ("fr_FR", "UTF-8", "all"),
    ("ja_JP", "UTF-8", "all"),
    ("C", None, "all"),
]
DOTLESS_I = ("tr_TR", "az_AZ")

# What the C library's tolower makes of I under the locale the environment names.
PROBE = ("import ctypes, locale; locale.setlocale(locale.LC_ALL, ''); "
         "print(ctypes.CDLL(None).tolower(ord('I')))")


class TurkishJourney(e2e.JourneyCase):
    @classmethod
    def setUpClass(cls):
        cls.locales = tempfile.mkdtemp(prefix="vetra-locales-", dir=os.environ.get("VETRA_E2E_TMP") or None)
        for source, charmap in sorted({(s, c) for s, c, _ in LOCALES if c}):
            name = "%s.%s" % (source, charmap)
            r = subprocess.run(["localedef", "-i", source, "-f", charmap, os.path.join(cls.locales, name)],
                               capture_output=True, text=True)
            if not os.path.isdir(os.path.join(cls.locales, name)):
                raise AssertionError("localedef (package locales) could not make %s:\n%s%s" % (name, r.stdout, r.stderr))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.locales, ignore_errors=True)

    def environment(self, source, charmap, how):
        name = "%s.%s" % (source, charmap) if charmap else source
        if how == "ctype":
            env = {"LOCPATH": self.locales, "LANG": "C", "LC_ALL": "", "LC_CTYPE": name}
        else:
            env = {"LOCPATH": self.locales, "LANG": name, "LC_ALL": name}
        # The locale is in force: a program started so has the C library's case rules of it.
        probe = subprocess.run(["/usr/bin/python3", "-c", PROBE], env=dict(os.environ, **env),
                               capture_output=True, text=True)
        self.assertEqual(probe.returncode, 0, "%s is not in force:\n%s" % (name, probe.stderr))
        if source in DOTLESS_I:
            self.assertNotEqual(probe.stdout.strip(), str(ord("i")), "%s lowers I to i" % name)
        return env

    def test_every_locale_starts_and_reads_its_ports(self):
        root = self.workdir
        for source, charmap, how in LOCALES:
            # A working folder of its own for each start, named by the locale (a failure
            # keeps it and names it).
            self.workdir = os.path.join(root, "%s.%s-%s" % (source, charmap or "", how))
            os.makedirs(self.workdir)
            env = self.environment(source, charmap, how)
            sim = self.start_sim("--kind", 1, "--interval", 5)
            self.write_ports()
            with open(self.path("comports.ini"), "w") as f:
                f.write("[ports]\ncom%d = %s\nscandevices = no\n" % (e2e.COM_NUMBER, self.path("meter")))
            v = self.start_vetra(tick_ms=0, env=env)
            # The samples come from COM7: the keys in small letters were read.
            v.tick_until("%d samples" % SAMPLES, lambda: v.record_count() == SAMPLES)
            v.press(MAIN, e2e.START_PAUSE)
            self.assertRegex(v.value(MAIN, e2e.TEMPERATURE), r"^-?\d+\.\dc$")
            self.assertRegex(v.value(MAIN, e2e.THIRD), r"^\d+ppm$")
            self.assertEqual(len(v.table_rows(TABLE_WINDOW, TABLE)), SAMPLES)
            self.assertEqual([p for p in v.popups() if p["kind"] == "message"], [])
            self.assertExitsCleanly(v)
            sim.stop()
        self.workdir = root


if __name__ == "__main__":
    e2e.main()
