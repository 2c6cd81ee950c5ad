// The serial receive path.
//
// - Per line: lines handed to the program's receive callback on an in-memory port, a turn's
//   worth at a time (reading lines of a CO2 meter; record replies of a download).
// - The longest hold of the event loop: the program's modules on the bare core (nothing is
//   drawn), its port a pseudo-terminal through the Qt serial device, and a thread
//   writing to the other end as fast as the terminal takes it: (a) a download of 2,000
//   one-record reply lines back to back, (b) random bytes for 10 s. A 1 ms timer runs on the
//   event loop; the longest gap between its ticks, less 1 ms, is the longest time anything
//   held the loop.
#include "program.h"

#include "link/link.h"
#include "link/logger.h"
#include "live/reading.h"
#include "platform/qt/serial_qt.h"
#include "platform/serial/rs232.h"
#include "shell/vetra.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

long linesHanded = 0;
void countLine(const char*, int) { ++linesHanded; }

std::string recordLine(int k) { return "d " + std::to_string(200 + k % 100) + " " + std::to_string(400 + k % 200) + "\r"; }

void perLine(benchmark::State& state, bool replies) {
  if (!benchprog::startSampling(false)) {
    state.SkipWithError("start-up failed");
    return;
  }
  setReceivedLineHook(countLine);
  auto& ports = vserial::memoryPorts();
  std::string turn;
  for (int k = 0; k < receiveLinesPerTurn; ++k)
    turn += replies ? recordLine(k) : std::string("ZAN41693 T 22.1c R 50.2% C 812.0ppm\r");
  if (replies) ports.feed(benchprog::meterPort, "i ROOM1 41674V1.2\r");
  long handed = 0;
  int sinceSettings = 1 << 30;
  for (auto _ : state) {
    if (replies && sinceSettings >= 15000) {  // a new download before the store is full
      state.PauseTiming();
      ports.feed(benchprog::meterPort, "m 32000 10 M 0135 A2C0 3\r");
      sinceSettings = 0;
      state.ResumeTiming();
    }
    linesHanded = 0;
    ports.feed(benchprog::meterPort, turn);
    handed += linesHanded;
    sinceSettings += receiveLinesPerTurn;
  }
  if (handed != static_cast<long>(state.iterations()) * receiveLinesPerTurn) state.SkipWithError("lines lost");
  state.SetItemsProcessed(handed);
  setReceivedLineHook(nullptr);
  benchprog::stopSampling();
}

void BM_ReceiveReadingLine(benchmark::State& state) { perLine(state, false); }
void BM_ReceiveRecordReply(benchmark::State& state) { perLine(state, true); }
BENCHMARK(BM_ReceiveReadingLine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReceiveRecordReply)->Unit(benchmark::kMicrosecond);

// A pseudo-terminal: the program opens the slave, the writer thread writes the master.
struct Terminal {
  int master = -1;
  std::string slave;
  bool open() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return false;
    const char* name = ptsname(master);
    if (!name) return false;
    slave = name;
    termios tio{};
    const int s = ::open(name, O_RDWR | O_NOCTTY);
    if (s < 0) return false;
    if (tcgetattr(s, &tio) == 0) {
      cfmakeraw(&tio);
      tcsetattr(s, TCSANOW, &tio);
    }
    ::close(s);
    return true;
  }
  // Writes all of it, waiting while the terminal is full; false when `stop` was set.
  bool write(const std::string& bytes, const std::atomic<bool>& stop) const {
    std::size_t done = 0;
    while (done < bytes.size()) {
      if (stop) return false;
      pollfd p{master, POLLOUT, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      const ssize_t n = ::write(master, bytes.data() + done, bytes.size() - done);
      if (n > 0) done += static_cast<std::size_t>(n);
    }
    return true;
  }
  ~Terminal() {
    if (master >= 0) ::close(master);
  }
};

// How long the event loop was held: the gaps between ticks of a 1 ms probe timer, less
// the 1 ms, in seconds.
struct Holds {
  double longest = 0.0;
  double p999 = 0.0;   // 99.9 % of the gaps were shorter
  long over5ms = 0;    // gaps of more than 5 ms
};

