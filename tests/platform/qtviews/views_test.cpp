// The Qt views of the graph and the table, offscreen: they follow their models as the
// program changes them, and the user's clicks and keys reach the control's callback.
#include "platform/qt/graph_view.h"
#include "platform/qt/table_view.h"
#include "platform/ui/graph.h"
#include "platform/ui/table.h"
#include "../../support/qt_application.h"
#include "../../support/test_backend.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTableView>
#include <QtTest/QTest>
#include <qcustomplot.h>

#include <memory>
#include <vector>

namespace {

struct Event { int control, event, data1; };
std::vector<Event> events;

int recordEvent(int, int control, int event, void*, int data1, int) {
  events.push_back({control, event, data1});
  return 0;
}

std::vector<int> panelKeys;

int recordPanelEvent(int, int event, void*, int data1, int) {
  if (event == evt::keyPress) panelKeys.push_back(data1);
  return 0;
}

// The chart's callback keeps the key 'k' (returns 1), so the panel does not get it.
int chartEvent(int panel, int control, int event, void* data, int data1, int data2) {
  recordEvent(panel, control, event, data, data1, data2);
  return event == evt::keyPress && data1 == 'k' ? 1 : 0;
}

const ExternalFunction kFunctions[] = {{"chartCallBack", chartEvent},
                                       {"tableCallBack", recordEvent},
                                       {"panelCallBack", nullptr, recordPanelEvent}};

const char* kResource = R"json({
  "panels": [{
    "id": 1, "title": "Main", "width": 900, "height": 700, "callback": "panelCallBack",
    "controls": [
      {"id": 10, "kind": "graph", "label": "Chart", "top": 0, "left": 0, "width": 600, "height": 400,
       "callback": "chartCallBack", "graph": {"xName": "Time", "xTime": true, "yRightVisible": true}},
      {"id": 2, "kind": "table", "top": 0, "left": 0, "width": 600, "height": 400,
       "callback": "tableCallBack",
       "columns": [{"title": "No.", "width": 50, "precision": 0},
                   {"title": "Date", "width": 90, "type": "string"},
                   {"title": "Temp.(oC)", "width": 70, "precision": 1}]}
    ]
  }]
})json";

class Views : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(vt::ensureQtApplication());
    events.clear();
    panelKeys.clear();
    vt::installTestBackend();
    RegisterExternalFunctions(kFunctions);
    vt::writeResourceFixture(kResource);
    panel = LoadPanel(0, "Vetra.uir", 1);
    ASSERT_GT(panel, 0);
    graph = vp::findControl(panel, 10)->graph.get();
    table = vp::findControl(panel, 2)->table.get();
    ASSERT_TRUE(graph && table);
  }
  void TearDown() override {
    plotWidget.reset();
    tableWidget.reset();
    vp::resetUserInterface();
  }
  QCustomPlot* makePlot() {
    plotWidget.reset(vpqt::createGraphView(panel, 10, *graph, nullptr));
    plotWidget->resize(600, 400);
    plotWidget->show();
    auto* p = dynamic_cast<QCustomPlot*>(plotWidget.get());
    EXPECT_NE(p, nullptr);
    return p;
  }
  QTableView* makeTable() {
    tableWidget.reset(vpqt::createTableView(panel, 2, *table, nullptr));
    tableWidget->resize(600, 400);
    tableWidget->show();
    auto* v = dynamic_cast<QTableView*>(tableWidget.get());
    EXPECT_NE(v, nullptr);
    return v;
  }
  int panel = 0;
  GraphModel* graph = nullptr;
  TableModel* table = nullptr;
  std::unique_ptr<QWidget> plotWidget, tableWidget;
};

