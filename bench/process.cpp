// The program as a process: the time from exec to the main window on the screen and its
// resident memory idle, beside a bare Qt window (bench/bare/bare_window.cpp, linked with
// Qt Widgets alone); and its resident memory after 64,000 samples.
//
// Each measurement starts this program again as a child (a fresh process, offscreen), which
// runs the program's own start-up exactly as its entry point does (callbacks, desktop
// backend, vetra::main) in an empty working folder. When the event loop is entered the main
// window has been shown; the child lets Qt draw it, reports on a pipe ("shown <resident kB>
// <CPU us>"), runs the event loop idle for half a second, reports its resident memory again
// and leaves. The bare window reports the same way, once empty and once holding one line of
// text (which makes Qt load the desktop's fonts, as the program's window must). They take
// turns, round by round, so a change of the machine's load falls on all alike; the figures are the rounds' medians,
// as wall time and as the CPU time the child spent until its window was drawn (on a machine
// loaded by other work the CPU time is the steadier of the two).
// The memory child feeds 64,000 reading lines through an in-memory serial port and the
// program's tick (the chart and table drawn every 1,000 samples) and reports again.
#include "common.h"
#include "program.h"
#include "bare/first_frame.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using bench::loadAverage;
using bench::median;

enum class ChildJob { startUp, firstFrame, idleLong, memory };
ChildJob childJob = ChildJob::startUp;

// The desktop backend, with the measurement where the event loop would start.
class MeasuringBackend : public vp::Backend {
 public:
  explicit MeasuringBackend(std::unique_ptr<vp::Backend> inner) : inner_(std::move(inner)) {}
  void panelLoaded(int p) override { inner_->panelLoaded(p); }
  void panelDiscarded(int p) override { inner_->panelDiscarded(p); }
  void panelShown(int p, bool v) override { inner_->panelShown(p, v); }
  void panelChanged(int p) override { inner_->panelChanged(p); }
  void controlChanged(int p, int c) override { inner_->controlChanged(p, c); }
  void menuBarLoaded(int m) override { inner_->menuBarLoaded(m); }
  void timerChanged(int p, int c) override { inner_->timerChanged(p, c); }
  void quit(int code) override { inner_->quit(code); }
  void messagePopup(const std::string& t, const std::string& x) override {
    std::printf("popup %s: %s\n", t.c_str(), x.c_str());  // a real one would wait for a user
  }
  int confirmPopup(const std::string&, const std::string&) override { return 0; }
  int promptPopup(const std::string&, const std::string&, std::string&) override { return 0; }
  vp::FileSelectAnswer fileSelectPopup(const vp::FileSelectRequest&) override { return {}; }
  bool renderPanel(int p, vp::PanelImage& i) override { return inner_->renderPanel(p, i); }
  bool renderControl(int p, int c, bool l, vp::PanelImage& i) override { return inner_->renderControl(p, c, l, i); }
  vp::Printer* printer() override { return inner_->printer(); }

  int run() override {
    QWidget* w = vpqt::panelWindow(panels.mainPanel);
    // The window is shown; let Qt lay it out and draw its first frame.
    if (w) drawFirstFrame(w);
    if (!w || !w->isVisible()) {
      std::printf("no main window\n");
      return 1;
    }
    std::printf("shown %ld %ld\n", benchprog::residentKb(), cpuMicroseconds());
    std::fflush(stdout);
    if (childJob == ChildJob::memory) sixtyFourThousandSamples();
    if (childJob == ChildJob::startUp || childJob == ChildJob::idleLong) {
      idle(childJob == ChildJob::idleLong ? longIdleMs : idleMs);
      std::printf("idle %ld\n", benchprog::residentKb());
    }
    return 0;  // as if the user closed the window
  }

  static constexpr int idleMs = 500;
  static constexpr int longIdleMs = 5000;  // "idle resident": 5 s after the start

  static long cpuMicroseconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000000L + u.ru_utime.tv_usec + u.ru_stime.tv_usec;
  }

 private:
  static void idle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  static void sixtyFourThousandSamples() {
    idle(500);
    std::printf("idle %ld\n", benchprog::residentKb());
    // The meter on a port, as the communication dialog would open it.
    vserial::useMemoryPorts();
    if (openMeterPort(benchprog::meterPort) < 0) {
      std::printf("no port\n");
      return;
    }
    armMeterPort(benchprog::meterPort);
    com.comPort = benchprog::meterPort;
    loggerSetup.setSampleRate = 1;
    meterState.eSampleRate = 1;
    DisplayPanel(panels.tablePanel);  // the data-table window open too
    vclock::setManual(vtest::clockAt(2024, 6, 15, 8, 0, 0));
    for (long k = 0; k < liveStoreSize; ++k) {
      benchprog::sampleOnce(k);
      if (k % 1000 == 999) QApplication::processEvents();
    }
    idle(500);
    std::printf("samples %d %ld\n", static_cast<int>(liveStore.recCount), benchprog::residentKb());
  }

  std::unique_ptr<vp::Backend> inner_;
};

