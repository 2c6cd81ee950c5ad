// meter-sim: a meter with a data logger on a pseudo-terminal, for trying the program
// without a meter and for its end-to-end tests. See usage() for what it sends and when.
//
// Wire format, meter to PC (every line ends with a carriage return):
//   reading line   <model> T 23.5c R 45.6% [C 812.0ppm | W 3.450 | V 12.0ppm | X 35.0ppm | H 0.087ppm]
//   identity       i <identifier> <device name>
//   settings       m <length> <rate> <unit> <start high, 4 hex> <start low, 4 hex> <sensor mask>
//   record         d [<temperature tenths>] [<humidity tenths>]   (fields by the sensor mask)
//   real-time      v <temperature tenths> <humidity tenths>
//   prompt         >
// PC to meter: D, Q, I, M, F, "J <id> <sleep>", "C <8-digit clock>", "A <6 numbers>", each
// ended by a carriage return.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// Printed by --help, after which parseOptions exits with status 0.
const char* const usageText = R"(meter-sim: a meter with a data logger on a pseudo-terminal.

Usage: meter-sim [options]

It opens a pseudo-terminal and prints the path of its slave end (the device the
program opens, e.g. through comports.ini: [Ports] COM5 = /dev/pts/7) as the first
line on standard output. Later lines on standard output report what happens:
"rx <command>" for each command received, "replies sent" when the last reply
line waiting has gone out, "unplugged", "plugged <path>", "silent" (--stop-after),
"readings sent" (--readings).

Reading lines (sent of its own accord, one every --interval milliseconds):
  <model> T <temp><c|f> R <humidity>%  and by meter kind a third field:
  kind 0 none, 1 "C <co2>ppm", 2 "W <m/s with 2 decimals><unit digit>",
  3 "V <voc>ppm", 4 "X <co>ppm" (and no R field), 6 "H <hcho>ppm".
  The values move slowly along sine curves, so every line differs.

Logger commands and what it answers (reply lines go out --gap ms apart; reading
lines pause while replies are waiting):
  D      without --realtime: a download: the identity reply "i <id> <device>",
         the settings reply "m <length> <rate> <unit> <HHHH> <LLLL> <mask>"
         (length = records x channels, the start time as cRtc, seconds since
         2010-01-01 00:00 local time, in two 4-digit hexadecimal words), then the
         --records record replies "d <t> <rh>" (tenths; only the fields of the
         sensor mask), --per-line of them on each line.
         With --realtime: starts (or, sent again, stops) real-time values
         "v <t> <rh>", one after each reading line.
  I      the identity reply only.
  M      the settings reply and the records (a download without the identity).
  Q      stops a download in progress or the real-time values; answers ">".
  J <id> <sleep>   takes the new identifier (later identity replies carry it); ">".
  C <counter>      takes the logger clock (8 digits); ">".
  A <enable> <l1> <l2> <l3> <l4> <options>   takes the alarm settings; ">".
  F      answers ">".      Anything else is reported and ignored.

