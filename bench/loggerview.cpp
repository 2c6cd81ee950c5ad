// The logger store shown: drawing the finished chart (every record of a full store) and
// refilling the open data-table window from it, in the core alone and with the Qt views
// attached offscreen and drawn once after each redraw or refill. The refill must grow with
// the row count and no faster: compare the per-row counters of 1,000, 8,000 and 32,000 rows.
#include "base/local.h"
#include "link/logger.h"
#include "link/reply.h"
#include "logview/loggerview.h"
#include "platform/qt/graph_view.h"
#include "platform/qt/table_view.h"
#include "platform/ui/core.h"
#include "platform/ui/graph.h"
#include "platform/ui/table.h"
#include "platform/ui/userint.h"
#include "shell/callbacks.h"
#include "shell/vetra.h"
#include "application.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableView>
#include <qcustomplot.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// The program's application object (application.h), made by the first benchmark that draws.
void app() {
  if (benchapp::gui()) return;
  std::fprintf(stderr, "bench: no application object for the Qt views\n");
  std::abort();
}

// The main panel and the data-table window of the real resource file, and a logger store of
// `records` records of logger class `loggerClass` (1: temperature only, 2: both channels).
void prepare(int records, int loggerClass) {
  vp::resetUserInterface();
  vp::setProjectDir(VETRA_SOURCE_DIR "/resources");
  RegisterExternalFunctions(vetraCallbacks());
  panels = PanelHandles{};
  panels.mainPanel = LoadPanel(0, "Vetra.uir", 1);
  panels.tablePanel = LoadPanel(0, "Vetra.uir", 6);
  if (panels.mainPanel <= 0 || panels.tablePanel <= 0 || !allocateLoggerStore()) {
    std::fprintf(stderr, "bench: cannot load the panels or the logger block\n");
    std::abort();
  }
  resetLogger();
  resetLoggerView();
  languageTexts.wTemperature = "Temperature";
  languageTexts.wHumidity = "Humidity";
  meterState.eDeviceId = static_cast<int8_t>(loggerClass);
  meterState.eSampleSensor = loggerClass == 2 ? 3 : 1;
  meterState.eSampleRate = 10;
  const auto times = loggerStore.times();
  const auto first = loggerStore.firstChannel();
  const auto second = loggerStore.secondChannel();
  for (int k = 0; k < records; ++k) {
    const auto i = static_cast<std::size_t>(k);
    times[i] = 460000000u + static_cast<uint32_t>(k) * 10u;
    first[i] = 22.0 + 3.0 * std::sin(k * 6.283185307179586 / 5000);
    if (loggerClass == 2) second[i] = 50.0 + 10.0 * std::sin(k * 6.283185307179586 / 7000);
  }
  loggerStore.loggerCount = records;
  loggerStore.loggerReadings = records * (loggerClass == 2 ? 2 : 1);
  setupLoggerChartAxes();
}

void finish() {
  vp::resetUserInterface();
  panels = PanelHandles{};
}

// range(0): records, range(1): class, range(2): 1 with the Qt chart drawn after each redraw.
void BM_PlotLoggerRecords(benchmark::State& state) {
  const int records = static_cast<int>(state.range(0));
  const bool withView = state.range(2) != 0;
  if (withView) app();
  prepare(records, static_cast<int>(state.range(1)));
  std::unique_ptr<QWidget> chart;
  if (withView) {
    chart.reset(vpqt::createGraphView(panels.mainPanel, 10, *vp::findControl(panels.mainPanel, 10)->graph, nullptr));
    chart->resize(900, 600);
    chart->show();
    QApplication::processEvents();
  }
  for (auto _ : state) {
    plotLoggerRecords();
    if (chart) static_cast<QCustomPlot*>(chart.get())->replot(QCustomPlot::rpImmediateRefresh);
  }
  state.SetLabel(std::to_string(records) + " records, class " + std::to_string(state.range(1)) +
                 (withView ? ", Qt chart" : ", core"));
  chart.reset();
  finish();
}
BENCHMARK(BM_PlotLoggerRecords)
    ->Args({32000, 1, 0})->Args({16000, 2, 0})->Args({32000, 1, 1})->Args({16000, 2, 1})
    ->Unit(benchmark::kMillisecond);

// range(0): rows, range(1): class, range(2): 1 with the Qt table view drawn after each refill.
void BM_FillLoggerTable(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const bool withView = state.range(2) != 0;
  if (withView) app();
  prepare(rows, static_cast<int>(state.range(1)));
  loggerView.tableWindowOpen = 1;
  setupLoggerTableColumns();
  std::unique_ptr<QWidget> table;
  if (withView) {
    table.reset(vpqt::createTableView(panels.tablePanel, 2, *vp::findControl(panels.tablePanel, 2)->table, nullptr));
    table->resize(800, 570);
    table->show();
    QApplication::processEvents();
  }
  for (auto _ : state) {
    loggerView.loggerTableStale = 1;
    fillLoggerTable();
    if (table) static_cast<QTableView*>(table.get())->viewport()->repaint();
  }
  state.counters["per_row"] = benchmark::Counter(
      static_cast<double>(rows), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetLabel(std::to_string(rows) + " rows, class " + std::to_string(state.range(1)) +
                 (withView ? ", Qt table" : ", core"));
  table.reset();
  finish();
}
BENCHMARK(BM_FillLoggerTable)
    ->Args({1000, 1, 0})->Args({8000, 1, 0})->Args({32000, 1, 0})->Args({16000, 2, 0})
    ->Args({32000, 1, 1})->Args({16000, 2, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return benchapp::runBenchmarks(argc, argv); }
