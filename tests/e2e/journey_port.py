"""The communication dialog end to end: choose a pseudo-terminal's port, press OK, and lines
from it arrive; restart, and the saved port is the one opened first; the dialog then opens
on it, and OK without a change keeps it. A port another program holds is reported as busy. The timer runs for
real here (sped up), unlike the other journeys."""

import os

import vetra_e2e as e2e
from vetra_e2e import MAIN, COMM

OTHER = 3  # a second meter on another port, which a scan of COM1 up would find first


class PortDialogJourney(e2e.JourneyCase):
    def test_choose_port_then_restart(self):
        self.start_sim("--kind", 1, "--interval", 10)  # the CO2 meter, on COM7
        other_dir = self.path("other")  # the second meter keeps its link in a folder of its own
        os.mkdir(other_dir)
        other = e2e.MeterSim(other_dir, "--kind", 0, "--interval", 10)
        self._procs.append(other)
        with open(self.path("comports.ini"), "w") as f:
            f.write("[Ports]\nCOM%d = %s\nCOM%d = %s\n" % (OTHER, other.link, e2e.COM_NUMBER, self.path("meter")))

        # No saved state: no port is opened, so no sample comes.
        v = self.start_vetra(tick_ms=40)
        e2e.wait_for("the warning of a silent port",
                     lambda: any(p["text"] == "Please Check Com Port !!" for p in v.popups()), timeout=20)
        self.assertIsNone(v.record_count())

        # The dialog: COM7, OK; lines come in and samples follow.
        v.press(MAIN, e2e.PORT_SETTINGS)
        self.assertTrue(v.shown(COMM))
        try:
            listing = v.value(COMM, 11)  # the devices beside the port numbers, where shown
        except e2e.HookError:
            listing = None
        if listing is not None:
            self.assertIn("COM%d  %s" % (e2e.COM_NUMBER, self.path("meter")), listing)
        v.set(COMM, e2e.COMM_PORT, e2e.COM_NUMBER)
        v.press(COMM, e2e.COMM_OK)
        self.assertFalse(v.shown(COMM))
        e2e.wait_for("samples from COM%d" % e2e.COM_NUMBER, lambda: (v.record_count() or 0) >= 2, timeout=20)
        self.assertRegex(v.value(MAIN, e2e.THIRD), r"^\d+ppm$", "the CO2 meter's readings")
        self.assertIn("control5 = %d" % e2e.COM_NUMBER, e2e.read_text(self.path("Vetra.ini")))
        self.assertExitsCleanly(v)

        # Restart: the saved COM7 is opened, not the first port a scan would find.
        v = self.start_vetra(tick_ms=40)
        e2e.wait_for("samples after the restart", lambda: (v.record_count() or 0) >= 2, timeout=20)
        self.assertRegex(v.value(MAIN, e2e.THIRD), r"^\d+ppm$", "the CO2 meter on the saved port")
        self.assertEqual([p for p in v.popups() if p["text"] != "Please Check Com Port !!"], [])

        # The dialog opens on the port in use; OK without a change keeps it.
        v.press(MAIN, e2e.PORT_SETTINGS)
        self.assertEqual(v.value(COMM, e2e.COMM_PORT), str(e2e.COM_NUMBER))
        v.press(COMM, e2e.COMM_OK)
        self.assertFalse(v.shown(COMM))
        count = v.record_count()
        e2e.wait_for("samples after OK", lambda: (v.record_count() or 0) >= count + 2, timeout=20)
        self.assertRegex(v.value(MAIN, e2e.THIRD), r"^\d+ppm$", "still the CO2 meter")
        self.assertEqual([p for p in v.popups() if p["text"] != "Please Check Com Port !!"], [])
        self.assertIn("control5 = %d" % e2e.COM_NUMBER, e2e.read_text(self.path("Vetra.ini")))
        self.assertExitsCleanly(v)

    def test_a_port_held_by_another_program(self):
        # A first program holds the saved port; a second, started on the same saved state,
        # finds it busy and says so with its number, not with the scan's last number.
        self.start_sim("--kind", 1, "--interval", 50)
        self.write_ports()
        first = self.start_vetra(tick_ms=0)
        first.tick_until("a sample", lambda: (first.record_count() or 0) >= 1)
        second_dir = self.path("second")
        os.mkdir(second_dir)
        for name in ("comports.ini", "Vetra.ini"):
            with open(self.path(name)) as src, open(os.path.join(second_dir, name), "w") as dst:
                dst.write(src.read())
        with open(os.path.join(second_dir, "comports.ini"), "a") as f:
            f.write("ScanDevices = 0\n")  # no serial device of this machine takes part
        second = e2e.Vetra(second_dir, tick_ms=0)
        self._procs.append(second)
        popups = second.popups()
        self.assertEqual(len(popups), 1, popups)
        text = popups[0]["text"]
        self.assertTrue(text.startswith("COM1 ~ COM30  Cannot open COM%d (" % e2e.COM_NUMBER), text)
        self.assertIn("busy", text)
        self.assertExitsCleanly(second)
        self.assertExitsCleanly(first)


if __name__ == "__main__":
    e2e.main()
