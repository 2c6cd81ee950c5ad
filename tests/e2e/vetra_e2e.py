"""Driving the real program and the meter simulator for the end-to-end journeys.

Each journey runs the program (offscreen, or under Xvfb) in a temporary working folder of
its own, with a comports.ini that maps a COM number to the simulator's --link path and a
Vetra.ini whose saved port is that number. The program is driven through its test hook
(VETRA_TEST_HOOK, see src/platform/qt/testhook.h): commands on a Unix socket, one reply
line each. Nothing here sleeps for a fixed time to let something happen: every wait polls
with a time-out.

The programs come from the command line: --vetra PATH --sim PATH [--source DIR].
"""

import argparse
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

ARGS = None

# Resource numbers of the panels and the controls the journeys use.
MAIN, LOGGER_SETUP, COMM, TABLE_WINDOW = 1, 3, 4, 6
STATUS, TEMPERATURE, HUMIDITY, THIRD = 18, 36, 34, 32
START_PAUSE, END, OPEN, SAVE, DATA_TABLE, EXCEL, PRINT_GRAPH, PRINT_WINDOW = 21, 22, 25, 24, 31, 29, 26, 27
PORT_SETTINGS, EXIT, CHART = 38, 39, 10
COMM_PORT, COMM_OK, COMM_CANCEL = 5, 9, 10
TABLE, TABLE_PRINT, TABLE_EXIT = 2, 3, 4
MENU_PNG = 6

COM_NUMBER = 7  # the COM number each journey maps to the simulator


def parse_args():
    global ARGS
    p = argparse.ArgumentParser()
    p.add_argument("--vetra", required=True)
    p.add_argument("--sim", required=True)
    p.add_argument("--source", default=os.path.join(os.path.dirname(__file__), "..", ".."))
    ARGS, rest = p.parse_known_args()
    ARGS.vetra, ARGS.sim = os.path.abspath(ARGS.vetra), os.path.abspath(ARGS.sim)
    return [sys.argv[0]] + rest


def main():
    argv = parse_args()
    unittest.main(argv=argv, verbosity=2)


