// The graph and the table at full size: one live sample (three PlotPoint calls and one
// appended table row) on a chart and table that already hold N samples, in the core alone
// and with the Qt views attached (offscreen, drawn after every sample); and a whole refill of
// a 32,000-row table by one range call per column.
#include "platform/qt/graph_view.h"
#include "platform/qt/table_view.h"
#include "platform/ui/graph.h"
#include "platform/ui/table.h"
#include "application.h"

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

// The program's application object (application.h), made by the first benchmark that draws.
void app() {
  if (benchapp::gui()) return;
  std::fprintf(stderr, "bench: no application object for the Qt views\n");
  std::abort();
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

// The chart alone: the redraw after one sample (three points plotted, the chart drawn at
// once) when it holds N samples, with readings that drift and readings that jump; beside it
// the same on a plain QCustomPlot that replots every marker at every sample (three graphs of
// pixmap markers with adaptive sampling, the axes refitted to the points each time), which
// is how the chart was drawn before.
struct Chart {
  Panels p;
  std::unique_ptr<QWidget> widget;
  QCustomPlot* plot = nullptr;
};

Chart chartWith(int n, bool jumping) {
  app();
  rough = jumping;
  Chart c{filled(n), nullptr, nullptr};
  c.widget.reset(vpqt::createGraphView(c.p.main, 10, *vp::findControl(c.p.main, 10)->graph, nullptr));
  c.widget->resize(1000, 500);
  c.widget->show();
  c.plot = static_cast<QCustomPlot*>(c.widget.get());
  QApplication::processEvents();
  return c;
}

std::string readingsLabel(int n, bool jumping) {
  return std::to_string(n) + " held, " + (jumping ? "jumping" : "drifting");
}

void BM_ChartSample(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const bool jumping = state.range(1) != 0;
  Chart c = chartWith(n, jumping);
  int replots = 0;
  QObject::connect(c.plot, &QCustomPlot::afterReplot, [&replots] { ++replots; });
  int i = n;
  for (auto _ : state) {
    sample(c.p, i++);
    QApplication::processEvents();  // the queued replot, and any markers drawn ahead
  }
  state.counters["replots"] = benchmark::Counter(replots, benchmark::Counter::kAvgIterations);
  state.SetLabel(readingsLabel(n, jumping));
  rough = false;
  c.widget.reset();
  vp::resetUserInterface();
}

// A plain QCustomPlot as the chart was: markers stamped from a pixmap, every one replotted.
class PlainChart {
 public:
  PlainChart() {
    plot.resize(1000, 500);
    plot.setNotAntialiasedElements(QCP::aePlottables | QCP::aeScatters);
    plot.setPlottingHint(QCP::phFastPolylines, true);
    plot.setPlottingHint(QCP::phCacheLabels, true);
    plot.yAxis2->setVisible(true);
    plot.xAxis2->setVisible(true);
    plot.axisRect()->setBackground(QColor(20, 20, 20));
    add(plot.xAxis2, plot.yAxis, QCPScatterStyle::ssDiamond, Qt::yellow, 8);
    add(plot.xAxis, plot.yAxis, QCPScatterStyle::ssCross, Qt::green, 8);
    add(plot.xAxis, plot.yAxis2, QCPScatterStyle::ssDisc, QColor(140, 140, 255), 5);
    plot.show();
  }
  void sample(int i) {
    const double rh = wave(i, 50, 10, 7000), temp = wave(i, 22, 3, 5000), co2 = wave(i, 800, 300, 9000);
    plot.graph(0)->addData(i, rh);
    plot.graph(1)->addData(i, temp);
    plot.graph(2)->addData(i, co2);
    for (QCPAxis* ax : {plot.xAxis, plot.xAxis2, plot.yAxis, plot.yAxis2}) ax->rescale();
    for (QCPAxis* ax : {plot.xAxis, plot.xAxis2, plot.yAxis, plot.yAxis2}) ax->scaleRange(1.1);
  }
  QCustomPlot plot;

 private:
  void add(QCPAxis* x, QCPAxis* y, QCPScatterStyle::ScatterShape shape, QColor c, double size) {
    QCPGraph* g = plot.addGraph(x, y);
    g->setAdaptiveSampling(true);
    g->setLineStyle(QCPGraph::lsNone);
    QCPScatterStyle sh(shape, c, c, size);
    const int side = static_cast<int>(std::ceil(size + 1)) + 2;
    QPixmap pm(side, side);
    pm.fill(Qt::transparent);
    {
      QCPPainter painter(&pm);
      painter.setRenderHint(QPainter::Antialiasing, true);
      sh.applyTo(&painter, sh.pen());
      sh.drawShape(&painter, QPointF(side / 2.0, side / 2.0));
    }
    g->setScatterStyle(QCPScatterStyle(pm));
  }
};

void BM_PlainQCustomPlotSample(benchmark::State& state) {
  app();
  const int n = static_cast<int>(state.range(0));
  rough = state.range(1) != 0;
  auto c = std::make_unique<PlainChart>();
  for (int i = 0; i < n; ++i) c->sample(i);
  c->plot.replot(QCustomPlot::rpImmediateRefresh);
  int i = n;
  for (auto _ : state) {
    c->sample(i++);
    c->plot.replot(QCustomPlot::rpQueuedReplot);
    QApplication::processEvents();
  }
  state.SetLabel(readingsLabel(n, rough));
  rough = false;
}

// The rare sample after which an axis has moved (a bound came near the end of its axis, or
// the window was resized): every marker is drawn again. Here the time axis is nudged back
// and forth by one sample's width before each redraw.
void BM_ChartRedrawAll(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const bool jumping = state.range(1) != 0;
  Chart c = chartWith(n, jumping);
  const QCPRange r = c.plot->xAxis->range();
  int k = 0;
  for (auto _ : state) {
    c.plot->xAxis->setRange(r.lower, r.upper + (++k % 2));
    c.plot->replot(QCustomPlot::rpImmediateRefresh);
  }
  state.SetLabel(readingsLabel(n, jumping));
  rough = false;
  c.widget.reset();
  vp::resetUserInterface();
}

// Interleaved by size and readings, so a burst of load on the machine hits all alike.
void chartArgs(benchmark::internal::Benchmark* b) {
  for (int n : {1, 16000, 64000})
    for (int jumping : {0, 1}) b->Args({n, jumping});
}
BENCHMARK(BM_ChartSample)->Apply(chartArgs)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainQCustomPlotSample)->Apply(chartArgs)->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartRedrawAll)->Args({16000, 1})->Args({64000, 0})->Args({64000, 1})->Iterations(40)->Unit(benchmark::kMillisecond);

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

