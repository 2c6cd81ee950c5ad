"""The longest sample intervals the logger set-up dialog takes are reached: 18 h 53 min 20 s
(68,000 s, beyond what a 16-bit count of ticks holds) gives its sample at the 68,000th tick
after the last one."""

import vetra_e2e as e2e
from vetra_e2e import MAIN

LOGGER_SETUP_BUTTON, HOURS, MINUTES, SECONDS, LOGGER_OK = 37, 3, 4, 5, 12


class IntervalJourney(e2e.JourneyCase):
    def test_an_interval_of_68000_seconds(self):
        self.start_sim("--kind", 1, "--interval", 5)
        self.write_ports()
        v = self.start_vetra(tick_ms=0)
        v.tick_until("a first sample", lambda: (v.record_count() or 0) >= 1)

        v.press(MAIN, LOGGER_SETUP_BUTTON)
        pages = [p.split(" ", 3) for p in v.cmd("panels").split("\t")]
        logging = "#" + [p[0] for p in pages if p[3] == "Logging"][0]  # the dialog's logging page
        v.set(logging, HOURS, 18)
        v.set(logging, MINUTES, 53)
        v.set(logging, SECONDS, 20)
        v.press(logging, LOGGER_OK)

        # One hook command holds the event loop for all its ticks, so the line that came
        # last stays the latest reading: only the interval decides.
        v.cmd("tick 67999")
        self.assertEqual(v.record_count(), 1, "no sample before the 68,000th tick")
        v.cmd("tick")
        self.assertEqual(v.record_count(), 2)
        self.assertEqual(v.value(MAIN, e2e.STATUS), "Every 68000 Seconds Save Completed ! Total 2 Records !")
        self.assertEqual(v.popups(), [])
        self.assertExitsCleanly(v)


if __name__ == "__main__":
    e2e.main()
