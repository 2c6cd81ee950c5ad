// Record files at full size: saving 64,000 records and reading a 64,000-row file in each
// layout, and, for comparison, Python's csv module reading the same .csv file.
#include "common.h"
#include "core/recordfile.h"
#include "core/store.h"
#include "live/reading.h"
#include "platform/fileio/formatio.h"
#include "platform/fileio/savefile.h"
#include "platform/qt/qt_backend.h"
#include "platform/ui/backend.h"
#include "platform/ui/core.h"
#include "records/records.h"
#include "shell/vetra.h"
#include "../tests/support/program_state.h"
#include "application.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

using bench::filledStore;


// Both layouts go to fixed paths under /tmp, .txt for the tab layout and .csv for any other, so
// every benchmark using a layout reads or overwrites the same file.
const char* fileName(RecordLayout layout) {
  return layout == RecordLayout::tab ? "/tmp/vetra-bench-records.txt" : "/tmp/vetra-bench-records.csv";
}

// Every save, size measure and read describes the same filled store at its full size
// liveStoreSize, so the byte count, the files written and the row checks all refer to one record
// set.
RecordFileSource source(RecordLayout layout) {
  return {layout, 1, "ZAN41617", &filledStore(), liveStoreSize, liveStoreSize};
}

// Any failure to open or write ends the whole run with abort rather than a skipped benchmark,
// because the reading benchmarks depend on this file.
void saveFile(RecordLayout layout) {
  std::FILE* f = std::fopen(fileName(layout), "wb");
  if (!f || !writeRecordFile(f, source(layout))) std::abort();
  std::fclose(f);
}

void BM_SaveRecords(benchmark::State& state) {
  const auto layout = static_cast<RecordLayout>(state.range(0));
  // The size comes from formatting the same source once, outside the timed loop; the bytes
  // processed are that size times the iterations.
  std::size_t bytes = formatRecordFile(source(layout)).size();
  for (auto _ : state) saveFile(layout);
  state.SetBytesProcessed(static_cast<int64_t>(bytes * state.iterations()));
  state.SetItemsProcessed(static_cast<int64_t>(liveStoreSize) * state.iterations());
  state.SetLabel(layout == RecordLayout::tab ? "txt" : "csv");
}
BENCHMARK(BM_SaveRecords)->Arg(static_cast<int>(RecordLayout::tab))->Arg(static_cast<int>(RecordLayout::comma))
    ->Unit(benchmark::kMillisecond);

// The same save as the program makes it: a temporary file beside the target, synced to the
// disk and renamed over the earlier file.
void BM_SaveRecordsWhole(benchmark::State& state) {
  const auto layout = static_cast<RecordLayout>(state.range(0));
  saveFile(layout);  // an earlier file to replace
  for (auto _ : state) {
    SaveFile out;
    // A fresh SaveFile each iteration, so each pass pays the full open, write and commit; a
    // failure at any of the three steps aborts the run.
    if (!out.open(fileName(layout)) || !writeRecordFile(out.stream(), source(layout)) || !out.commit()) std::abort();
  }
  state.SetItemsProcessed(static_cast<int64_t>(liveStoreSize) * state.iterations());
  state.SetLabel(layout == RecordLayout::tab ? "txt" : "csv");
}
BENCHMARK(BM_SaveRecordsWhole)->Arg(static_cast<int>(RecordLayout::tab))->Arg(static_cast<int>(RecordLayout::comma))
    ->Unit(benchmark::kMillisecond);