Options:
  --kind N          meter kind 0, 1, 2, 3, 4 or 6 (default 0)
  --model TEXT      model code at the start of each reading line (default by kind)
  --interval MS     milliseconds between reading lines (default 1000; 0: none)
  --fahrenheit      temperature in degrees Fahrenheit ("f" after the value)
  --temperature C   middle of the temperature curve in degrees Celsius (default 22)
  --wind-unit N     wind unit digit 0 to 9 sent with the W field (0 to 5 name a unit; default 0)
  --records N       records a download sends (default 10)
  --rate S          logger sample interval in seconds (default 10)
  --sensor MASK     logger sensor mask: 1 temperature, 2 humidity, 3 both (default 3)
  --id TEXT         logger identifier (default ROOM1)
  --device TEXT     logger device name (default 41674V1.2)
  --unit M|I        logger unit letter (default M)
  --start-time T    cRtc of the first record (default: now minus records x rate)
  --per-line N      record replies per line, 1 to 20 (default 1)
  --gap MS          milliseconds between reply lines (default 50)
  --realtime        D starts and stops real-time values instead of a download
  --split MS        each reading line follows a blank line and goes out in two
                    halves, MS milliseconds apart (a line cut in the middle)
  --junk TEXT       a line that is no reading, sent after each reading line (may be
                    given more than once: the lines in that order)
  --readings N      only the first N reading lines; after them the --junk lines alone
                    go out every --interval milliseconds
  --announce N      the length the settings reply announces (default records x channels)
  --stop-after N    a download sends its first N records, then the meter falls silent
                    for good (no more lines of any kind); reports "silent"
  --unplug-after N  a download sends its first N records, then the meter is unplugged
                    (as SIGUSR1)
  --link PATH       keep a symbolic link PATH to the current slave end; it follows
                    the device across an unplug (removed) and plug (map PATH in comports.ini)
  --help            this text

Signals:
  SIGUSR1  unplug: close the pseudo-terminal (the program sees its device vanish)
  SIGUSR2  plug in again: a new pseudo-terminal (and --link re-pointed at it)
  SIGTERM, SIGINT  exit cleanly (the link is removed)
)";

// Session and Meter keep references to these, so the object must outlive both, as main's local
// does. Negative values below mean the option was not given.
struct Options {
  int kind = 0;
  std::string model;
  int intervalMs = 1000;
  bool fahrenheit = false;
  double temperature = 22.0;
  int windUnit = 0;
  int records = 10;
  int rate = 10;
  int sensor = 3;
  std::string id = "ROOM1";
  std::string device = "41674V1.2";
  char unit = 'M';
  // Below 0: computed from the clock at each settings reply.
  long long startTime = -1;
  int perLine = 1;
  int gapMs = 50;
  bool realtime = false;
  int splitMs = -1;  // below 0: reading lines go out whole
  std::string link;
  std::vector<std::string> junk;
  long long readings = -1;     // below 0: no end
  long long announce = -1;     // below 0: records x channels
  long long stopAfter = -1;    // below 0: the whole download
  // Below 0: no unplug. When both cuts are given, queueDownload uses --stop-after.
  long long unplugAfter = -1;
};

// Written only by the handler and by Session's unplug mark, then read and cleared by main's loop.
// sig_atomic_t keeps the handler's writes well defined.
volatile sig_atomic_t stopRequested = 0, unplugRequested = 0, plugRequested = 0;

// SIGTERM, SIGINT and any other signal routed here ask the loop to stop.
void onSignal(int sig) {
  if (sig == SIGUSR1) unplugRequested = 1;
  else if (sig == SIGUSR2) plugRequested = 1;
  else stopRequested = 1;
}

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::milliseconds;

// Flushes after every line, because stdout is fully buffered when it is a pipe, and a test reading
// the reports would otherwise wait.
void say(const std::string& text) {
  std::printf("%s\n", text.c_str());
  std::fflush(stdout);
}

// Used when --model is empty; kind 0 and any kind without a case take the default branch.
std::string defaultModel(int kind) {
  switch (kind) {
    case 1: return "ZAN41693";
    case 2: return "ZAN43219";
    case 3: return "ZAN40326";
    case 4: return "ZAN40357";
    case 6: return "ZAN40384K";
    default: return "ZAN41617";
  }
}

// fmt must take exactly one double; results longer than 63 characters are cut.
std::string format(const char* fmt, double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, value);
  return buf;
}

constexpr double pi = 3.14159265358979323846;

// One full cycle every `period` readings; e.g. n = 15 with period 60 gives sin(pi/2) = 1, the
// peak.
double wave(long n, double period, double phase = 0.0) {
  return std::sin(2.0 * pi * static_cast<double>(n) / period + phase);
}

// ---- the pseudo-terminal ----------------------------------------------------------

