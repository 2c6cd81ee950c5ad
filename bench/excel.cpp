// The Excel export on a full data table (64,000 rows x 6 columns, as a wrapped live store
// leaves it) and the live row while the file is being rewritten.
//
//   BM_ExportBuild        the export's calls: new workbook, styling, shading, table copy
//   BM_ExportWrite        writing that workbook as .xlsx (the writer thread's work)
//   BM_OpenpyxlWrite      Debian's python3 with openpyxl building and saving the same
//                         workbook (time measured inside python, start-up excluded)
//   BM_LiveRowDuringRewrite  one live row (the sample's Excel step) while a rewrite of the
//                         64,000-row file runs; max_hold_ms is the longest a row held the
//                         event loop
#include "exports/excel.h"
#include "base/local.h"
#include "core/store.h"
#include "exports/excelrow.h"
#include "live/reading.h"
#include "live/tick.h"
#include "platform/clock/utility.h"
#include "platform/excel/excelreport.h"
#include "platform/ui/core.h"
#include "platform/ui/userint.h"
#include "shell/callbacks.h"
#include "shell/vetra.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kRows = 64000;

const char* kResource = R"json({"panels": [{"id": 6, "title": "Data", "width": 800, "height": 600,
  "controls": [{"id": 2, "kind": "table", "label": "", "top": 0, "left": 0, "width": 700, "height": 500,
    "columns": [{"title": "No.", "type": "numeric", "precision": 0}, {"title": "Date", "type": "string"},
                {"title": "Time", "type": "string"}, {"title": "Temp.(oC)", "type": "numeric", "precision": 1},
                {"title": "RH(%)", "type": "numeric", "precision": 1},
                {"title": "CO2(ppm)", "type": "numeric", "precision": 0}]}]}]})json";

struct Fixture {
  std::string dir;
  int panel = 0;

