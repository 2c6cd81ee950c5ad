// The record-file reader beside its limits, on the same files: the program's reader (open,
// header, every record line scanned and stored), a plain C loop that reads each line with
// fgets and converts every number in it with strtod (what reading such a file costs at
// the least), and python3's csv module splitting the same file into a list of rows.
//
// One benchmark per layout and size (4,000 / 16,000 / 64,000 records). Each runs rounds
// in which the three readers take turns, so a change of the machine's load falls on all
// three alike; the figures are the medians of the rounds. Python runs as one child
// process for the whole program and times itself inside the interpreter, so neither its
// start-up nor the pipe is counted. Every reader is timed by its thread's CPU time.
#include "common.h"
#include "core/recordfile.h"
#include "core/store.h"
#include "platform/fileio/formatio.h"
#include "records/recordio.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using bench::filledStore;
using bench::loadAverage;
using bench::median;

constexpr int rounds = 15;


std::string fileName(RecordLayout layout, int rows) {
  return "/tmp/vetra-bench-reader-" + std::to_string(getpid()) + "-" + std::to_string(rows) +
         (layout == RecordLayout::tab ? ".txt" : ".csv");
}

bool writeFile(const std::string& path, RecordLayout layout, int rows) {
  const RecordFileSource src{layout, 1, "ZAN41617", &filledStore(), static_cast<uint16_t>(rows),
                             static_cast<uint16_t>(rows)};
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = writeRecordFile(f, src);
  return std::fclose(f) == 0 && ok;
}

// The machine is shared with other builds: the time each reader spends on the CPU is
// what they are compared by (the wall time of a loaded machine mostly measures the others).
struct Clock {
  static double cpuNow() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
  }
  double start = cpuNow();
  double seconds() const { return cpuNow() - start; }
};

// The program's reader, as the open command runs it. Rows stored, and the seconds taken.
int programRead(const std::string& path, RecordLayout layout, LiveRecordStore& target, double& seconds) {
  char lineBuf[80];
  const Clock t0;
  const int fh = CVI_OpenFile(path.c_str(), fileMode::readOnly, fileAction::openOnly, fileType::ascii);
  if (fh < 0) return -1;
  RecordReader r(target, readRecordHeader(fh, lineBuf, sizeof lineBuf), layout);
  readRecordRows(fh, r, lineBuf, sizeof lineBuf);
  CVI_CloseFile(fh);
  seconds = t0.seconds();
  benchmark::DoNotOptimize(target.recTemperature[0]);
  return r.rowsStored;
}

// The limit: each line by fgets, every number in it by strtod, nothing stored.
int fgetsStrtodLoop(const std::string& path, double& seconds) {
  const Clock t0;
  std::FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return -1;
  char line[256];
  int lines = 0;
  double sum = 0;
  while (std::fgets(line, sizeof line, f)) {
    ++lines;
    for (char* p = line; *p;) {
      if ((*p >= '0' && *p <= '9') || *p == '.') {
        char* end = nullptr;
        sum += std::strtod(p, &end);
        p = end > p ? end : p + 1;
      } else {
        ++p;
      }
    }
  }
  std::fclose(f);
  seconds = t0.seconds();
  benchmark::DoNotOptimize(sum);
  return lines - 1;  // the header is not a record
}

// python3 (the system's, with its own csv module) waiting for file names on a pipe.
class PythonCsv {
 public:
  PythonCsv() {
    static const char script[] =
        "import csv,sys,time\n"
        "while True:\n"
        "    req = sys.stdin.readline()\n"
        "    if not req: break\n"
        "    path, kind = req.split()\n"
        "    t = time.thread_time()\n"
        "    with open(path, newline='') as f:\n"
        "        rows = list(csv.reader(f, delimiter='\\t' if kind == 'tab' else ','))\n"
        "    print(time.thread_time() - t, len(rows), flush=True)\n";
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, in[1]);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    char exe[] = "/usr/bin/python3", u[] = "-u", c[] = "-c";
    char* args[] = {exe, u, c, const_cast<char*>(script), nullptr};
    if (posix_spawn(&pid_, exe, &fa, nullptr, args, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    close(in[0]);
    close(out[1]);
    toChild_ = fdopen(in[1], "w");
    fromChild_ = fdopen(out[0], "r");
  }
  ~PythonCsv() {
    if (toChild_) std::fclose(toChild_);
    if (fromChild_) std::fclose(fromChild_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  // Rows python read (the header line included), or -1.
  int read(const std::string& path, RecordLayout layout, double& seconds) {
    if (pid_ <= 0 || !toChild_ || !fromChild_) return -1;
    std::fprintf(toChild_, "%s %s\n", path.c_str(), layout == RecordLayout::tab ? "tab" : "comma");
    std::fflush(toChild_);
    int rows = -1;
    if (std::fscanf(fromChild_, "%lf %d", &seconds, &rows) != 2) return -1;
    return rows;
  }

 private:
  pid_t pid_ = -1;
  std::FILE* toChild_ = nullptr;
  std::FILE* fromChild_ = nullptr;
};

PythonCsv& python() {
  static PythonCsv p;
  return p;
}


void BM_ReaderBesideLimits(benchmark::State& state) {
  const auto layout = static_cast<RecordLayout>(state.range(0));
  const int rows = static_cast<int>(state.range(1));
  const std::string path = fileName(layout, rows);
  if (!writeFile(path, layout, rows)) {
    state.SkipWithError("the record file could not be written");
    return;
  }
  static std::unique_ptr<LiveRecordStore> target = std::make_unique<LiveRecordStore>();
  std::vector<double> ours, loop, py;
  const double loadBefore = loadAverage();
  for (auto _ : state) {
    double s = 0;
    // One turn of each first, so the file and the code are warm for every reader.
    programRead(path, layout, *target, s);
    fgetsStrtodLoop(path, s);
    for (int r = 0; r < rounds; ++r) {
      if (programRead(path, layout, *target, s) != rows) {
        state.SkipWithError("the reader did not store every row");
        break;
      }
      ours.push_back(s);
      if (fgetsStrtodLoop(path, s) != rows) {
        state.SkipWithError("the fgets loop did not see every line");
        break;
      }
      loop.push_back(s);
      if (python().read(path, layout, s) != rows + 1) {
        state.SkipWithError("python3 did not read the file");
        break;
      }
      py.push_back(s);
    }
    if (ours.empty()) break;
    state.SetIterationTime(median(ours));
  }
  std::remove(path.c_str());
  if (ours.empty() || loop.empty() || py.empty()) return;
  const double o = median(ours), l = median(loop), p = median(py);
  state.counters["reader_ms"] = o * 1e3;
  state.counters["fgets_strtod_ms"] = l * 1e3;
  state.counters["python_csv_ms"] = p * 1e3;
  state.counters["x_loop"] = o / l;        // aim: at most 1.5
  state.counters["python_x"] = p / o;      // aim: at least 3
  state.counters["load"] = (loadBefore + loadAverage()) / 2;
  state.SetLabel(std::string(layout == RecordLayout::tab ? "txt" : "csv") + ", " + std::to_string(rows) +
                 " records; medians of " + std::to_string(rounds) + " interleaved rounds; aims x_loop <= 1.5, python_x >= 3");
}
BENCHMARK(BM_ReaderBesideLimits)
    ->ArgsProduct({{static_cast<int>(RecordLayout::tab), static_cast<int>(RecordLayout::comma)}, {4000, 16000, 64000}})
    ->ArgNames({"layout", "rows"})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