struct Terminal {
  // -1 while unplugged; Session and main test it to know whether a device exists.
  int master = -1;
  int slave = -1;  // held open so the line keeps its settings and never hangs up
  std::string slavePath;
};

// On failure, descriptors already opened stay in t; closeTerminal releases them.
bool openTerminal(Terminal& t) {
  // Non-blocking, so a write the reader has not drained fails instead of stalling the loop, and
  // reads return at once.
  t.master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (t.master < 0 || grantpt(t.master) != 0 || unlockpt(t.master) != 0) return false;
  const char* name = ptsname(t.master);
  if (!name) return false;
  t.slavePath = name;
  t.slave = open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (t.slave < 0) return false;
  termios tio{};
  // Set on the slave end, the side the program opens, at 19200 baud. If tcgetattr fails, the line
  // keeps its defaults but the terminal is still used.
  if (tcgetattr(t.slave, &tio) == 0) {
    cfmakeraw(&tio);  // no echo, no line editing: bytes pass as they are
    cfsetispeed(&tio, B19200);
    cfsetospeed(&tio, B19200);
    tcsetattr(t.slave, TCSANOW, &tio);
  }
  return true;
}

void closeTerminal(Terminal& t) {
  if (t.slave >= 0) close(t.slave);
  if (t.master >= 0) close(t.master);
  t.slave = t.master = -1;
}

void pointLink(const std::string& link, const std::string& target) {
  // Empty when --link was not given.
  if (link.empty()) return;
  const std::string tmp = link + ".new";
  unlink(tmp.c_str());
  // Built under a temporary name and renamed over PATH, so PATH always names either the old target
  // or the new one. A leftover .new is removed first because symlink will not overwrite it.
  if (symlink(target.c_str(), tmp.c_str()) == 0) rename(tmp.c_str(), link.c_str());
}

// ---- the meter ------------------------------------------------------------------

class Meter {
 public:
  // Options are held by reference; id_ is a copy because J changes it.
  explicit Meter(const Options& o) : opt_(o), id_(o.id) {}

  // One reading line, the n-th.
  std::string readingLine(long n) const {
    // Temperature and humidity follow sines with periods of 60 and 90 readings. E.g. n = 0 at the
    // default 22 gives T 22.0 and R 45 + 10 sin 1 ≈ 53.4.
    const double celsius = opt_.temperature + 3.0 * wave(n, 60.0);
    // E.g. 22 Celsius is sent as 71.6f.
    const double temp = opt_.fahrenheit ? celsius * 1.8 + 32.0 : celsius;
    const double rh = 45.0 + 10.0 * wave(n, 90.0, 1.0);
    std::string line = (opt_.model.empty() ? defaultModel(opt_.kind) : opt_.model);
    line += " T " + format("%.1f", temp) + (opt_.fahrenheit ? "f" : "c");
    if (opt_.kind != 4) line += " R " + format("%.1f", rh) + "%";
    switch (opt_.kind) {
      case 1: line += " C " + format("%.1f", 800.0 + 200.0 * wave(n, 120.0)) + "ppm"; break;
      // The unit digit follows the number without a gap; e.g. n = 0 and unit 0 give W 3.000.
      case 2: line += " W " + format("%.2f", 3.0 + 2.0 * wave(n, 30.0)) + std::to_string(opt_.windUnit); break;
      // floor keeps the value whole although it prints with one decimal, e.g. 12.0.
      case 3: line += " V " + format("%.1f", std::floor(12.0 + 8.0 * wave(n, 45.0))) + "ppm"; break;
      case 4: line += " X " + format("%.1f", 35.0 + 15.0 * wave(n, 75.0)) + "ppm"; break;
      case 6: line += " H " + format("%.3f", 0.080 + 0.050 * wave(n, 80.0)) + "ppm"; break;
      default: break;
    }
    return line;
  }

  std::string identityReply() const { return "i " + id_ + " " + opt_.device; }