TEST_F(Views, GraphShowsEachPointAsItIsPlotted) {
  QCustomPlot* p = makePlot();
  const int n = 300;
  for (int i = 0; i < n; ++i) {
    SetCtrlAttribute(panel, 10, attr::activeYAxis, axis::left);
    PlotPoint(panel, 10, i, 20 + i * 0.1, pointStyle::bold_x, colour::green);
    PlotPoint(panel, 10, i, 50, pointStyle::solidDiamond, colour::yellow);
    SetCtrlAttribute(panel, 10, attr::activeYAxis, axis::right);
    PlotPoint(panel, 10, i, 400 + i, pointStyle::simpleDot, colour::blue);
  }
  ASSERT_EQ(p->graphCount(), 3);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(p->graph(k)->dataCount(), n) << k;
  EXPECT_EQ(p->graph(2)->valueAxis(), p->yAxis2);
  // Axes span the points.
  EXPECT_LE(p->xAxis->range().lower, 0.0);
  EXPECT_GE(p->xAxis->range().upper, n - 1.0);
  EXPECT_LE(p->yAxis2->range().lower, 400.0);
  EXPECT_GE(p->yAxis2->range().upper, 400.0 + n - 1);

  DeleteGraphPlot(panel, 10, -1, 0);
  EXPECT_EQ(p->graphCount(), 0);
  double v[5] = {1, 2, 3, 4, 5};
  PlotY(panel, 10, v, 5, dataType::doubleT, 0, 10, 0, 1, colour::green);
  PlotText(panel, 10, 0, 1, "Temperature", "NIDialog", 0x008000, colour::transparent);
  ASSERT_EQ(p->graphCount(), 1);
  EXPECT_EQ(p->graph(0)->dataCount(), 5);
  EXPECT_EQ(p->itemCount(), 3);  // the cursor's line and mark, and the text
}

TEST_F(Views, GraphDrawsWhatTheModelHeldBefore) {
  PlotPoint(panel, 10, 0, 1, 12, colour::green);
  PlotPoint(panel, 10, 1, 2, 12, colour::green);
  QCustomPlot* p = makePlot();
  ASSERT_EQ(p->graphCount(), 1);
  EXPECT_EQ(p->graph(0)->dataCount(), 2);
  // One point deleted from a merged series: the series is redrawn without it.
  DeleteGraphPlot(panel, 10, graph->series()[0].handles[0], 0);
  EXPECT_EQ(p->graph(0)->dataCount(), 1);
}

// Drawing the plot is most of a frame: the first show draws it once, and a run of changes
// made in one turn of the event loop draws it once more, not once per change.
TEST_F(Views, GraphDrawsOnceWhenShownAndOnceForARunOfChanges) {
  int replots = 0;
  auto settle = [] {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  };
  std::unique_ptr<QWidget> w(vpqt::createGraphView(panel, 10, *graph, nullptr));
  auto* p = dynamic_cast<QCustomPlot*>(w.get());
  ASSERT_NE(p, nullptr);
  QObject::connect(p, &QCustomPlot::afterReplot, p, [&replots] { ++replots; });
  w->resize(600, 400);
  w->show();
  settle();
  EXPECT_EQ(replots, 1) << "shown";
  for (int i = 0; i < 3; ++i) PlotPoint(panel, 10, i, i, pointStyle::simpleDot, colour::green);
  EXPECT_EQ(replots, 1) << "before the event loop runs";
  settle();
  EXPECT_EQ(replots, 2) << "after a run of points";
  EXPECT_EQ(p->graph(0)->dataCount(), 3);
  // A change made after an immediate replot is still drawn.
  p->replot(QCustomPlot::rpImmediateRefresh);
  PlotPoint(panel, 10, 3, 3, pointStyle::simpleDot, colour::green);
  settle();
  EXPECT_EQ(replots, 4) << "a change after a replot";
  settle();
  EXPECT_EQ(replots, 4) << "idle";
}

TEST_F(Views, ChartTimesAreLabelledAsDateAndTime) {
  QCustomPlot* p = makePlot();
  SetCtrlAttribute(panel, 10, attr::activeXAxis, axis::bottom);
  SetCtrlAttribute(panel, 10, attr::xAxisOffset, 3927429000.0);  // 2024-06-15 08:30:00
  SetCtrlAttribute(panel, 10, attr::xAxisGain, 1.0);
  SetCtrlAttribute(panel, 10, attr::yName, "Temperature(oC)");
  for (int i = 0; i < 120; ++i) PlotPoint(panel, 10, i, 20, 12, colour::green);
  p->replot();
  const QVector<QString> labels = p->xAxis->tickVectorLabels();
  ASSERT_FALSE(labels.isEmpty());
  EXPECT_TRUE(labels.front().startsWith("2024-06-15\n08:3")) << labels.front().toStdString();
  EXPECT_EQ(p->yAxis->label(), "Temperature(oC)");
  // Without a chart time the same axis counts plainly.
  SetCtrlAttribute(panel, 10, attr::xAxisOffset, 0.0);
  p->replot();
  EXPECT_FALSE(p->xAxis->tickVectorLabels().front().contains('-'));
}

