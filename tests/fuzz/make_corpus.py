#!/usr/bin/env python3
"""Writes the seed corpora of the fuzzers into tests/fuzz/corpus/<name>/.

The seeds are real inputs: lines the meter and its logger send (as the meter simulator and
the module tests send them), the record-file fixtures of tests/records/data, the shipped
local.ini and English.lng, and date and time texts of the clock tests. Each fuzzer's input
layout (its leading mode bytes) is described at the top of its fuzz_<name>.cpp.

Run it again after changing a fuzzer's input layout; the fuzzers add what they find in
their own working corpora (tools/run-fuzzers.sh keeps those in build/fuzz/corpus/).
"""
import hashlib
import pathlib
import shutil

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent.parent
OUT = HERE / "corpus"

# Reading lines, as meters send them (without the carriage return).
READING_LINES = [
    "ZAN41617 T 23.5c R 45.6%",
    "ZAN41617 T 23.5c R 45.6% C 800.0",
    "ZAN41617 T -5.25c R 45.67%",
    "ZAN40384K T 21.0c R 40.0% X 35.0",
    "ZAN40384K T 21.0c R 40.0% V 12.7ppm",
    "ZAN43201 T 70.1f R 40.0% W 3.450",
    "ZAN43201 T 21.0c R 40.0% W 12.34",
    "ZAN43201 T 21.0c W -3.451",
    "ZAN43201 T 21.0c W 3 R 40.0%",
    "ZAN41700 T 21.0c R 40.0% H 0.087ppm",
    "ZAN41617 T=23.5c R=45.6%",
    "ZAN41617 T23.5c T-5.0c",
    "ZAN41617 T 23c R 45.6%",
    "ZAN41617 T 1234567890.1234567890c",
    "ZAN41617 T -123456789.1234567890c",
    "C 9999999999.99",
    "V 63.9",
    "T",
    "> prompt only",
    "abcdefgh",
    "ZAN41617 T 21.5c" + "x" * 284,
]

# Logger replies, as the logger and the link tests send them.
REPLY_LINES = [
    ">",
    "i ROOM1 41674V1.2",
    "i ROOM1 41630",
    "i LOGGER-7 41674",
    "i ABCDEFGHIJKLMNOPQRSTUVWXYZ0123 41699V3",
    "m 2000 10 M 0135 A2C0 3",
    "m  2000 10 M 0135 A2C0 3",
    "m 2000",
    "m 40000 1 M 0 0 1",
    "m 10 5 f 0000 0000 1",
    "m 1 1 M ABCDE 1G 3",
    "m 99999999999 -99999999999 M 0 0 99999999999",
    "d 215 456",
    "d 215 456 d 216 455",
    "d 456",
    "v 215 456",
    "v 99999999999 -99999999999",
    "m 2 1 M 0 0 3 d 1 2 v 3 4",
    "\ni ROOM1 41674",
    "41674 T23.5 i ROOM7 41674V1.2",
    "ZAN41617 T 23.5c R 45.6%",
    "x" * 30 + " v 1 2",
]

# Whole replies in the order of a download and of a real-time run.
REPLY_SESSIONS = [
    ["i ROOM1 41674V1.2", "m 6 10 M 0135 A2C0 3", "d 215 456", "d 216 455", "d 217 454"],
    ["i ROOM1 41630", "m 3 10 I 0135 A2C0 1", "d 215", "d 216", "d 217"],
    ["v 215 456", "v 216 455", "v 217 454"],
]

CLOCK_TEXTS = [
    (2, "2010-01-01", "00:00:00"),
    (2, "2012-03-01", "12:00:00"),
    (2, "2012-02-29", "23:59:59"),
    (2, "2100-12-31", "23:59:59"),
    (2, "2009-06-15", "10:00:00"),
    (1, "01-03-2012", "12:00:00"),
    (0, "03-01-2012", "12:00:00"),
    (0, "07-04-2025", "10:20:30"),
    (2, "2012-03", "12:"),
    (2, "--2012--03--01xyz", "::12::00"),
    (7, " +12-  -3-2012", "-5:99:1000000000000"),
]

# Answers typed at the record-table report's prompt.
RANGE_ANSWERS = ["", "2-5", "4", "4,6", "0-2", "5-2", "5-", "7 - 9", " \t3-\n4", "abc", "0", "-3-2",
                 "+1-+10", "00000000000000000009-1", "99999999999-1", "1-99999999999"]

