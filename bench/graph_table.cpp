// The graph and the table at full size: one live sample (three PlotPoint calls and one
// appended table row) on a chart and table that already hold N samples, in the core alone
// and with the Qt views attached (offscreen, drawn after every sample); and a whole refill of
// a 32,000-row table by one range call per column.
#include "platform/qt/graph_view.h"
#include "platform/qt/table_view.h"
#include "platform/ui/graph.h"
#include "platform/ui/table.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableView>
#include <qcustomplot.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* kResource = R"json({
  "panels": [
    {"id": 1, "title": "Main", "width": 1280, "height": 800, "controls": [
      {"id": 10, "kind": "graph", "top": 0, "left": 0, "width": 1000, "height": 500,
       "graph": {"xName": "Time", "xTime": true, "yRightVisible": true}}]},
    {"id": 6, "title": "Data", "width": 700, "height": 600, "controls": [
      {"id": 2, "kind": "table", "top": 0, "left": 0, "width": 680, "height": 560,
       "columns": [{"title": "No.", "width": 60, "precision": 0},
                   {"title": "Date", "width": 90, "type": "string"},
                   {"title": "Time", "width": 80, "type": "string"},
                   {"title": "Temp.(oC)", "width": 80, "precision": 1},
                   {"title": "RH(%)", "width": 80, "precision": 1},
                   {"title": "CO2(ppm)", "width": 80, "precision": 0}]}]}
  ]
})json";