TEST_F(Views, AxisNumbersHaveADecimalPointInEveryLanguage) {
  // A desktop whose language writes a decimal comma: the axes read as the displays do.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  QCustomPlot* p = makePlot();
  QLocale::setDefault(QLocale::c());
  SetCtrlAttribute(panel, 10, attr::activeYAxis, axis::left);
  SetCtrlAttribute(panel, 10, attr::yPrecision, 1);
  for (int i = 0; i < 20; ++i) PlotPoint(panel, 10, i, 21.0 + 0.1 * i, 12, colour::green);
  p->replot();
  const QVector<QString> labels = p->yAxis->tickVectorLabels();
  ASSERT_FALSE(labels.isEmpty());
  for (const QString& l : labels) EXPECT_TRUE(l.contains('.') && !l.contains(',')) << l.toStdString();
}

TEST_F(Views, ClickingMovesTheCursorAndCommits) {
  QCustomPlot* p = makePlot();
  for (int i = 0; i <= 100; ++i) PlotPoint(panel, 10, i, i, 12, colour::green);
  p->replot();
  QRect r = p->axisRect()->rect();
  QPoint at(static_cast<int>(p->xAxis->coordToPixel(40.0)), r.center().y());
  QTest::mouseClick(p, Qt::LeftButton, Qt::NoModifier, at);
  double x = 0, y = 0;
  GetGraphCursor(panel, 10, 1, &x, &y);
  EXPECT_NEAR(x, 40.0, 1.0);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().control, 10);
  EXPECT_EQ(events.back().event, evt::commit);
  // The program's SetGraphCursor moves the drawn line.
  SetGraphCursor(panel, 10, 1, 70, 0);
  auto* line = dynamic_cast<QCPItemStraightLine*>(p->item(0));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->point1->coords().x(), 70.0);
}

TEST_F(Views, KeysReachTheCallbacks) {
  QCustomPlot* p = makePlot();
  QTest::keyClick(p, Qt::Key_F12);
  QTest::keyClick(p, Qt::Key_A);
  QTest::keyClick(p, Qt::Key_K);
  QTableView* v = makeTable();
  QTest::keyClick(v, Qt::Key_F12);
  std::vector<std::pair<int, int>> keys;
  for (const Event& e : events)
    if (e.event == evt::keyPress) keys.emplace_back(e.control, e.data1);
  const std::vector<std::pair<int, int>> expected = {
      {10, key::savePng}, {10, 'a'}, {10, 'k'}, {2, key::savePng}};
  EXPECT_EQ(keys, expected);
  // Then the panel's callback, for every key the control's callback did not keep.
  EXPECT_EQ(panelKeys, (std::vector<int>{key::savePng, 'a', key::savePng}));
}

TEST_F(Views, TableRowsFollowAppendsAndWrites) {
  QTableView* v = makeTable();
  QAbstractItemModel* m = v->model();
  EXPECT_EQ(m->rowCount(), 0);
  EXPECT_EQ(m->columnCount(), 3);
  EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), "Temp.(oC)");
  for (int r = 1; r <= 1000; ++r) {
    InsertTableRows(panel, 2, -1, 1, -1);
    SetTableCellVal(panel, 2, MakePoint(1, r), r);
    SetTableCellVal(panel, 2, MakePoint(2, r), "2024-06-15");
    SetTableCellVal(panel, 2, MakePoint(3, r), 21.456);
  }
  EXPECT_EQ(m->rowCount(), 1000);
  EXPECT_EQ(m->data(m->index(999, 0)).toString(), "1000");
  EXPECT_EQ(m->data(m->index(0, 2)).toString(), "21.5");
  SetTableCellAttribute(panel, 2, MakePoint(3, 1), attr::textColor, 0xFF0000);
  EXPECT_EQ(m->data(m->index(0, 2), Qt::ForegroundRole).value<QBrush>().color(), QColor(255, 0, 0));
  SetTableColumnAttribute(panel, 2, 3, attr::labelText, "Temp.(oF)");
  EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), "Temp.(oF)");
  EXPECT_EQ(v->columnWidth(1), 90);

  SetCtrlAttribute(panel, 2, attr::numColumns, 5);
  EXPECT_EQ(m->columnCount(), 5);
  DeleteTableRows(panel, 2, 2, 10);
  EXPECT_EQ(m->rowCount(), 990);
  DeleteTableRows(panel, 2, 1, -1);
  EXPECT_EQ(m->rowCount(), 0);
}