INI_CASES = [
    "[S]\nk=v\n",
    "[S]\n  k \t=\t v w  \n",
    "[ \tGen eral\t ]\nk=v\n",
    "[S]\nk=\"  quoted value \"\n",
    "[S]\nk=\"\"\nj=\"\n",
    "[S]\nk=\nk2=  \t\n=v\n;c=d\n",
    "k=v\n[S]\n[s]\na=1\nA=2\n",
    "[S]\r\nk=v\r\nj=w\r\n",
    "[S]\rk=v\rj=w\r",
    "[S]\nk=" + "x" * 300 + "TAIL\nj=w\n",
    "[" + "x" * 260 + "]\nk=v\n",
    "[S]\nk=ab\0cd\nj=w\n",
    "[TableProcess]\ndefaultTemperatureHigh = 1e308\ndefaultTemperatureLow = -.5e-3\n"
    "defaultHumidityHigh = 0x10\ndefaultHumidityLow = inf\n",
]


def write(name, data, label):
    folder = OUT / name
    folder.mkdir(parents=True, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("latin-1")
    digest = hashlib.sha1(data).hexdigest()[:10]
    (folder / f"{label}-{digest}").write_bytes(data)


def main():
    if OUT.exists():
        shutil.rmtree(OUT)

    for i, line in enumerate(READING_LINES):
        write("reading_line", bytes([i & 1]) + line.encode(), "line")

    for i, line in enumerate(READING_LINES + REPLY_LINES):
        mode = bytes([i & 3])
        write("receive", mode + (line + "\r").encode(), "line")
    for i, session in enumerate(REPLY_SESSIONS):
        bursts = b"\xff".join((line + "\r").encode() for line in session)
        write("receive", bytes([i & 2]) + bursts, "session")
    write("receive", b"\x00T 1.0c\rT 2.0c\r\xff\r\r\rT 3.0c", "burst")

    for i, line in enumerate(REPLY_LINES):
        write("reply", bytes([i & 3]) + line.encode(), "line")
    for i, session in enumerate(REPLY_SESSIONS):
        write("reply", bytes([i & 3]) + "\r".join(session).encode(), "session")

    data = ROOT / "tests" / "records" / "data"
    fixtures = sorted(data.glob("*.txt")) + sorted(data.glob("*.csv"))
    for f in fixtures:
        raw = f.read_bytes()
        kind = raw[1] - ord("0") if len(raw) > 1 else 0
        comma = f.suffix == ".csv"
        lines = raw.split(b"\n", 1)
        body = lines[1] if len(lines) > 1 else b""
        write("record_lines", bytes([kind, 1 if comma else 0]) + body, f.stem)
        write("record_file", bytes([1 if comma else 0]) + raw, f.stem)
        # The same rows read as every other kind: other patterns over real lines.
        for other in (0, 3, 4, 6, 208):
            write("record_lines", bytes([other, 1 if comma else 0]) + body, f"{f.stem}-as-{other}")
        write("record_file", bytes([2]) + raw, f.stem + "-upper")
    write("record_file", b"\x00#1\tY - M - D\r\n", "header-only")
    write("record_file", b"\x00", "empty")
    write("record_lines", b"\x01\x00    1\t2024-02-28\t23:59:20\t  -5.2c\n\n    2\t2024-02-28\t23:59:35",
          "empty-line")

    for fmt, date, time in CLOCK_TEXTS:
        write("clock", bytes([fmt]) + f"{date}\n{time}".encode(), "texts")
    for t in (0, 86399, 68299200, 2871676799, 2871676800, 4294967295):
        write("clock", bytes([2, 0x80]) + t.to_bytes(4, "little"), "roundtrip")

    for i, answer in enumerate(RANGE_ANSWERS):
        # Store sizes 3 and 10 (the report runs), around 16,000 and up to 32,000.
        for mode, n in ((1, 3), (9, 10), (3, 4), (5, 0), (16, 200)):
            write("report_range", bytes([mode, n]) + answer.encode(), f"answer{i}")

    for i, case in enumerate(INI_CASES):
        write("ini", case, f"case{i}")
    local_ini = (ROOT / "resources" / "local.ini").read_bytes()
    language = (ROOT / "resources" / "English.lng").read_bytes()
    write("ini", local_ini, "local.ini")
    write("ini", language, "English.lng")
    write("local", b"\x01" + local_ini, "local.ini")
    write("local", b"\x00" + language, "English.lng")
    write("local", b"\x01[General]\nLanguage File = " + b"x" * 40 + b"\n", "long-language-name")


if __name__ == "__main__":
    main()