// Runs the event loop while `writer` sends; ends when `done` says so or after `limit`
// seconds.
template <typename Writer, typename Done>
Holds holdWhile(Writer writer, Done done, double limit) {
  std::atomic<bool> stop{false};
  QElapsedTimer clock;
  clock.start();
  qint64 last = clock.nsecsElapsed();
  std::vector<double> gaps;
  gaps.reserve(20000);
  QEventLoop loop;
  QTimer probe;
  probe.setTimerType(Qt::PreciseTimer);
  probe.setInterval(1);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    gaps.push_back(std::max<qint64>(0, now - last - 1000000) / 1e9);
    last = now;
    if (done() || now > static_cast<qint64>(limit * 1e9)) loop.quit();
  });
  probe.start();
  std::thread t([&] { writer(stop); });
  loop.exec();
  stop = true;
  t.join();
  probe.stop();
  Holds h;
  if (gaps.empty()) return h;
  std::sort(gaps.begin(), gaps.end());
  h.longest = gaps.back();
  h.p999 = gaps[std::min(gaps.size() - 1, gaps.size() * 999 / 1000)];
  h.over5ms = std::count_if(gaps.begin(), gaps.end(), [](double g) { return g > 0.005; });
  return h;
}

void report(benchmark::State& state, const Holds& h) {
  state.counters["hold_ms"] = h.longest * 1e3;
  state.counters["p99.9_ms"] = h.p999 * 1e3;
  state.counters["holds_over_5ms"] = static_cast<double>(h.over5ms);
}

// The bare core (nothing drawn, no timer ticks): what holds the loop is the serial path and
// what the lines do, nothing else.
bool openTerminalPort(Terminal& term) {
  benchapp::core();
  if (!benchprog::startSampling(false) || !term.open()) return false;
  vpqt::installQtSerial();
  if (OpenComConfig(benchprog::meterPort, term.slave.c_str(), 19200, 0, 8, 1, 512, 512) < 0) return false;
  armMeterPort(benchprog::meterPort);
  return true;
}

void BM_HoldDuringBackToBackDownload(benchmark::State& state) {
  constexpr int records = 2000;
  Terminal term;
  if (!openTerminalPort(term)) {
    state.SkipWithError("no pseudo-terminal port");
    return;
  }
  setReceivedLineHook(countLine);
  std::string lines = "i ROOM1 41674V1.2\rm " + std::to_string(2 * records) + " 10 M 0135 A2C0 3\r";
  for (int k = 0; k < records; ++k) lines += recordLine(k);
  Holds worst;
  double seconds = 0.0;
  long handed = 0;
  for (auto _ : state) {
    linesHanded = 0;
    const auto t0 = std::chrono::steady_clock::now();
    const Holds h = holdWhile([&](const std::atomic<bool>& stop) { term.write(lines, stop); },
                              [] { return linesHanded >= records + 2; }, 60.0);
    if (h.longest > worst.longest) worst = h;
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    handed += linesHanded;
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  if (handed != static_cast<long>(state.iterations()) * (records + 2)) state.SkipWithError("lines lost");
  report(state, worst);
  state.counters["records_in_loggerstore"] = loggerStore.loggerCount;
  state.counters["lines_per_s"] = static_cast<double>(handed) / seconds;
  setReceivedLineHook(nullptr);
  benchprog::stopSampling();
}
BENCHMARK(BM_HoldDuringBackToBackDownload)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_HoldDuringRandomBytes(benchmark::State& state) {
  Terminal term;
  if (!openTerminalPort(term)) {
    state.SkipWithError("no pseudo-terminal port");
    return;
  }
  setReceivedLineHook(countLine);
  Holds holds;
  std::atomic<long> written{0};
  for (auto _ : state) {
    linesHanded = 0;
    written = 0;
    holds = holdWhile(
        [&](const std::atomic<bool>& stop) {
          std::mt19937 random(7);
          std::string chunk(4096, '\0');
          while (!stop) {
            for (char& c : chunk) c = static_cast<char>(random());
            if (!term.write(chunk, stop)) break;
            written += static_cast<long>(chunk.size());
          }
        },
        [] { return false; }, 10.0);
  }
  report(state, holds);
  state.counters["lines"] = static_cast<double>(linesHanded);
  state.counters["MB_written"] = static_cast<double>(written) / 1e6;
  setReceivedLineHook(nullptr);
  benchprog::stopSampling();
}
BENCHMARK(BM_HoldDuringRandomBytes)->Iterations(1)->Unit(benchmark::kSecond);

// The same loop and probe with nothing arriving: what the machine itself costs the probe
// (other processes, the scheduler). The holds above are to be read against it.
void BM_HoldIdle(benchmark::State& state) {
  Terminal term;
  if (!openTerminalPort(term)) {
    state.SkipWithError("no pseudo-terminal port");
    return;
  }
  Holds holds;
  for (auto _ : state) holds = holdWhile([](const std::atomic<bool>&) {}, [] { return false; }, 10.0);
  report(state, holds);
  benchprog::stopSampling();
}
BENCHMARK(BM_HoldIdle)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) { return benchapp::runBenchmarks(argc, argv); }