TEST_F(Views, ViewOutlivesItsDiscardedControl) {
  QCustomPlot* p = makePlot();
  QTableView* v = makeTable();
  PlotPoint(panel, 10, 0, 1, 12, colour::green);
  InsertTableRows(panel, 2, -1, 2, -1);
  vp::resetUserInterface();  // the controls and their models' last owners go
  p->replot();
  EXPECT_EQ(v->model()->rowCount(), 2);
}

// The chart keeps its markers drawn and adds only new ones while its axes stay: what it
// shows after points come one at a time must be what a chart drawn at once from the same
// points shows on the same axes.
class ChartPicture : public Views {
 protected:
  // A second view of the same graph, on the axes of the first, and both pictures.
  void expectSamePicture(QCustomPlot* live, const char* when) {
    std::unique_ptr<QWidget> other(vpqt::createGraphView(panel, 10, *graph, nullptr));
    other->resize(live->size());
    other->show();
    auto* fresh = static_cast<QCustomPlot*>(other.get());
    fresh->xAxis->setRange(live->xAxis->range());
    fresh->xAxis2->setRange(live->xAxis2->range());
    fresh->yAxis->setRange(live->yAxis->range());
    fresh->yAxis2->setRange(live->yAxis2->range());
    live->replot(QCustomPlot::rpImmediateRefresh);
    fresh->replot(QCustomPlot::rpImmediateRefresh);
    const QImage a = live->grab().toImage(), b = fresh->grab().toImage();
    ASSERT_EQ(a.size(), b.size()) << when;
    EXPECT_TRUE(a == b) << when;
  }
  // Three channels as a sample plots them; readings that jump, so few markers coincide.
  void plotSample(int i, double lift = 0) {
    SetCtrlAttribute(panel, 10, attr::activeXAxis, axis::top);
    SetCtrlAttribute(panel, 10, attr::activeYAxis, axis::left);
    PlotPoint(panel, 10, i, 40 + (i * 37 % 41) * 0.5 + lift, pointStyle::solidDiamond, colour::yellow);
    SetCtrlAttribute(panel, 10, attr::activeXAxis, axis::bottom);
    PlotPoint(panel, 10, i, 20 + (i * 13 % 29) * 0.2, pointStyle::bold_x, colour::green);
    SetCtrlAttribute(panel, 10, attr::activeYAxis, axis::right);
    PlotPoint(panel, 10, i, 500 + (i * 7 % 53) * 10, pointStyle::simpleDot, colour::blue);
  }
};

TEST_F(ChartPicture, PointsAddedOneByOneDrawAsAllAtOnce) {
  QCustomPlot* p = makePlot();
  for (int i = 0; i < 400; ++i) {
    plotSample(i);
    if (i % 7 == 0) p->replot(QCustomPlot::rpImmediateRefresh);
  }
  expectSamePicture(p, "after 400 samples");
  // A point out of order goes in among those drawn; a deleted one leaves them.
  SetCtrlAttribute(panel, 10, attr::activeYAxis, axis::left);
  PlotPoint(panel, 10, 100.5, 21, pointStyle::bold_x, colour::green);
  p->replot(QCustomPlot::rpImmediateRefresh);
  expectSamePicture(p, "after a point out of order");
  DeleteGraphPlot(panel, 10, graph->series()[1].handles[10], 0);
  expectSamePicture(p, "after a deleted point");
  // The window resized: all drawn again for the new axis rect.
  p->resize(500, 300);
  plotSample(400);
  expectSamePicture(p, "after a resize");
}

TEST_F(ChartPicture, AxesWithManyPointsMoveOnceTheirMarkersAreDrawn) {
  QCustomPlot* p = makePlot();
  for (int i = 0; i < 12000; ++i) plotSample(i);  // 36,000 points
  QApplication::processEvents();
  p->replot(QCustomPlot::rpImmediateRefresh);
  // A reading far above the others: the left axis must grow to show it.
  plotSample(12000, 1000);
  EXPECT_TRUE(QTest::qWaitFor([&] { return p->yAxis->range().upper > 1040; }, 10000));
  EXPECT_GE(p->xAxis2->range().upper, 12000.0);
  expectSamePicture(p, "after the axis moved");
}

}  // namespace
