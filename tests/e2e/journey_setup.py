"""The logger set-up dialog keeps what the user set: a 3 s sample interval survives opening
the dialog again to change the identifier and pressing OK on the logging page, and a
restart of the program (the saved set-up gives the interval)."""

import vetra_e2e as e2e
from vetra_e2e import MAIN

LOGGER_SETUP_BUTTON = 37
HOURS, MINUTES, SECONDS, LOGGER_OK = 3, 4, 5, 12
IDENTIFIER, ID_OK = 2, 5


def open_dialog(v):
    """Opens the dialog; its pages by their labels."""
    v.press(MAIN, LOGGER_SETUP_BUTTON)
    pages = {}
    for p in v.cmd("panels").split("\t"):
        handle, _, shown, title = p.split(" ", 3)
        if shown == "1":
            pages[title] = "#" + handle
    return pages


def sample_gaps(v, samples):
    """Ticks one at a time until `samples` more samples; the ticks between them. The
    simulator sends a line every 10 ms, so every tick finds a new reading."""
    counts = [v.record_count() or 0]
    target = counts[0] + samples
    v.tick_until("%d more samples" % samples, lambda: counts.append(v.record_count() or 0) or counts[-1] >= target,
                 timeout=60)
    gaps, last = [], None
    for i in range(1, len(counts)):
        if counts[i] > counts[i - 1]:
            if last is not None:
                gaps.append(i - last)
            last = i
    return gaps


class SetupJourney(e2e.JourneyCase):
    def check_interval(self, v):
        gaps = sample_gaps(v, 4)
        self.assertTrue(gaps and min(gaps) == 3 and all(g >= 3 for g in gaps), gaps)
        self.assertTrue(v.value(MAIN, e2e.STATUS).startswith("Every 3 Seconds Save Completed !"),
                        v.value(MAIN, e2e.STATUS))

    def test_a_3_second_interval_survives_reopening_and_a_restart(self):
        self.start_sim("--kind", 1, "--interval", 10)
        self.write_ports()
        v = self.start_vetra(tick_ms=0)
        v.tick_until("a first sample", lambda: (v.record_count() or 0) >= 1)

        pages = open_dialog(v)
        self.assertEqual(v.value(pages["Logging"], SECONDS), "5")  # the start value
        v.set(pages["Logging"], HOURS, 0)
        v.set(pages["Logging"], MINUTES, 0)
        v.set(pages["Logging"], SECONDS, 3)
        v.press(pages["Logging"], LOGGER_OK)
        self.check_interval(v)

        # Opened again to change the identifier; OK on the logging page as well.
        pages = open_dialog(v)
        self.assertEqual([v.value(pages["Logging"], c) for c in (HOURS, MINUTES, SECONDS)], ["0", "0", "3"])
        v.set(pages["Clock"], IDENTIFIER, "ROOM9")
        v.press(pages["Clock"], ID_OK)
        v.press(pages["Logging"], LOGGER_OK)
        self.check_interval(v)
        self.assertExitsCleanly(v)

        # A restart: the saved set-up gives the interval, and the dialog shows it.
        v = self.start_vetra(tick_ms=0)
        v.tick_until("a first sample", lambda: (v.record_count() or 0) >= 1)
        self.check_interval(v)
        pages = open_dialog(v)
        self.assertEqual([v.value(pages["Logging"], c) for c in (HOURS, MINUTES, SECONDS)], ["0", "0", "3"])
        self.assertEqual(v.popups(), [])
        self.assertExitsCleanly(v)


if __name__ == "__main__":
    e2e.main()