  std::string settingsReply() const {
    // Channels counted from the mask: 3 gives 2, and 1 or 2 give 1.
    const int channels = (opt_.sensor & 1 ? 1 : 0) + (opt_.sensor & 2 ? 1 : 0);
    // The start is kept to 32 bits and sent as two 16-bit words; e.g. 0x12345678 goes out as 1234
    // 5678.
    const unsigned long start = static_cast<unsigned long>(firstRecordTime()) & 0xFFFFFFFFul;
    char buf[128];
    // --announce replaces the count; by default 10 records with mask 3 give 20.
    const long long length = opt_.announce >= 0 ? opt_.announce : static_cast<long long>(opt_.records) * channels;
    std::snprintf(buf, sizeof buf, "m %lld %d %c %04lX %04lX %d", length, opt_.rate, opt_.unit,
                  (start >> 16) & 0xFFFFul, start & 0xFFFFul, opt_.sensor);
    return buf;
  }

  // The records of a download, perLine to a line (the first `count` of them).
  std::vector<std::string> recordLines(int count) const {
    std::vector<std::string> lines;
    std::string line;
    int onLine = 0;
    // Records are joined with spaces; e.g. count 5 with perLine 2 gives lines of 2, 2 and 1
    // records.
    for (int k = 0; k < count; ++k) {
      if (onLine > 0) line += " ";
      line += "d";
      if (opt_.sensor & 1) line += " " + std::to_string(recordTemperature(k));
      if (opt_.sensor & 2) line += " " + std::to_string(recordHumidity(k));
      if (++onLine == opt_.perLine) {
        lines.push_back(line);
        line.clear();
        onLine = 0;
      }
    }
    // A last, partly filled line is kept too.
    if (onLine > 0) lines.push_back(line);
    return lines;
  }

  // Real-time values reuse the record curves, indexed by how many v replies have gone out.
  std::string realtimeReply(long n) const {
    return "v " + std::to_string(recordTemperature(static_cast<int>(n))) + " " +
           std::to_string(recordHumidity(static_cast<int>(n)));
  }

  void setIdentifier(const std::string& id) { id_ = id; }

 private:
  // Tenths; k = 0 gives 215 here and 450 for humidity, the middles of the curves.
  static int recordTemperature(int k) { return static_cast<int>(std::lround(10.0 * (21.5 + 2.0 * wave(k, 50.0)))); }
  static int recordHumidity(int k) { return static_cast<int>(std::lround(10.0 * (45.0 + 5.0 * wave(k, 70.0)))); }

  // cRtc: seconds since 2010-01-01 00:00:00 local time.
  long long firstRecordTime() const {
    if (opt_.startTime >= 0) return opt_.startTime;
    std::tm base{};
    // tm_year counts from 1900, and value-initialisation zeroes the other fields. tm_isdst = -1
    // lets mktime apply the local daylight-saving rule.
    base.tm_year = 110;
    base.tm_mday = 1;
    base.tm_isdst = -1;
    const long long now = static_cast<long long>(std::time(nullptr)) - static_cast<long long>(std::mktime(&base));
    const long long start = now - static_cast<long long>(opt_.records) * opt_.rate;
    // Clamped so a large --records x --rate never gives a negative start.
    return start < 0 ? 0 : start;
  }

  const Options& opt_;
  std::string id_;
};

// ---- the session: commands in, lines out ----------------------------------------

class Session {
 public:
  // The first reading line goes out on the first sendDue. nextReply_ starts at the clock's zero,
  // so queue's max takes now plus the delay.
  Session(const Options& o, Terminal& t) : opt_(o), term_(t), meter_(o) {
    nextReading_ = Clock::now();
  }

