"""Journey 3: the meter unplugged mid-run. The program keeps running without spinning,
warns "Please Check Com Port !!" at the 6th tick without a line (nobody closes the warning,
and no second copy comes), and once the meter is back and its port is chosen again in the
communication dialog, samples resume while the warning is still open."""

import vetra_e2e as e2e
from vetra_e2e import MAIN, COMM

WARNING = {"kind": "message", "title": "ERROR MESSAGE", "text": "Please Check Com Port !!", "answer": ""}


class UnplugJourney(e2e.JourneyCase):
    def test_unplug_and_back(self):
        sim = self.start_sim("--kind", 1, "--interval", 5)
        self.write_ports()
        v = self.start_vetra(tick_ms=0)
        v.cmd("hold-messages 1")  # the warning stays open until closed, as nobody is there
        v.tick_until("3 samples", lambda: (v.record_count() or 0) >= 3)
        self.assertEqual(v.popups(), [])

        sim.unplug()
        # The program stays up and idle: under a fifth of a CPU second in a second (a port
        # left open on a vanished device spins at 100%).
        self.assertLess(v.cpu_used(1.0), 0.2, "CPU seconds used in one second after the unplug")
        self.assertIsNone(v.proc.poll(), "the program is still running")

        # Tick by tick: the warning comes at the 6th tick after the last sample (a line that
        # came just before the unplug may still give one sample).
        count, since, warned_at = v.record_count(), 0, None
        for _ in range(30):
            v.cmd("tick")
            now = v.record_count()
            since = 0 if now != count else since + 1
            count = now
            if v.popups():
                warned_at = since
                break
        self.assertEqual(warned_at, 6, "ticks without a line before the warning")
        self.assertEqual(v.popups(), [WARNING])
        v.cmd("tick 60")
        self.assertEqual(v.popups(), [WARNING], "no second copy at the 60th tick while it is open")
        self.assertEqual(v.cmd("open-messages"), "1")
        stalled = v.record_count()

        # The meter comes back; the user picks its port again in the dialog.
        sim.replug()
        v.press(MAIN, e2e.PORT_SETTINGS)
        self.assertTrue(v.shown(COMM))
        v.set(COMM, e2e.COMM_PORT, e2e.COM_NUMBER)
        v.press(COMM, e2e.COMM_OK)
        self.assertFalse(v.shown(COMM))
        # The serial layer looks for the lost device once a program second, here with each
        # tick: samples resume by themselves, the warning still open.
        v.tick_until("samples to resume", lambda: (v.record_count() or 0) >= stalled + 3)
        self.assertEqual(v.cmd("open-messages"), "1")
        self.assertEqual(v.popups(), [WARNING], "no port error on the way back")
        v.cmd("close-messages")
        self.assertEqual(e2e.read_text(self.path("Vetra.ini")).count("control5 = %d" % e2e.COM_NUMBER), 1)
        self.assertExitsCleanly(v)


if __name__ == "__main__":
    e2e.main()