def wait_for(what, predicate, timeout=20.0, interval=0.01):
    """Polls predicate() until it gives a true value, which is returned; fails after timeout."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out after %.0f s waiting for %s" % (timeout, what))
        time.sleep(interval)


def unescape(field):
    out, i = [], 0
    while i < len(field):
        c = field[i]
        if c == "\\" and i + 1 < len(field):
            n = field[i + 1]
            out.append({"t": "\t", "n": "\n", "r": "\r"}.get(n, n))
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


class HookError(Exception):
    pass


class MeterSim:
    """tools/meter-sim on a pseudo-terminal, with its report lines collected."""

    def __init__(self, workdir, *options):
        self.link = os.path.join(workdir, "meter")
        self.lines = []
        self._lock = threading.Lock()
        self.proc = subprocess.Popen([ARGS.sim, "--link", self.link] + [str(o) for o in options],
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, bufsize=1)
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        self.device = wait_for("the simulator's device", lambda: self.first_line(), timeout=10)
        wait_for("the simulator's link", lambda: os.path.islink(self.link), timeout=10)

    def _read(self):
        for line in self.proc.stdout:
            with self._lock:
                self.lines.append(line.rstrip("\n"))

    def first_line(self):
        with self._lock:
            return self.lines[0] if self.lines else None

    def seen(self, prefix):
        with self._lock:
            return [l for l in self.lines if l.startswith(prefix)]

    def unplug(self):
        n = len(self.seen("unplugged"))
        self.proc.send_signal(signal.SIGUSR1)
        wait_for("the simulator to unplug", lambda: len(self.seen("unplugged")) > n, timeout=5)

    def replug(self):
        n = len(self.seen("plugged"))
        self.proc.send_signal(signal.SIGUSR2)
        wait_for("the simulator to plug in again", lambda: len(self.seen("plugged")) > n, timeout=5)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self._reader.join(5)
        self.proc.stdout.close()


class Vetra:
    """The program in a working folder, and the hook's connection to it."""

    def __init__(self, workdir, tick_ms=0, env=None, wrapper=()):
        self.workdir = workdir
        self.socket_path = os.path.join(workdir, "hook.sock")
        environment = dict(os.environ)
        environment.setdefault("QT_QPA_PLATFORM", "offscreen")
        environment["VETRA_TEST_HOOK"] = self.socket_path
        environment["VETRA_TICK_MS"] = str(tick_ms)
        environment.pop("VETRA_PRINT_TO_PDF", None)
        # A home of its own: nothing the program writes on its own account (workbooks in
        # the documents folder, Qt's settings) lands outside the working folder.
        environment["HOME"] = workdir
        environment["XDG_CONFIG_HOME"] = os.path.join(workdir, ".config")
        runtime = os.path.join(workdir, ".runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        environment["XDG_RUNTIME_DIR"] = runtime
        # Leaks inside the system's libraries are not ours (as for every other test).
        if "suppressions=" not in environment.get("LSAN_OPTIONS", ""):
            supp = os.path.join(os.path.abspath(ARGS.source), "tests", "support", "lsan.supp")
            environment["LSAN_OPTIONS"] = ("suppressions=%s:print_suppressions=0:" % supp) + environment.get("LSAN_OPTIONS", "")
        environment.update(env or {})
        self.log_path = os.path.join(workdir, "vetra-%d.log" % time.monotonic_ns())
        self._log = open(self.log_path, "w")
        self.proc = subprocess.Popen(list(wrapper) + [ARGS.vetra], cwd=workdir, env=environment,
                                     stdout=self._log, stderr=subprocess.STDOUT)
        self.sock = None
        self._buffer = b""

        def connect():
            if self.proc.poll() is not None:
                raise AssertionError("the program ended at start-up with %s:\n%s" % (self.proc.returncode, self.log()))
            if not os.path.exists(self.socket_path):
                return None
            s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            try:
                s.connect(self.socket_path)
            except OSError:
                s.close()
                return None
            return s

        self.sock = wait_for("the program's test hook", connect, timeout=30)
        self.sock.settimeout(30)
        self.cmd("ping")

    def log(self):
        if not self._log.closed:
            self._log.flush()
        with open(self.log_path, errors="replace") as f:
            return f.read()

    # ---- the hook
    def cmd(self, line):
        """Sends one command; returns the reply's payload, raises HookError on "err"."""
        self.sock.sendall((line + "\n").encode())
        while b"\n" not in self._buffer:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise AssertionError("the program closed the hook (exit %s) after %r:\n%s"
                                     % (self.proc.poll(), line, self.log()))
            self._buffer += chunk
        reply, self._buffer = self._buffer.split(b"\n", 1)
        reply = reply.decode("utf-8", "replace")
        if reply == "ok":
            return ""
        if reply.startswith("ok "):
            return reply[3:]
        raise HookError("%s -> %s" % (line, reply))

    def fields(self, line):
        payload = self.cmd(line)
        return [unescape(f) for f in payload.split("\t")] if payload else []

    def value(self, panel, control):
        return unescape(self.cmd("value %s %d" % (panel, control)))

    def label(self, panel, control):
        return unescape(self.cmd("label %s %d" % (panel, control)))

    def press(self, panel, control):
        self.cmd("press %s %d" % (panel, control))

    def set(self, panel, control, value):
        self.cmd("set %s %d %s" % (panel, control, value))

    def shown(self, panel):
        return self.cmd("shown %s" % panel) == "1"

    def geometry(self, panel):
        """(left, top, width, height) of a panel, as its resource lays it out."""
        return tuple(int(n) for n in self.cmd("geometry %s" % panel).split())

    def table_size(self, panel, control):
        rows, cols = self.cmd("table %s %d" % (panel, control)).split()
        return int(rows), int(cols)

    def table_row(self, panel, control, row):
        return self.fields("row %s %d %d" % (panel, control, row))

    def table_rows(self, panel, control):
        rows, _ = self.table_size(panel, control)
        return [self.table_row(panel, control, r) for r in range(1, rows + 1)]

    def graph(self, panel, control):
        series, points = self.cmd("graph %s %d" % (panel, control)).split()
        return int(series), int(points)

    def popups(self, start=0):
        f = self.fields("popups %d" % start)
        records = f[1:]
        return [dict(kind=records[i], title=records[i + 1], text=records[i + 2], answer=records[i + 3])
                for i in range(0, len(records), 4)]

    def popup_count(self):
        return int(self.fields("popups 0")[0])

    # ---- the program's own state, as the user sees it
    def record_count(self):
        """The sample count of the status line ("... Total N Records !"), or None."""
        status = self.value(MAIN, STATUS)
        words = status.split()
        if "Total" in words:
            return int(words[words.index("Total") + 1])
        return None

    def tick_until(self, what, predicate, timeout=30.0, pace=0.03):
        """Manual ticks (VETRA_TICK_MS=0), one every `pace` seconds, until predicate().
        The simulator should send lines more often than that, as a meter sends a line
        more often than once a second: six ticks without a line warn of the port."""
        def step():
            self.cmd("tick")
            return predicate()
        return wait_for(what, step, timeout=timeout, interval=pace)

    def cpu_seconds(self):
        with open("/proc/%d/stat" % self.proc.pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")  # utime + stime

    def cpu_used(self, seconds):
        """CPU seconds the program uses over the next `seconds` (a measurement, not a wait)."""
        before = self.cpu_seconds()
        time.sleep(seconds)
        return self.cpu_seconds() - before

    def exit(self):
        """Presses Exit; returns the exit status."""
        self.press(MAIN, EXIT)
        return self.wait_exit()

    def wait_exit(self, timeout=30):
        try:
            code = self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError("the program did not end:\n" + self.log())
        finally:
            self.close()
        return code

    def close(self):
        if self.sock:
            self.sock.close()
            self.sock = None
        if self.proc.poll() is not None and not self._log.closed:
            self._log.close()

    def kill(self):
        self.close()
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        if not self._log.closed:
            self._log.close()


class JourneyCase(unittest.TestCase):
    """A temporary working folder per test, the port files in it, and clean-up of processes."""

    keep_folder = False

    def setUp(self):
        base = os.environ.get("VETRA_E2E_TMP") or None
        self.workdir = tempfile.mkdtemp(prefix="vetra-e2e-", dir=base)
        self._procs = []

    def tearDown(self):
        for p in reversed(self._procs):
            p.kill() if isinstance(p, Vetra) else p.stop()
        failed = any(e for e in self._outcome_errors())
        if failed:
            for p in self._procs:
                if isinstance(p, Vetra):
                    sys.stderr.write("--- program output (%s):\n%s\n" % (p.log_path, p.log()[-6000:]))
            sys.stderr.write("working folder kept: %s\n" % self.workdir)
        elif not self.keep_folder:
            shutil.rmtree(self.workdir, ignore_errors=True)

    def _outcome_errors(self):
        result = getattr(self._outcome, "result", None)
        if result is None:
            return []
        return [e for t, e in result.errors + result.failures if t is self]

    def path(self, name):
        return os.path.join(self.workdir, name)

    def write_ports(self, device=None, com=COM_NUMBER, saved=COM_NUMBER):
        """comports.ini maps COM<com> to the device; Vetra.ini saves port <saved> (None: no state)."""
        with open(self.path("comports.ini"), "w") as f:
            f.write("[Ports]\nCOM%d = %s\n" % (com, device or self.path("meter")))
        if saved is not None:
            with open(self.path("Vetra.ini"), "w") as f:
                f.write("[State1]\ncontrol5 = %d\n" % saved)

    def start_sim(self, *options):
        sim = MeterSim(self.workdir, *options)
        self._procs.append(sim)
        return sim

    def start_vetra(self, **kw):
        v = Vetra(self.workdir, **kw)
        self._procs.append(v)
        return v

    def assertExitsCleanly(self, vetra):
        code = vetra.exit()
        self.assertEqual(code, 0, "exit status %s:\n%s" % (code, vetra.log()))


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def read_text(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()
