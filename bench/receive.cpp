// The serial receive path.
//
// - Per line: lines handed to the program's receive callback on an in-memory port, a turn's
//   worth at a time (reading lines of a CO2 meter; record replies of a download).
// - The longest hold of the event loop: the real program's panels on the desktop backend
//   (offscreen), its port a pseudo-terminal through the Qt serial device, and a thread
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

// Runs the event loop while `writer` sends; ends when `done` says so or after `limit`.
// Returns the longest hold in seconds.
template <typename Writer, typename Done>
double holdWhile(Writer writer, Done done, double limit) {
  std::atomic<bool> stop{false};
  QElapsedTimer clock;
  clock.start();
  qint64 last = clock.nsecsElapsed(), longest = 0;
  QTimer probe;
  probe.setTimerType(Qt::PreciseTimer);
  probe.setInterval(1);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    longest = std::max(longest, now - last);
    last = now;
  });
  probe.start();
  std::thread t([&] { writer(stop); });
  while (!done() && clock.nsecsElapsed() < static_cast<qint64>(limit * 1e9))
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  stop = true;
  t.join();
  probe.stop();
  return std::max<qint64>(0, longest - 1000000) / 1e9;
}

bool openTerminalPort(Terminal& term) {
  if (!benchprog::startSampling(true) || !term.open()) return false;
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
  double hold = 0.0, seconds = 0.0;
  long handed = 0;
  for (auto _ : state) {
    linesHanded = 0;
    const auto t0 = std::chrono::steady_clock::now();
    hold = std::max(hold, holdWhile([&](const std::atomic<bool>& stop) { term.write(lines, stop); },
                                    [] { return linesHanded >= records + 2; }, 60.0));
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    handed += linesHanded;
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  if (handed != static_cast<long>(state.iterations()) * (records + 2)) state.SkipWithError("lines lost");
  state.counters["hold_ms"] = hold * 1e3;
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
  double hold = 0.0;
  std::atomic<long> written{0};
  for (auto _ : state) {
    linesHanded = 0;
    written = 0;
    hold = holdWhile(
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
  state.counters["hold_ms"] = hold * 1e3;
  state.counters["lines"] = static_cast<double>(linesHanded);
  state.counters["MB_written"] = static_cast<double>(written) / 1e6;
  setReceivedLineHook(nullptr);
  benchprog::stopSampling();
}
BENCHMARK(BM_HoldDuringRandomBytes)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