void BM_ReadRecords(benchmark::State& state) {
  const auto layout = static_cast<RecordLayout>(state.range(0));
  saveFile(layout);
  // Static, so one heap store is allocated once and reused by every run of this benchmark, both
  // layouts included; each read overwrites its rows.
  static std::unique_ptr<LiveRecordStore> target = std::make_unique<LiveRecordStore>();
  char lineBuf[80];
  int rows = 0;
  for (auto _ : state) {
    int fh = CVI_OpenFile(fileName(layout), fileMode::readOnly, fileAction::openOnly, fileType::ascii);
    // The header must be read first: the reader is built from it, and the rows are then read from
    // the same handle where the header left off.
    RecordReader r(*target, readRecordHeader(fh, lineBuf, sizeof lineBuf), layout);
    readRecordRows(fh, r, lineBuf, sizeof lineBuf);
    CVI_CloseFile(fh);
    rows = r.rowsStored;
    // Touching the last row read keeps the compiler from dropping the read as unused.
    benchmark::DoNotOptimize(target->recTemperature[rows - 1]);
  }
  // Only the last iteration's row count is checked.
  if (rows != liveStoreSize) state.SkipWithError("not every row was read");
  state.SetItemsProcessed(static_cast<int64_t>(liveStoreSize) * state.iterations());
  state.SetLabel(layout == RecordLayout::tab ? "txt" : "csv");
}
BENCHMARK(BM_ReadRecords)->Arg(static_cast<int>(RecordLayout::tab))->Arg(static_cast<int>(RecordLayout::comma))
    ->Unit(benchmark::kMillisecond);

// Python's csv module reading the same 64,000-row .csv into a list of rows; the time is
// taken inside the interpreter, so its start-up is not counted.
void BM_PythonCsvRead(benchmark::State& state) {
  saveFile(RecordLayout::comma);
  // The script times only the reading into a list and prints the seconds and the row count,
  // separated by a space, for fscanf below.
  const std::string cmd = std::string("/usr/bin/python3 -c \"import csv,time\n"
                                      "t=time.perf_counter()\n"
                                      "with open('") +
                          fileName(RecordLayout::comma) +
                          "', newline='') as f: rows=list(csv.reader(f))\n"
                          "print(time.perf_counter()-t, len(rows))\"";
  for (auto _ : state) {
    std::FILE* p = popen(cmd.c_str(), "r");
    double seconds = -1;
    int rows = 0;
    // Without both numbers the benchmark stops with an error; the pipe is closed first if it was
    // opened.
    if (!p || std::fscanf(p, "%lf %d", &seconds, &rows) != 2) {
      if (p) pclose(p);
      state.SkipWithError("python3 did not answer");
      return;
    }
    pclose(p);
    // One row more than the records: csv.reader also returns the header line that the C++ reader
    // takes through readRecordHeader.
    if (rows != liveStoreSize + 1) state.SkipWithError("python read another row count");
    state.SetIterationTime(seconds);
  }
  state.SetItemsProcessed(static_cast<int64_t>(liveStoreSize) * state.iterations());
  state.SetLabel("csv, /usr/bin/python3");
}
BENCHMARK(BM_PythonCsvRead)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// ---- the whole open command: dialog, parse, store, chart and table

// Answers every file dialog with one path and hands everything else to `inner` (the Qt
// desktop backend, or nothing for the bare core).
class ScriptedFileBackend : public vp::Backend {
 public:
  // Takes ownership of inner, which may be null; every forwarding method below then does nothing.
  explicit ScriptedFileBackend(std::unique_ptr<vp::Backend> inner) : inner_(std::move(inner)) {}
  // Set before the backend is installed; handed back for every file dialog.
  std::string path;
  void panelLoaded(int p) override { if (inner_) inner_->panelLoaded(p); }
  void panelDiscarded(int p) override { if (inner_) inner_->panelDiscarded(p); }
  void panelShown(int p, bool v) override { if (inner_) inner_->panelShown(p, v); }
  void panelChanged(int p) override { if (inner_) inner_->panelChanged(p); }
  void controlChanged(int p, int c) override { if (inner_) inner_->controlChanged(p, c); }
  void menuBarLoaded(int m) override { if (inner_) inner_->menuBarLoaded(m); }
  void timerChanged(int p, int c) override { if (inner_) inner_->timerChanged(p, c); }
  // Every request gets the same existing-file answer, whatever it asks, and never reaches the
  // inner backend.
  vp::FileSelectAnswer fileSelectPopup(const vp::FileSelectRequest&) override { return {fileSel::existingFile, path}; }
  // Messages are swallowed, so no popup waits for an answer during the timed open.
  void messagePopup(const std::string&, const std::string&) override {}