// Pictures of the chart for a person to compare between builds: N samples plotted with
// the chart shown and the events handled as the program's loop would, then grabbed as
// chart-<N>-<drifting|jumping>.png in `dir`.
int shots(const std::string& dir) {
  app();
  std::filesystem::create_directories(dir);
  for (int n : {1, 300, 16000, 64000})
    for (bool jumping : {false, true}) {
      rough = jumping;
      Panels p = loadPanels();
      SetCtrlAttribute(p.main, 10, attr::xAxisOffset, 3927429000.0);
      std::unique_ptr<QWidget> chart(vpqt::createGraphView(p.main, 10, *vp::findControl(p.main, 10)->graph, nullptr));
      chart->resize(1000, 500);
      chart->show();
      for (int i = 0; i < n; ++i) {
        sample(p, i);
        if (i % 200 == 199) QApplication::processEvents();
      }
      for (int k = 0; k < 200; ++k) QApplication::processEvents();
      const std::string name = dir + "/chart-" + std::to_string(n) + "-" + (jumping ? "jumping" : "drifting");
      if (!chart->grab().save(QString::fromStdString(name + ".png"))) {
        std::fprintf(stderr, "cannot write %s.png\n", name.c_str());
        return 1;
      }
      // Then with every axis at the bounds of its points and a twentieth to spare, so that
      // two builds' markers can be compared pixel by pixel.
      auto* plot = static_cast<QCustomPlot*>(chart.get());
      for (QCPAxis* ax : {plot->xAxis, plot->xAxis2, plot->yAxis, plot->yAxis2}) {
        bool found = false;
        QCPRange r;
        for (int g = 0; g < plot->graphCount(); ++g) {
          QCPGraph* gr = plot->graph(g);
          if (gr->keyAxis() != ax && gr->valueAxis() != ax) continue;
          bool ok = false;
          const QCPRange b = gr->keyAxis() == ax ? gr->getKeyRange(ok) : gr->getValueRange(ok);
          if (!ok) continue;
          r = found ? QCPRange(std::min(r.lower, b.lower), std::max(r.upper, b.upper)) : b;
          found = true;
        }
        const double m = r.size() > 0 ? r.size() * 0.05 : std::max(1.0, std::fabs(r.lower) * 0.05);
        if (found) ax->setRange(r.lower - m, r.upper + m);
      }
      plot->replot(QCustomPlot::rpImmediateRefresh);
      for (int k = 0; k < 20; ++k) QApplication::processEvents();
      if (!chart->grab().save(QString::fromStdString(name + "-fitted.png"))) return 1;
      chart.reset();
      vp::resetUserInterface();
    }
  rough = false;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--shots") {
    benchapp::Owner owner(argv[0]);
    return shots(argv[2]);
  }
  return benchapp::runBenchmarks(argc, argv);
}