  // Commands may arrive in any chunks and end at CR or LF. Empty lines, such as the one between CR
  // and LF, are skipped, and a command keeps at most its first 512 characters.
  void received(const char* data, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      const char c = data[i];
      if (c == '\r' || c == '\n') {
        if (!pending_.empty()) command(pending_);
        pending_.clear();
      } else if (pending_.size() < 512) {
        pending_ += c;
      }
    }
  }

  // Sends what is due; returns the milliseconds until the next thing is due.
  int sendDue() {
    // Once silent, commands are still reported, but their replies pile up and never leave.
    if (silent_) return 100;
    // What the line has not taken yet goes first; nothing new joins it meanwhile.
    if (!flush()) return 1;
    const auto now = Clock::now();
    // Once due, the second half ends the split line and brings the junk lines after it, as an
    // unsplit line does.
    if (!secondHalf_.empty()) {
      if (now < secondHalfDue_) return msUntil(secondHalfDue_);
      sendRaw(secondHalf_ + "\r");
      secondHalf_.clear();
      sendJunk();
    }
    // Replies come first: reading lines wait until the queue is empty, and this branch returns
    // without reaching them.
    if (!replies_.empty()) {
      // One reply per call, the next one gapMs later.
      if (now >= nextReply_) {
        const std::string reply = replies_.front();
        replies_.pop_front();
        if (reply == silenceMark) {  // --stop-after: nothing more, ever
          replies_.clear();
          silent_ = true;
          say("silent");
          return 100;
        }
        if (reply == unplugMark) {  // --unplug-after: as SIGUSR1
          replies_.clear();
          // main's loop acts on the flag; returning 0 makes its next pass come at once.
          unplugRequested = 1;
          return 0;
        }
        send(reply);
        nextReply_ = now + Ms(opt_.gapMs);
        // Not reported while streaming, since the real-time values keep refilling the queue.
        if (replies_.empty() && !streaming_) say("replies sent");
      }
      return replies_.empty() ? 0 : msUntil(nextReply_);
    }
    if (opt_.intervalMs > 0 && now >= nextReading_) {
      // Past --readings, each interval sends the junk lines alone, and "readings sent" is reported
      // once.
      if (opt_.readings >= 0 && readingCount_ >= opt_.readings) {
        if (!readingsDone_) say("readings sent");
        readingsDone_ = true;
        sendJunk();
      } else {
        const std::string line = meter_.readingLine(readingCount_++);
        if (opt_.splitMs >= 0) {
          // A CR first makes the blank line, then the first half goes out without an end; e.g. a
          // 30-character line is sent as 15 characters now and 15 later.
          sendRaw("\r" + line.substr(0, line.size() / 2));
          secondHalf_ = line.substr(line.size() / 2);
          secondHalfDue_ = now + Ms(opt_.splitMs);
        } else {
          send(line);
          sendJunk();
        }
      }
      // One v reply follows each reading line half an interval later, e.g. 500 ms at the default
      // 1000.
      if (streaming_) queue(meter_.realtimeReply(realtimeCount_++), Ms(opt_.intervalMs / 2));
      // Counted from this send, so a late call pushes all later readings back.
      nextReading_ = now + Ms(opt_.intervalMs);
    }
    // The nearest pending deadline; with --interval 0 and nothing waiting, the loop checks every
    // 100 ms.
    if (!replies_.empty()) return msUntil(nextReply_);
    if (!secondHalf_.empty()) return msUntil(secondHalfDue_);
    return opt_.intervalMs > 0 ? msUntil(nextReading_) : 100;
  }

  // Used on unplug: half-received commands, replies, unsent bytes and a split half belong to the
  // old device and must not reach a new one.
  void dropPending() {
    replies_.clear();
    pending_.clear();
    outbox_.clear();
    secondHalf_.clear();
  }

 private:
  void command(const std::string& line) {
    say("rx " + line);
    // pending_ is never empty here, since received passes only non-empty lines.
    const char letter = line[0];
    // The argument starts after the letter and one separator; e.g. "J ROOM2 1" gives "ROOM2 1".
    const std::string rest = line.size() > 2 ? line.substr(2) : std::string();
    switch (letter) {
      case 'D':
        if (opt_.realtime) {
          // Each D toggles the values on or off; no identity or download is queued.
          streaming_ = !streaming_;
        } else {
          queue(meter_.identityReply());
          queueDownload();
        }
        break;
      case 'I': queue(meter_.identityReply()); break;
      case 'M': queueDownload(); break;
      case 'Q':
        // This also drops an unsent download with its cut mark, so a Q before the cut cancels the
        // silence or unplug.
        replies_.clear();
        streaming_ = false;
        queue(">");
        break;
      case 'J': {
        // "J <id> <sleep>": the identifier may be empty, the sleep mode is the last word.
        const std::size_t blank = rest.rfind(' ');
        // Everything before the last space is the identifier: "LAB A 1" gives "LAB A". With no
        // space, as in "J X", the identifier is empty.
        meter_.setIdentifier(blank == std::string::npos ? std::string() : rest.substr(0, blank));
        queue(">");
        break;
      }
      case 'C':
      case 'A':
      // Answered with ">" only; their arguments are not kept.
      case 'F': queue(">"); break;
      // Anything else was already reported by say above and gets no reply.
      default: break;
    }
  }

  void queueDownload() {
    queue(meter_.settingsReply());
    const long long cut = opt_.stopAfter >= 0 ? opt_.stopAfter : opt_.unplugAfter;
    const int count = cut >= 0 && cut < opt_.records ? static_cast<int>(cut) : opt_.records;
    for (const std::string& l : meter_.recordLines(count)) queue(l);
    if (opt_.stopAfter >= 0) queue(silenceMark);
    else if (opt_.unplugAfter >= 0) queue(unplugMark);
  }

  void sendJunk() {
    // Each junk line goes out as a line of its own, in the order given.
    for (const std::string& j : opt_.junk) send(j);
  }

  void queue(const std::string& line, Ms delay = Ms(0)) {
    // The delay applies only to a reply that starts an empty queue; later ones wait their gap
    // behind it. max keeps an already scheduled gap from being shortened.
    if (replies_.empty()) nextReply_ = std::max(nextReply_, Clock::now() + delay);
    replies_.push_back(line);
  }

  // Lines wait in the outbox while the pseudo-terminal is full (its reader is slow), so
  // lines sent back to back (--gap 0) arrive whole and in order. Nobody reading for long
  // and the outbox full: a new line is lost, as on a real cable.
  void send(const std::string& line) { sendRaw(line + "\r"); }

  void sendRaw(const std::string& bytes) {
    // Unplugged: the bytes are dropped.
    if (term_.master < 0) return;
    // A chunk that would overflow the outbox is dropped whole, never shortened.
    if (outbox_.size() + bytes.size() > outboxMax) return;
    outbox_ += bytes;
    flush();
  }

  // True when the outbox is empty.
  bool flush() {
    // Unplugged: whatever still waits is discarded, and the outbox counts as flushed.
    if (term_.master < 0) {
      outbox_.clear();
      return true;
    }
    while (!outbox_.empty()) {
      const ssize_t n = write(term_.master, outbox_.data(), outbox_.size());
      // A write of 0 or an error, such as the full non-blocking master refusing more, keeps the
      // rest for a later call.
      if (n <= 0) return false;
      outbox_.erase(0, static_cast<std::size_t>(n));
    }
    return true;
  }

 public:
  // main asks poll for POLLOUT only while this is true.
  bool sending() const { return !outbox_.empty(); }

 private:
  // 65536 bytes.
  static constexpr std::size_t outboxMax = 1 << 16;
  std::string outbox_;
  std::string secondHalf_;  // --split: the rest of a reading line, due at secondHalfDue_
  Clock::time_point secondHalfDue_;

  // Rounds down to whole milliseconds and never goes below 0, so an overdue deadline means poll at
  // once.
  static int msUntil(Clock::time_point t) {
    const auto left = std::chrono::duration_cast<Ms>(t - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
  }

  const Options& opt_;
  Terminal& term_;
  Meter meter_;
  std::string pending_;
  // Reply lines still to send, with any cut mark among them, one per gapMs.
  std::deque<std::string> replies_;
  Clock::time_point nextReply_{}, nextReading_{};
  // readingCount_ drives the reading curves and the --readings limit; realtimeCount_ indexes the v
  // replies.
  long readingCount_ = 0, realtimeCount_ = 0;
  bool streaming_ = false;
  bool silent_ = false;
  bool readingsDone_ = false;
  // Queued after a download's records to cut it there (no line of the wire has them).
  static inline const std::string silenceMark = std::string("\0silent", 7);
  // The length 7 keeps the leading NUL byte. Built from the literal alone, each string would stop
  // at the NUL, and both marks would be empty and equal.
  static inline const std::string unplugMark = std::string("\0unplug", 7);
};