  Fixture() {
    dir = (fs::temp_directory_path() / ("bench-excel-" + std::to_string(::getpid()))).string();
    fs::create_directories(dir);
    std::ofstream(dir + "/Vetra.uir") << kResource;
    vp::setProjectDir(dir);
    panel = LoadPanel(0, "Vetra.uir", 6);
    InsertTableRows(panel, 2, -1, kRows, -1);
    std::vector<double> no(kRows), t(kRows), rh(kRows), co2(kRows);
    std::vector<std::string> dates(kRows), times(kRows);
    std::vector<const char*> dp(kRows), tp(kRows);
    for (int i = 0; i < kRows; ++i) {
      no[i] = i + 1;
      t[i] = 20.0 + (i % 100) / 10.0;
      rh[i] = 40.0 + (i % 50) / 10.0;
      co2[i] = 400 + i % 300;
      char buf[16];
      std::snprintf(buf, sizeof buf, "2026-12-%02d", 1 + (i / 86400) % 28);
      dates[i] = buf;
      std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", (i / 3600) % 24, (i / 60) % 60, i % 60);
      times[i] = buf;
      dp[i] = dates[i].c_str();
      tp[i] = times[i].c_str();
    }
    SetTableCellRangeVals(panel, 2, MakeRect(1, 1, kRows, 1), no.data(), arrayOrder::columnMajor);
    SetTableCellRangeVals(panel, 2, MakeRect(1, 2, kRows, 1), dp.data(), arrayOrder::columnMajor);
    SetTableCellRangeVals(panel, 2, MakeRect(1, 3, kRows, 1), tp.data(), arrayOrder::columnMajor);
    SetTableCellRangeVals(panel, 2, MakeRect(1, 4, kRows, 1), t.data(), arrayOrder::columnMajor);
    SetTableCellRangeVals(panel, 2, MakeRect(1, 5, kRows, 1), rh.data(), arrayOrder::columnMajor);
    SetTableCellRangeVals(panel, 2, MakeRect(1, 6, kRows, 1), co2.data(), arrayOrder::columnMajor);
  }
  ~Fixture() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  // One export as the program makes it, over the full table.
  void exportOnce() {
    excelRpt::setFallbackFolders({});
    excelRpt::setOpenHandler([](const std::string&) {});
    resetExcelHandles();
    panels.tablePanel = panel;
    liveReading.meterKind = 1;
    liveTick.acquiring = 1;
    liveStore.recWriteIndex = kRows - 1;
    sLocal.savePath = dir;
    cDataTableExcelCallBack(0, 0, evt::commit, nullptr, 0, 0);
  }
  void removeWorkbooks() {
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().extension() == ".xlsx") fs::remove(e.path());
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_ExportBuild(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    f.exportOnce();
    state.PauseTiming();
    excelRpt::reset();  // drop it unwritten
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ExportBuild)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ExportWrite(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    state.PauseTiming();
    f.exportOnce();
    state.ResumeTiming();
    ExcelRpt_FlushAll();
    state.PauseTiming();
    excelRpt::reset();
    f.removeWorkbooks();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ExportWrite)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same workbook by openpyxl: header styled, widths, height, every second row shaded.
const char* kOpenpyxl = R"py(
import sys, time
from openpyxl import Workbook
from openpyxl.styles import Alignment, Font, PatternFill
rows, path = int(sys.argv[1]), sys.argv[2]
start = time.perf_counter()
wb = Workbook()
ws = wb.active
ws.title = "416xx"
grey = PatternFill("solid", fgColor="808080")
light = PatternFill("solid", fgColor="C0C0C0")
white = Font(bold=True, color="FFFFFF")
centre = Alignment(horizontal="center", vertical="center")
for c, title in enumerate(["No.", "Date", "Time", "Temp.(C)", "RH(%)", "CO2(ppm)"], 1):
    cell = ws.cell(row=1, column=c, value=title)
    cell.font, cell.fill, cell.alignment = white, grey, centre
for col, w in zip("ABCDEF", [10, 10, 10, 16.25, 16.25, 16.25]):
    ws.column_dimensions[col].width = w
ws.row_dimensions[1].height = 25
for i in range(rows):
    r = i + 2
    values = [i + 1, "2026-12-%02d" % (1 + (i // 86400) % 28),
              "%02d:%02d:%02d" % ((i // 3600) % 24, (i // 60) % 60, i % 60),
              20.0 + (i % 100) / 10.0, 40.0 + (i % 50) / 10.0, 400 + i % 300]
    for c, v in enumerate(values, 1):
        cell = ws.cell(row=r, column=c, value=v)
        if i % 2 == 1:
            cell.fill = light
wb.save(path)
print(time.perf_counter() - start)
)py";

void BM_OpenpyxlWrite(benchmark::State& state) {
  Fixture& f = fixture();
  const std::string script = f.dir + "/openpyxl_write.py";
  std::ofstream(script) << kOpenpyxl;
  for (auto _ : state) {
    const std::string cmd = "/usr/bin/python3 '" + script + "' " + std::to_string(kRows) + " '" + f.dir + "/py.xlsx'";
    FILE* p = popen(cmd.c_str(), "r");
    double seconds = -1;
    if (p) {
      if (std::fscanf(p, "%lf", &seconds) != 1) seconds = -1;
      pclose(p);
    }
    if (seconds < 0) {
      state.SkipWithError("python3 with openpyxl did not run");
      break;
    }
    state.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_OpenpyxlWrite)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

void BM_LiveRowDuringRewrite(benchmark::State& state) {
  Fixture& f = fixture();
  f.exportOnce();
  ExcelRpt_FlushAll();
  liveReading.liveTempUnit = 'c';
  const LiveSample sample = makeLiveSample(liveReading, SampleStamp{2026, 12, 16, 14, 3, 5});
  double maxHold = 0;
  long rowsDuringWrites = 0;
  int k = 0;
  for (auto _ : state) {
    // A change for the writer to write, then the rewrite asked for at once.
    liveExcelRow(sample, k++ % kRows + 2);
    excelRpt::requestWrite();
    const auto askedAt = std::chrono::steady_clock::now();
    while (!excelRpt::writerBusy()) {
      if (std::chrono::steady_clock::now() - askedAt > std::chrono::seconds(5)) break;  // it already finished
      std::this_thread::yield();
    }
    while (excelRpt::writerBusy()) {
      const auto a = std::chrono::steady_clock::now();
      liveExcelRow(sample, k % kRows + 2);
      const auto b = std::chrono::steady_clock::now();
      maxHold = std::max(maxHold, std::chrono::duration<double, std::milli>(b - a).count());
      ++rowsDuringWrites;
      ++k;
      // A sample a millisecond: far more often than the meter's, to hit every phase.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  state.counters["max_hold_ms"] = maxHold;
  state.counters["rows_during_writes"] = static_cast<double>(rowsDuringWrites);
  ExcelRpt_FlushAll();
  excelRpt::reset();
  f.removeWorkbooks();
}
BENCHMARK(BM_LiveRowDuringRewrite)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