QApplication& app() {
  static int argc = 1;
  static char name[] = "bench_graph_table";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

struct Panels {
  int main = 0, table = 0;
};

// Loads the two panels afresh (every plot and row gone).
Panels loadPanels() {
  static std::string dir = [] {
    std::string d = (std::filesystem::temp_directory_path() / "vetra-bench-graph").string();
    std::filesystem::create_directories(d);
    std::ofstream(d + "/Vetra.uir") << kResource;
    return d;
  }();
  vp::resetUserInterface();
  vp::setProjectDir(dir);
  Panels p{LoadPanel(0, "Vetra.uir", 1), LoadPanel(0, "Vetra.uir", 6)};
  if (p.main <= 0 || p.table <= 0) {
    std::fprintf(stderr, "bench: cannot load the panels (%d, %d)\n", p.main, p.table);
    std::abort();
  }
  return p;
}

// One live sample as the program shows it: humidity on the top axis, temperature on the
// bottom, CO2 on the right, then a table row.
// Readings drift slowly, as a room's do; `rough` makes every sample jump instead (the worst
// case for the chart: no two neighbours share a pixel).
bool rough = false;

double wave(int i, double mid, double amp, int period) {
  if (rough) return mid - amp + (i % 97) * (2 * amp / 96);
  return mid + amp * std::sin(i * 6.283185307179586 / period);
}

void sample(const Panels& p, int i) {
  const double x = i;
  const double rh = wave(i, 50, 10, 7000), temp = wave(i, 22, 3, 5000), co2 = wave(i, 800, 300, 9000);
  SetCtrlAttribute(p.main, 10, attr::activeXAxis, axis::top);
  SetCtrlAttribute(p.main, 10, attr::activeYAxis, axis::left);
  PlotPoint(p.main, 10, x, rh, pointStyle::solidDiamond, colour::yellow);
  SetCtrlAttribute(p.main, 10, attr::activeXAxis, axis::bottom);
  SetCtrlAttribute(p.main, 10, attr::xAxisGain, 1.0);
  PlotPoint(p.main, 10, x, temp, pointStyle::bold_x, colour::green);
  SetCtrlAttribute(p.main, 10, attr::activeYAxis, axis::right);
  PlotPoint(p.main, 10, x, co2, pointStyle::simpleDot, colour::blue);
  const int r = i + 1;
  InsertTableRows(p.table, 2, -1, 1, -1);
  SetTableCellVal(p.table, 2, MakePoint(1, r), r);
  SetTableCellVal(p.table, 2, MakePoint(2, r), "2024-06-15");
  SetTableCellVal(p.table, 2, MakePoint(3, r), "08:30:00");
  SetTableCellVal(p.table, 2, MakePoint(4, r), temp);
  SetTableCellVal(p.table, 2, MakePoint(5, r), rh);
  SetTableCellVal(p.table, 2, MakePoint(6, r), co2);
}

Panels filled(int n) {
  Panels p = loadPanels();
  SetCtrlAttribute(p.main, 10, attr::xAxisOffset, 3927429000.0);
  for (int i = 0; i < n; ++i) sample(p, i);
  return p;
}

// The core alone: the cost of a sample must not grow with what the chart and table hold.
void BM_CoreSample(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Panels p = filled(n);
  int i = n;
  for (auto _ : state) sample(p, i++);
  state.SetLabel(std::to_string(n) + " samples held");
  vp::resetUserInterface();
}
BENCHMARK(BM_CoreSample)->Arg(1)->Arg(1000)->Arg(60000)->Arg(64000)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// With both views attached and drawn after each sample, as the user sees it.
void BM_QtSample(benchmark::State& state) {
  app();
  const int n = static_cast<int>(state.range(0));
  Panels p = filled(n);
  std::unique_ptr<QWidget> chart(vpqt::createGraphView(p.main, 10, *vp::findControl(p.main, 10)->graph, nullptr));
  std::unique_ptr<QWidget> table(vpqt::createTableView(p.table, 2, *vp::findControl(p.table, 2)->table, nullptr));
  chart->resize(1000, 500);
  table->resize(680, 560);
  chart->show();
  table->show();
  auto* plot = static_cast<QCustomPlot*>(chart.get());
  auto* view = static_cast<QTableView*>(table.get());
  QApplication::processEvents();
  int i = n;
  for (auto _ : state) {
    sample(p, i++);
    plot->replot(QCustomPlot::rpImmediateRefresh);
    view->scrollToBottom();
    view->viewport()->repaint();
  }
  state.SetLabel(std::to_string(n) + " samples held");
  chart.reset();
  table.reset();
  vp::resetUserInterface();
}
BENCHMARK(BM_QtSample)->Arg(1)->Arg(64000)->Iterations(300)->Unit(benchmark::kMillisecond);

// The same, split: the chart's share and the table's share.
void BM_QtChartOnly(benchmark::State& state) {
  app();
  rough = state.range(0) != 0;
  Panels p = filled(64000);
  std::unique_ptr<QWidget> chart(vpqt::createGraphView(p.main, 10, *vp::findControl(p.main, 10)->graph, nullptr));
  chart->resize(1000, 500);
  chart->show();
  auto* plot = static_cast<QCustomPlot*>(chart.get());
  int i = 64000;
  for (auto _ : state) {
    sample(p, i++);
    plot->replot(QCustomPlot::rpImmediateRefresh);
  }
  state.SetLabel(rough ? "jumping readings" : "drifting readings");
  rough = false;
  chart.reset();
  vp::resetUserInterface();
}
BENCHMARK(BM_QtChartOnly)->Arg(0)->Arg(1)->Iterations(300)->Unit(benchmark::kMillisecond);

// Refilling an open 32,000-row table: empty it, insert the rows, one range call per column.
void BM_TableRefill(benchmark::State& state) {
  app();
  const int n = static_cast<int>(state.range(0));
  const bool withView = state.range(1) != 0;
  Panels p = loadPanels();
  std::unique_ptr<QWidget> table;
  if (withView) {
    table.reset(vpqt::createTableView(p.table, 2, *vp::findControl(p.table, 2)->table, nullptr));
    table->resize(680, 560);
    table->show();
  }
  std::vector<double> no(n), temp(n), rh(n);
  std::vector<std::string> dates(n, "2024-06-15"), times(n, "08:30:00");
  std::vector<const char*> datePtr(n), timePtr(n);
  for (int k = 0; k < n; ++k) {
    no[k] = k + 1;
    temp[k] = 20 + (k % 100) * 0.1;
    rh[k] = 50 + (k % 200) * 0.1;
    datePtr[k] = dates[k].c_str();
    timePtr[k] = times[k].c_str();
  }
  for (auto _ : state) {
    DeleteTableRows(p.table, 2, 1, -1);
    InsertTableRows(p.table, 2, -1, n, -1);
    SetTableCellRangeVals(p.table, 2, MakeRect(1, 1, n, 1), no.data(), 0);
    SetTableCellRangeVals(p.table, 2, MakeRect(1, 2, n, 1), datePtr.data(), 0);
    SetTableCellRangeVals(p.table, 2, MakeRect(1, 3, n, 1), timePtr.data(), 0);
    SetTableCellRangeVals(p.table, 2, MakeRect(1, 4, n, 1), temp.data(), 0);
    SetTableCellRangeVals(p.table, 2, MakeRect(1, 5, n, 1), rh.data(), 0);
    if (withView) static_cast<QTableView*>(table.get())->viewport()->repaint();
  }
  state.SetItemsProcessed(static_cast<int64_t>(n) * state.iterations());
  state.SetLabel(withView ? "with view" : "core");
  table.reset();
  vp::resetUserInterface();
}
BENCHMARK(BM_TableRefill)->Args({8000, 0})->Args({32000, 0})->Args({32000, 1})->Unit(benchmark::kMillisecond);

// A whole series drawn at once (a loaded file or a logger download): PlotY of 64,000 points.
void BM_QtPlotWholeSeries(benchmark::State& state) {
  app();
  Panels p = loadPanels();
  std::unique_ptr<QWidget> chart(vpqt::createGraphView(p.main, 10, *vp::findControl(p.main, 10)->graph, nullptr));
  chart->resize(1000, 500);
  chart->show();
  auto* plot = static_cast<QCustomPlot*>(chart.get());
  std::vector<double> v(64000);
  for (std::size_t k = 0; k < v.size(); ++k) v[k] = 20 + (k % 500) * 0.01;
  for (auto _ : state) {
    DeleteGraphPlot(p.main, 10, -1, 0);
    for (int c = 0; c < 3; ++c)
      PlotY(p.main, 10, v.data(), 64000, dataType::doubleT, 0, 10, 0, 1, colour::green);
    plot->replot(QCustomPlot::rpImmediateRefresh);
  }
  chart.reset();
  vp::resetUserInterface();
}
BENCHMARK(BM_QtPlotWholeSeries)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