 private:
  std::unique_ptr<vp::Backend> inner_;
};

// Panels 1 and 6 of the program's resource file, without callbacks (none is bound here).
bool loadPanels() {
  const std::string resource = vtest::mainPanelsWithoutCallbacks();
  if (resource.empty()) return false;
  // The resource is written to /tmp and the project directory set to /tmp before LoadPanel, which
  // finds the file by its bare name there.
  std::ofstream("/tmp/vetra-bench-Vetra.uir") << resource;
  vp::setProjectDir("/tmp");
  panels.mainPanel = LoadPanel(0, "vetra-bench-Vetra.uir", 1);
  panels.tablePanel = LoadPanel(0, "vetra-bench-Vetra.uir", 6);
  // Both handles must be positive for the panels to count as loaded.
  return panels.mainPanel > 0 && panels.tablePanel > 0;
}

void openFileBenchmark(benchmark::State& state, bool qt) {
  const auto layout = static_cast<RecordLayout>(state.range(0));
  saveFile(layout);
  // Static, so the arguments outlive this call after being handed to makeQtBackend.
  static int argc = 1;
  static char arg0[] = "bench_records";
  static char* argv[] = {arg0, nullptr};
  // Clears the panels and backend of any earlier run before a new backend is installed.
  vp::resetUserInterface();
  std::unique_ptr<vp::Backend> inner;
  if (qt) {
    // Either benchapp::gui failing or makeQtBackend returning null leaves inner null and skips the
    // benchmark.
    if (benchapp::gui()) inner = vpqt::makeQtBackend(argc, argv);
    if (!inner) {
      state.SkipWithError("no Qt backend");
      return;
    }
  }
  auto backend = std::make_unique<ScriptedFileBackend>(std::move(inner));
  backend->path = fileName(layout);
  vp::installBackend(std::move(backend));
  if (!loadPanels()) {
    state.SkipWithError("panels did not load");
    return;
  }
  if (qt) {
    // Only the Qt case shows both windows, so processEvents has views to draw.
    DisplayPanel(panels.mainPanel);
    DisplayPanel(panels.tablePanel);
  }
  for (auto _ : state) {
    // A commit event on the main panel: the scripted backend answers the dialog with the file's
    // path, and the callback parses, stores and shows the rows.
    cOpenFileCallBack(panels.mainPanel, 0, evt::commit, nullptr, 0, 0);
    if (qt) QApplication::processEvents();  // the views take the new rows and plots
  }
  // The count left by the last open is the one checked.
  if (recordFiles.loadedCount != liveStoreSize) state.SkipWithError("not every row was shown");
  state.SetItemsProcessed(static_cast<int64_t>(liveStoreSize) * state.iterations());
  state.SetLabel(std::string(layout == RecordLayout::tab ? "txt" : "csv") + (qt ? ", Qt offscreen" : ", core"));
  vp::resetUserInterface();
}

void BM_OpenRecordFileCore(benchmark::State& state) { openFileBenchmark(state, false); }
void BM_OpenRecordFileQt(benchmark::State& state) { openFileBenchmark(state, true); }
BENCHMARK(BM_OpenRecordFileCore)->Arg(static_cast<int>(RecordLayout::tab))->Arg(static_cast<int>(RecordLayout::comma))
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenRecordFileQt)->Arg(static_cast<int>(RecordLayout::tab))->Arg(static_cast<int>(RecordLayout::comma))
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return benchapp::runBenchmarks(argc, argv); }