// ---- command line -----------------------------------------------------------------

bool parseInt(const char* text, long long lo, long long hi, long long& out) {
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(text, &end, 10);
  // The whole text must be one decimal number within [lo, hi]. "12x", an empty text, or a value
  // overflowing long long (errno set) fail and leave out unchanged.
  if (errno != 0 || end == text || *end != '\0' || v < lo || v > hi) return false;
  out = v;
  return true;
}

bool parseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the option's argument and moves i past it; null when the option comes last.
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    auto number = [&](long long lo, long long hi, auto& field) {
      const char* v = value();
      long long n = 0;
      if (!v || !parseInt(v, lo, hi, n)) {
        std::fprintf(stderr, "meter-sim: %s needs a number from %lld to %lld\n", a.c_str(), lo, hi);
        return false;
      }
      // Cast to the field's own type, int or long long. The range passed in keeps the value inside
      // it.
      field = static_cast<std::remove_reference_t<decltype(field)>>(n);
      return true;
    };
    if (a == "--help" || a == "-h") {
      std::fputs(usageText, stdout);
      std::exit(0);
    } else if (a == "--kind") {
      // 5 passes the range check and is rejected afterwards.
      if (!number(0, 6, o.kind) || o.kind == 5) {
        std::fprintf(stderr, "meter-sim: --kind is 0, 1, 2, 3, 4 or 6\n");
        return false;
      }
    } else if (a == "--model") {
      const char* v = value();
      if (!v) return false;
      o.model = v;
    } else if (a == "--interval") {
      if (!number(0, 3600000, o.intervalMs)) return false;
    } else if (a == "--fahrenheit") {
      o.fahrenheit = true;
    } else if (a == "--temperature") {
      const char* v = value();
      if (!v) return false;
      // atof gives 0 for text that is no number; there is no range check.
      o.temperature = std::atof(v);
    } else if (a == "--wind-unit") {
      if (!number(0, 9, o.windUnit)) return false;
    } else if (a == "--records") {
      if (!number(0, 100000, o.records)) return false;
    } else if (a == "--rate") {
      if (!number(1, 86400, o.rate)) return false;
    } else if (a == "--sensor") {
      if (!number(1, 3, o.sensor)) return false;
    } else if (a == "--id") {
      const char* v = value();
      if (!v) return false;
      o.id = v;
    } else if (a == "--device") {
      const char* v = value();
      if (!v) return false;
      o.device = v;
    } else if (a == "--unit") {
      const char* v = value();
      if (!v || !v[0]) return false;
      // Only the first character is kept; e.g. --unit IX gives I.
      o.unit = v[0];
    } else if (a == "--start-time") {
      // Up to 2^32 - 1, the most the two 16-bit words of the settings reply can carry.
      if (!number(0, 4294967295LL, o.startTime)) return false;
    } else if (a == "--per-line") {
      if (!number(1, 20, o.perLine)) return false;
    } else if (a == "--gap") {
      if (!number(0, 60000, o.gapMs)) return false;
    } else if (a == "--split") {
      if (!number(0, 60000, o.splitMs)) return false;
    } else if (a == "--realtime") {
      o.realtime = true;
    } else if (a == "--junk") {
      const char* v = value();
      if (!v) return false;
      o.junk.emplace_back(v);
    } else if (a == "--readings") {
      if (!number(0, 1000000000, o.readings)) return false;
    } else if (a == "--announce") {
      if (!number(0, 2147483647, o.announce)) return false;
    } else if (a == "--stop-after") {
      if (!number(0, 100000, o.stopAfter)) return false;
    } else if (a == "--unplug-after") {
      if (!number(0, 100000, o.unplugAfter)) return false;
    } else if (a == "--link") {
      const char* v = value();
      if (!v) return false;
      o.link = v;
    } else {
      std::fprintf(stderr, "meter-sim: unknown option %s (try --help)\n", a.c_str());
      // A false result makes main exit with status 2.
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  // Bad options end with status 2; a failed terminal with 1.
  if (!parseOptions(argc, argv, opt)) return 2;

  struct sigaction sa{};
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no restart: a signal wakes the poll below at once
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGUSR1, &sa, nullptr);
  sigaction(SIGUSR2, &sa, nullptr);
  // Ignored so a failing write returns an error instead of ending the process.
  signal(SIGPIPE, SIG_IGN);

  Terminal term;
  if (!openTerminal(term)) {
    std::fprintf(stderr, "meter-sim: cannot open a pseudo-terminal: %s\n", std::strerror(errno));
    return 1;
  }
  // The link is in place before the path line is printed, so a reader acting on the first line
  // already finds it.
  pointLink(opt.link, term.slavePath);
  say(term.slavePath);

  Session session(opt, term);
  while (!stopRequested) {
    if (unplugRequested) {
      unplugRequested = 0;
      // A second unplug while already unplugged does nothing.
      if (term.master >= 0) {
        closeTerminal(term);
        session.dropPending();
        // The link goes with the device, as a by-id link of an unplugged meter does; left
        // behind, it would name whichever pseudo-terminal gets the old number next.
        if (!opt.link.empty()) unlink(opt.link.c_str());
        say("unplugged");
      }
    }
    if (plugRequested) {
      plugRequested = 0;
      // SIGUSR2 while plugged in does nothing.
      if (term.master < 0) {
        if (openTerminal(term)) {
          pointLink(opt.link, term.slavePath);
          say("plugged " + term.slavePath);
        } else {
          // openTerminal may leave the master open when a later step fails. Closing resets both
          // ends to -1, so the meter stays unplugged and a later SIGUSR2 tries again.
          closeTerminal(term);
          std::fprintf(stderr, "meter-sim: cannot open a pseudo-terminal: %s\n", std::strerror(errno));
        }
      }
    }

    // Unplugged: nothing is sent, and the loop wakes every 100 ms to check the flags.
    const int wait = term.master >= 0 ? session.sendDue() : 100;
    // Asking for POLLOUT only while bytes wait keeps poll from returning at once on every pass,
    // yet wakes it when the terminal drains.
    pollfd pfd{term.master, static_cast<short>(POLLIN | (session.sending() ? POLLOUT : 0)), 0};
    // With no terminal, nfds is 0 and poll only sleeps. The cap is 100 ms, and a signal cuts the
    // wait short because SA_RESTART is not set.
    const int ready = poll(&pfd, term.master >= 0 ? 1 : 0, std::min(wait, 100));
    if (ready > 0 && (pfd.revents & POLLIN)) {
      char buf[256];
      // At most 256 bytes per pass; the rest waits for the next poll. A read of 0 or an error is
      // ignored.
      const ssize_t n = read(term.master, buf, sizeof buf);
      if (n > 0) session.received(buf, static_cast<std::size_t>(n));
    }
  }

  // Reached on SIGTERM or SIGINT: the terminal is closed and the link removed.
  closeTerminal(term);
  if (!opt.link.empty()) unlink(opt.link.c_str());
  return 0;
}