std::unique_ptr<vp::Backend> measuringFactory(int& argc, char** argv) {
  auto inner = vpqt::makeQtBackend(argc, argv);
  if (!inner) return nullptr;
  return std::make_unique<MeasuringBackend>(std::move(inner));
}

int runChild(ChildJob job, char* argv0) {
  childJob = job;
  const auto dir = std::filesystem::temp_directory_path() / ("vetra-bench-process-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  vp::setProjectDir(VETRA_SOURCE_DIR "/resources");
  int argc = 1;
  char* args[] = {argv0, nullptr};
  int rc = 0;
  {
    // As the entry point does (the desktop's serial ports are left out: no port is opened):
    // the application object on the stack, the backend going before it.
    vpqt::Application app(argc, args);
    vp::setBackendFactory(&measuringFactory);
    RegisterExternalFunctions(vetraCallbacks());
    rc = vetra::main(argc, args);
  }
  std::filesystem::current_path("/");
  std::filesystem::remove_all(dir);
  return rc;
}

std::string selfPath;

// Starts `exe` with `flag`; returns its output and the seconds until `marker` came.
std::string runProcess(const std::string& exe, const char* flag, const char* marker, double& secondsToMarker,
                       const char* flag2 = nullptr) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  std::string path = exe;
  char* args[] = {path.data(), const_cast<char*>(flag), const_cast<char*>(flag2), nullptr};
  pid_t pid = 0;
  const auto t0 = std::chrono::steady_clock::now();
  const int err = posix_spawn(&pid, path.c_str(), &fa, nullptr, args, environ);
  posix_spawn_file_actions_destroy(&fa);
  close(fds[1]);
  std::string out;
  secondsToMarker = -1;
  if (err == 0) {
    char buf[256];
    ssize_t got;
    while ((got = read(fds[0], buf, sizeof buf)) > 0) {
      out.append(buf, static_cast<std::size_t>(got));
      if (secondsToMarker < 0 && out.find(marker) != std::string::npos)
        secondsToMarker = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    int status = 0;
    waitpid(pid, &status, 0);
  }
  close(fds[0]);
  return out;
}

std::string runChildProcess(const char* flag, const char* marker, double& secondsToMarker) {
  return runProcess(selfPath, flag, marker, secondsToMarker);
}

// The n-th number after `key` in a child's output (n = 0: the first), or -1.
long valueAfter(const std::string& out, const std::string& key, int n = 0) {
  const auto at = out.find(key + " ");
  if (at == std::string::npos) return -1;
  const char* p = out.c_str() + at + key.size() + 1;
  char* end = nullptr;
  long v = std::strtol(p, &end, 10);
  for (int i = 0; i < n && end != p; ++i) {
    p = end;
    v = std::strtol(p, &end, 10);
  }
  return end == p ? -1 : v;
}


struct StartUpRun {
  std::vector<double> wallMs, cpuMs, shownMb, idleMb;
  // One start: false when the child did not report its window.
  bool add(const std::string& out, double seconds) {
    const long cpu = valueAfter(out, "shown", 1), idle = valueAfter(out, "idle");
    if (seconds < 0 || cpu < 0 || idle < 0) return false;
    wallMs.push_back(seconds * 1e3);
    cpuMs.push_back(static_cast<double>(cpu) / 1e3);
    shownMb.push_back(static_cast<double>(valueAfter(out, "shown")) / 1024.0);
    idleMb.push_back(static_cast<double>(idle) / 1024.0);
    return true;
  }
};

void BM_StartUpBesideBareWindow(benchmark::State& state) {
  constexpr int rounds = 11;
  StartUpRun program, bare, bareText;
  const double loadBefore = loadAverage();
  const std::string idleArg = std::to_string(MeasuringBackend::idleMs);
  for (auto _ : state) {
    for (int r = 0; r < rounds; ++r) {
      double s = 0;
      auto runProgram = [&] {
        const std::string out = runChildProcess("--child-start-up", "shown", s);
        if (program.add(out, s)) return true;
        state.SkipWithError(("the program did not show its window: " + out).c_str());
        return false;
      };
      auto runBare = [&] {
        const std::string out = runProcess(BARE_QT_WINDOW, idleArg.c_str(), "shown", s);
        if (bare.add(out, s)) return true;
        state.SkipWithError(("the bare window did not show: " + out).c_str());
        return false;
      };
      auto runBareText = [&] {
        const std::string out = runProcess(BARE_QT_WINDOW, idleArg.c_str(), "shown", s, "text");
        if (bareText.add(out, s)) return true;
        state.SkipWithError(("the bare window with a text did not show: " + out).c_str());
        return false;
      };
      // Turn about which goes first.
      const bool ok = r % 2 ? runBare() && runBareText() && runProgram() : runProgram() && runBareText() && runBare();
      if (!ok) return;
    }
    state.SetIterationTime(median(program.wallMs) / 1e3);
  }
  const double pw = median(program.wallMs), bw = median(bare.wallMs);
  const double pc = median(program.cpuMs), bc = median(bare.cpuMs);
  const double pi = median(program.idleMb), bi = median(bare.idleMb);
  state.counters["program_ms"] = pw;
  state.counters["bare_ms"] = bw;
  state.counters["x_bare"] = pw / bw;
  state.counters["program_cpu_ms"] = pc;
  state.counters["bare_cpu_ms"] = bc;
  state.counters["x_bare_cpu"] = pc / bc;
  state.counters["program_idle_MB"] = pi;
  state.counters["bare_idle_MB"] = bi;
  state.counters["program_shown_MB"] = median(program.shownMb);
  // Beside a bare window holding one line of text: what loading the fonts leaves of the gap.
  state.counters["bare_text_ms"] = median(bareText.wallMs);
  state.counters["x_bare_text"] = pw / median(bareText.wallMs);  // aim: at most 1.5
  state.counters["bare_text_cpu_ms"] = median(bareText.cpuMs);
  state.counters["bare_text_idle_MB"] = median(bareText.idleMb);
  state.counters["load"] = (loadBefore + loadAverage()) / 2;
  state.SetLabel("exec to main window drawn, offscreen; medians of " + std::to_string(rounds) +
                 " rounds taking turns; aim x_bare_text <= 1.5");
}
BENCHMARK(BM_StartUpBesideBareWindow)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Resident memory 5 s after the start, the program and the bare window with one text
// started together (each idles on its own; memory does not depend on the load).
void BM_IdleResidentBesideBareWindow(benchmark::State& state) {
  constexpr int rounds = 3;
  std::vector<double> program, bare;
  const std::string idleArg = std::to_string(MeasuringBackend::longIdleMs);
  for (auto _ : state) {
    for (int r = 0; r < rounds; ++r) {
      std::string a, b;
      double s1 = 0, s2 = 0;
      std::thread t([&] { b = runProcess(BARE_QT_WINDOW, idleArg.c_str(), "idle", s2, "text"); });
      a = runChildProcess("--child-idle-long", "idle", s1);
      t.join();
      const long pa = valueAfter(a, "idle"), pb = valueAfter(b, "idle");
      if (pa < 0 || pb < 0) {
        state.SkipWithError(("no idle figure: " + a + " / " + b).c_str());
        return;
      }
      program.push_back(static_cast<double>(pa) / 1024.0);
      bare.push_back(static_cast<double>(pb) / 1024.0);
    }
    state.SetIterationTime(1);
  }
  state.counters["program_idle_MB"] = median(program);
  state.counters["bare_text_idle_MB"] = median(bare);
  state.counters["x_bare_text"] = median(program) / median(bare);  // aim: at most 1.4
  state.SetLabel("resident 5 s after exec, offscreen, medians of 3; aim x_bare_text <= 1.4");
}
BENCHMARK(BM_IdleResidentBesideBareWindow)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ResidentMemory(benchmark::State& state) {
  std::string out;
  for (auto _ : state) {
    double s = 0;
    out = runChildProcess("--child-memory", "samples", s);
    if (s < 0) {
      state.SkipWithError(("the program did not finish its samples: " + out).c_str());
      return;
    }
    state.SetIterationTime(s);
  }
  const auto at = out.find("samples ");
  long held = -1, after = -1;
  if (at != std::string::npos) std::sscanf(out.c_str() + at, "samples %ld %ld", &held, &after);
  if (held != liveStoreSize) state.SkipWithError("the store did not fill");
  state.counters["shown_MB"] = static_cast<double>(valueAfter(out, "shown")) / 1024.0;
  state.counters["idle_MB"] = static_cast<double>(valueAfter(out, "idle")) / 1024.0;
  state.counters["after64000_MB"] = static_cast<double>(after) / 1024.0;
  state.SetLabel("whole run: start-up, idle, 64,000 samples");
}
BENCHMARK(BM_ResidentMemory)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--child-start-up") == 0) return runChild(ChildJob::startUp, argv[0]);
  // Up to the first frame only, for counting instructions (bench/aims.sh runs it under callgrind).
  if (argc > 1 && std::strcmp(argv[1], "--child-first-frame") == 0) return runChild(ChildJob::firstFrame, argv[0]);
  if (argc > 1 && std::strcmp(argv[1], "--child-idle-long") == 0) return runChild(ChildJob::idleLong, argv[0]);
  if (argc > 1 && std::strcmp(argv[1], "--child-memory") == 0) return runChild(ChildJob::memory, argv[0]);
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  selfPath = n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string(argv[0]);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
