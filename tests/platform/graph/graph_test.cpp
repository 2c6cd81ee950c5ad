// The graph control's model through the userint.h calls: plots and their handles, merged
// point series, axes and their attributes, the cursor, and the refusals.
#include "platform/ui/graph.h"
#include "../../support/test_backend.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// The resource every fixture test loads: panel 1 holds graph control 10, whose graph member sets
// the axis names and xTime, and numeric control 5, which CallsRefuseWhatIsNotAGraph uses as a
// control that exists but is not a graph.
const char* kResource = R"json({
  "panels": [{
    "id": 1, "title": "Main", "width": 800, "height": 600,
    "controls": [
      {"id": 10, "kind": "graph", "label": "Chart", "top": 0, "left": 0, "width": 600, "height": 400,
       "graph": {"xName": "Time", "yName": "Temperature(oC/oF)", "yRightName": "", "xTime": true}},
      {"id": 5, "kind": "numeric", "label": "N", "top": 420, "left": 0, "width": 60, "height": 20,
       "dataType": "double"}
    ]
  }]
})json";

// Each test gets a freshly loaded panel and a pointer to control 10's GraphModel, so the graph
// calls and the direct model checks act on the same object; TearDown resets the user interface so
// no panel carries over to the next test.
class Graph : public ::testing::Test {
 protected:
  // The backend is installed before the resource is written and loaded, because LoadPanel reads
  // the fixture through it; a fatal ASSERT here keeps the test body from running with g still
  // null.
  void SetUp() override {
    vt::installTestBackend();
    vt::writeResourceFixture(kResource);
    panel = LoadPanel(0, "Vetra.uir", 1);
    ASSERT_GT(panel, 0);
    vp::Control* c = vp::findControl(panel, 10);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->graph, nullptr);
    // g borrows the model that the control owns through c->graph; the fixture never frees it.
    g = c->graph.get();
  }
  void TearDown() override { vp::resetUserInterface(); }
  int panel = 0;
  GraphModel* g = nullptr;
};

// Counts each listener callback, so a test can check how many notifications one sequence of calls
// produces.
struct Counting : GraphModel::Listener {
  int added = 0, appended = 0, changed = 0, removed = 0, cleared = 0, axes = 0, cursor = 0;
  void seriesAdded(const GraphModel::Series&) override { ++added; }
  void pointsAppended(const GraphModel::Series&, std::size_t) override { ++appended; }
  void seriesChanged(const GraphModel::Series&) override { ++changed; }
  void seriesRemoved(int) override { ++removed; }
  void allRemoved() override { ++cleared; }
  void axesChanged() override { ++axes; }
  void cursorMoved() override { ++cursor; }
};

// Every graph call must refuse a bad panel number, including 0 and -1, with invalidPanel, and a
// missing or non-graph control with invalidControl, before touching any data.
TEST_F(Graph, CallsRefuseWhatIsNotAGraph) {
  struct Case { int panel, control, expected; };
  const Case cases[] = {
      {9999, 10, uiErr::invalidPanel},
      {-1, 10, uiErr::invalidPanel},
      {0, 10, uiErr::invalidPanel},
      {panel, 77, uiErr::invalidControl},  // no such control
      {panel, 5, uiErr::invalidControl},   // a numeric control
  };
  double v[1] = {1.0};
  // Each row runs all six calls; SCOPED_TRACE(i) names the row in any failure message.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& k = cases[i];
    SCOPED_TRACE(i);
    double x = 0, y = 0;
    EXPECT_EQ(PlotY(k.panel, k.control, v, 1, dataType::doubleT, 0, 10, 0, 1, colour::green), k.expected);
    EXPECT_EQ(PlotPoint(k.panel, k.control, 1, 2, 5, colour::yellow), k.expected);
    EXPECT_EQ(PlotText(k.panel, k.control, 0, 0, "T", "NIDialog", 0, colour::transparent), k.expected);
    EXPECT_EQ(DeleteGraphPlot(k.panel, k.control, -1, 0), k.expected);
    EXPECT_EQ(GetGraphCursor(k.panel, k.control, 1, &x, &y), k.expected);
    EXPECT_EQ(SetGraphCursor(k.panel, k.control, 1, 1, 1), k.expected);
  }
  // None of the refused calls reached the fixture's graph, not even the rows that name panel's
  // numeric control.
  EXPECT_EQ(g->plotCount(), 0u);
}

// PlotY widens every element type to double and takes the element index as x; 4000000000 only
// survives if uintT is read unsigned, and -128 only if charT is read signed.
TEST_F(Graph, PlotYReadsEveryDataTypeAtIndexPositions) {
  const int16_t s[3] = {-5, 0, 7};
  const float f[3] = {1.5f, 2.5f, -3.25f};
  const uint8_t u[3] = {0, 200, 255};
  const uint32_t w[3] = {0, 4000000000u, 1};
  const signed char c[3] = {-128, 0, 127};
  struct Case { const void* data; int type; std::vector<double> expected; };
  const Case cases[] = {
      {s, dataType::shortT, {-5, 0, 7}},
      {f, dataType::floatT, {1.5, 2.5, -3.25}},
      {u, dataType::ucharT, {0, 200, 255}},
      {w, dataType::uintT, {0, 4000000000.0, 1}},
      {c, dataType::charT, {-128, 0, 127}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    // Each call adds a new curve series with its own handle, so five cases leave five series.
    int h = PlotY(panel, 10, cases[i].data, 3, cases[i].type, 0, 10, 0, 1, colour::green);
    ASSERT_GT(h, 0);
    const GraphModel::Series* ser = g->seriesOfHandle(h);
    ASSERT_NE(ser, nullptr);
    EXPECT_EQ(ser->kind, GraphModel::SeriesKind::curve);
    EXPECT_EQ(ser->ys, cases[i].expected);
    EXPECT_EQ(ser->xs, (std::vector<double>{0, 1, 2}));
  }
  EXPECT_EQ(g->series().size(), std::size(cases));
}

// A negative count, null data with a nonzero count, and an unknown type code 99 are each refused
// before any plot is made; typeMismatch is the code for the unknown type.
TEST_F(Graph, PlotYRefusals) {
  double v[2] = {1, 2};
  EXPECT_LT(PlotY(panel, 10, v, -1, dataType::doubleT, 0, 10, 0, 1, 0), 0);
  EXPECT_LT(PlotY(panel, 10, nullptr, 2, dataType::doubleT, 0, 10, 0, 1, 0), 0);
  EXPECT_EQ(PlotY(panel, 10, v, 2, 99, 0, 10, 0, 1, 0), uiErr::typeMismatch);
  EXPECT_EQ(g->plotCount(), 0u);
  // No points is an empty plot, not an error: an empty record file draws nothing.
  int h = PlotY(panel, 10, v, 0, dataType::doubleT, 0, 10, 0, 1, 0);
  // With a count of 0 the call still returns a valid handle but adds no points.
  EXPECT_GT(h, 0);
  EXPECT_EQ(g->pointCount(), 0u);
}

// Points plotted with the same active axes, style and colour are appended to one series, yet every
// PlotPoint call still returns a handle of its own.
TEST_F(Graph, PointsOfOneLookShareASeriesWithAHandleEach) {
  // The live chart: humidity on the top x axis, temperature on the bottom, a third channel
  // on the right y axis, sample after sample.
  std::vector<int> handles;
  const int samples = 500;
  for (int i = 0; i < samples; ++i) {
    // The active axes are set before each PlotPoint and the series records the pair active at that
    // moment: yellow goes on top/left, green on bottom/left, blue on bottom/right, and the next
    // round sets top/left again.
    SetCtrlAttribute(panel, 10, attr::activeXAxis, axis::top);
    SetCtrlAttribute(panel, 10, attr::activeYAxis, axis::left);
    handles.push_back(PlotPoint(panel, 10, i, 50 + i, pointStyle::solidDiamond, colour::yellow));
    SetCtrlAttribute(panel, 10, attr::activeXAxis, axis::bottom);
    handles.push_back(PlotPoint(panel, 10, i, 20 + i, pointStyle::bold_x, colour::green));
    SetCtrlAttribute(panel, 10, attr::activeYAxis, axis::right);
    handles.push_back(PlotPoint(panel, 10, i, 400, pointStyle::simpleDot, colour::blue));
  }
  ASSERT_EQ(g->series().size(), 3u);
  // plotCount counts handles, 3 × 500 = 1500, while series() holds only the 3 merged series.
  EXPECT_EQ(g->plotCount(), 3u * samples);
  EXPECT_EQ(g->pointCount(), 3u * samples);
  // Handles rise strictly in call order across all three series.
  for (std::size_t i = 1; i < handles.size(); ++i) ASSERT_GT(handles[i], handles[i - 1]);

  const GraphModel::Series* hum = g->seriesOfHandle(handles[0]);
  const GraphModel::Series* temp = g->seriesOfHandle(handles[1]);
  const GraphModel::Series* third = g->seriesOfHandle(handles[2]);
  ASSERT_TRUE(hum && temp && third);
  // handles[3 * 499] = handles[1497] is the last yellow point, and it resolves to the same series
  // as the first.
  EXPECT_EQ(hum, g->seriesOfHandle(handles[3 * (samples - 1)]));
  EXPECT_EQ(hum->xAxis, GraphModel::top);
  EXPECT_EQ(hum->yAxis, GraphModel::left);
  EXPECT_EQ(temp->xAxis, GraphModel::bottom);
  EXPECT_EQ(third->yAxis, GraphModel::right);
  EXPECT_EQ(temp->xs.size(), static_cast<std::size_t>(samples));
  // Temperature y values are 20 + i, so the last is 20 + 499 = 519, and the bounds run from 20 to
  // 519.
  EXPECT_EQ(temp->ys.back(), 20 + samples - 1);
  EXPECT_EQ(temp->minY, 20);
  EXPECT_EQ(temp->maxY, 20 + samples - 1);
  EXPECT_EQ(third->pointStyle, pointStyle::simpleDot);

  // A different colour on the same axes is a series of its own.
  PlotPoint(panel, 10, 0, 0, pointStyle::simpleDot, colour::red);
  EXPECT_EQ(g->series().size(), 4u);
}

// Handle -1 deletes every plot; handles issued before that must stop resolving and must not come
// back.
TEST_F(Graph, DeletingEveryPlotForgetsOldHandles) {
  int a = PlotPoint(panel, 10, 0, 1, 12, colour::green);
  int b = PlotPoint(panel, 10, 1, 2, 12, colour::green);
  EXPECT_EQ(DeleteGraphPlot(panel, 10, -1, 0), 0);
  EXPECT_EQ(g->series().size(), 0u);
  EXPECT_EQ(g->seriesOfHandle(a), nullptr);
  // b went with the delete-all, so deleting it alone is refused.
  EXPECT_EQ(DeleteGraphPlot(panel, 10, b, 0), uiErr::invalidPlot);
  // Handles are not reused, so a stale one never names a new plot.
  int c = PlotPoint(panel, 10, 0, 1, 12, colour::green);
  EXPECT_GT(c, b);
  EXPECT_EQ(DeleteGraphPlot(panel, 10, a, 0), uiErr::invalidPlot);
  // The two refused deletes changed nothing: only c is left.
  EXPECT_EQ(g->plotCount(), 1u);
  EXPECT_EQ(DeleteGraphPlot(panel, 10, -1, 0), 0);
  // Deleting everything from an empty graph still succeeds.
  EXPECT_EQ(DeleteGraphPlot(panel, 10, -1, 0), 0);  // an empty graph, again
}

// Deleting a point's handle removes only that point from its merged series, while deleting a
// curve's handle removes the whole series.
TEST_F(Graph, DeletingOnePointOrOnePlot) {
  double v[3] = {1, 2, 3};
  int curve = PlotY(panel, 10, v, 3, dataType::doubleT, 0, 10, 0, 1, colour::green);
  int p1 = PlotPoint(panel, 10, 0, 10, 5, colour::yellow);
  int p2 = PlotPoint(panel, 10, 1, 20, 5, colour::yellow);
  int p3 = PlotPoint(panel, 10, 2, 30, 5, colour::yellow);
  int text = PlotText(panel, 10, 0, 1, "Temperature", "NIDialog", 0x008000, colour::transparent);
  // Three series: the curve, the merged yellow points and the text.
  ASSERT_EQ(g->series().size(), 3u);

  EXPECT_EQ(DeleteGraphPlot(panel, 10, p2, 0), 0);
  const GraphModel::Series* pts = g->seriesOfHandle(p1);
  ASSERT_NE(pts, nullptr);
  EXPECT_EQ(pts->ys, (std::vector<double>{10, 30}));
  EXPECT_EQ(pts->maxY, 30);
  EXPECT_EQ(g->seriesOfHandle(p3), pts);
  // A handle already deleted is refused the second time.
  EXPECT_EQ(DeleteGraphPlot(panel, 10, p2, 0), uiErr::invalidPlot);

  // The curve handle takes its whole series, so 3 series become 2.
  EXPECT_EQ(DeleteGraphPlot(panel, 10, curve, 0), 0);
  EXPECT_EQ(g->series().size(), 2u);
  // Removing a series renumbers the others internally; their handles still hold.
  EXPECT_EQ(g->seriesOfHandle(p3), g->seriesOfHandle(p1));
  ASSERT_NE(g->seriesOfHandle(text), nullptr);
  EXPECT_EQ(g->seriesOfHandle(text)->text, "Temperature");
  EXPECT_EQ(g->seriesOfHandle(text)->textBgColour, colour::transparent);

  // 0, negative numbers other than -1, the int extremes and a handle never issued are all refused.
  for (int bad : {0, -2, INT_MIN, INT_MAX, text + 1000})
    EXPECT_EQ(DeleteGraphPlot(panel, 10, bad, 0), uiErr::invalidPlot) << bad;
}

// Which axis an attribute changes is decided by the active axis at the time of the call, so the
// order of these SetCtrlAttribute calls matters.
TEST_F(Graph, AxisAttributesFollowTheActiveAxes) {
  // Names go to the active y axis, offset and gain to the active x axis.
  EXPECT_EQ(SetCtrlAttribute(panel, 10, attr::activeYAxis, axis::left), 0);
  EXPECT_EQ(SetCtrlAttribute(panel, 10, attr::yName, "Temperature(oC)"), 0);
  EXPECT_EQ(SetCtrlAttribute(panel, 10, attr::yPrecision, 1), 0);
  EXPECT_EQ(SetCtrlAttribute(panel, 10, attr::activeYAxis, axis::right), 0);
  EXPECT_EQ(SetCtrlAttribute(panel, 10, attr::yName, "ppm"), 0);
  EXPECT_EQ(SetCtrlAttribute(panel, 10, attr::yPrecision, 0), 0);
  EXPECT_EQ(g->yAxis(GraphModel::left).name, "Temperature(oC)");
  EXPECT_EQ(g->yAxis(GraphModel::left).precision, 1);
  EXPECT_EQ(g->yAxis(GraphModel::right).name, "ppm");
  EXPECT_EQ(g->yAxis(GraphModel::right).precision, 0);
  char name[40];
  // GetCtrlAttribute also reads the active y axis, which is right at this point, so it returns
  // "ppm".
  EXPECT_EQ(GetCtrlAttribute(panel, 10, attr::yName, name, sizeof name), 0);
  EXPECT_STREQ(name, "ppm");

  EXPECT_EQ(SetCtrlAttribute(panel, 10, attr::activeXAxis, axis::bottom), 0);
  EXPECT_EQ(SetCtrlAttribute(panel, 10, attr::xAxisOffset, 3927429000.0), 0);
  EXPECT_EQ(SetCtrlAttribute(panel, 10, attr::xAxisGain, 5), 0);  // an int is taken as a double
  EXPECT_EQ(SetCtrlAttribute(panel, 10, attr::activeXAxis, axis::top), 0);
  double gain = 0;
  EXPECT_EQ(GetCtrlAttribute(panel, 10, attr::xAxisGain, &gain), 0);
  // Reading with top active returns top's gain of 1.0, which shows the gain of 5 went to the
  // bottom axis only.
  EXPECT_EQ(gain, 1.0);  // the top axis kept its own
  EXPECT_EQ(g->xAxis(GraphModel::bottom).offset, 3927429000.0);
  // The label value is offset plus position times gain: 3927429000 + 10 × 5 = 3927429050.
  EXPECT_EQ(g->xLabelValue(GraphModel::bottom, 10), 3927429050.0);
  EXPECT_TRUE(g->xShowsTime(GraphModel::bottom));
  EXPECT_FALSE(g->xShowsTime(GraphModel::top));  // the resource asked time of the bottom axis only

  // The resource says nothing of the top x or right y axis, so both start hidden until set.
  EXPECT_FALSE(g->xAxis(GraphModel::top).visible);
  EXPECT_FALSE(g->yAxis(GraphModel::right).visible);
  EXPECT_EQ(SetCtrlAttribute(panel, 10, attr::xAxisVisibleTop, 1), 0);
  EXPECT_EQ(SetCtrlAttribute(panel, 10, attr::yAxisVisibleRight, 1), 0);
  EXPECT_TRUE(g->xAxis(GraphModel::top).visible);
  EXPECT_TRUE(g->yAxis(GraphModel::right).visible);
  // The active axes read back are the ones set last: top and right.
  int v = 0;
  EXPECT_EQ(GetCtrlAttribute(panel, 10, attr::activeXAxis, &v), 0);
  EXPECT_EQ(v, axis::top);
  EXPECT_EQ(GetCtrlAttribute(panel, 10, attr::activeYAxis, &v), 0);
  EXPECT_EQ(v, axis::right);
}

// Each refused value must leave the model as the resource built it: a bad active axis for either
// direction, a zero or NaN gain, an infinite offset, a name given as a number, and a precision out
// of range.
TEST_F(Graph, AxisAttributeRefusalsChangeNothing) {
  struct Case { int attr; vp::Value value; };
  const Case cases[] = {
      {attr::activeYAxis, 0}, {attr::activeYAxis, 3}, {attr::activeXAxis, 1},
      {attr::activeXAxis, 2}, {attr::activeXAxis, std::string("top")},
      {attr::xAxisGain, 0.0}, {attr::xAxisGain, NAN}, {attr::xAxisOffset, INFINITY},
      {attr::yName, 5}, {attr::yPrecision, -3}, {attr::yPrecision, 99},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    // These go straight to the model, bypassing the panel and control checks of SetCtrlAttribute.
    EXPECT_LT(g->setAttribute(cases[i].attr, cases[i].value), 0);
  }
  // The defaults are unchanged: bottom and left active, gain 1, offset 0, and the resource's y
  // name.
  EXPECT_EQ(g->activeX(), GraphModel::bottom);
  EXPECT_EQ(g->activeY(), GraphModel::left);
  EXPECT_EQ(g->xAxis(GraphModel::bottom).gain, 1.0);
  EXPECT_EQ(g->xAxis(GraphModel::bottom).offset, 0.0);
  EXPECT_EQ(g->yAxis(GraphModel::left).name, "Temperature(oC/oF)");
  // Numbers that are not the graph's own are left to the control.
  vp::Value out;
  // Attributes that are not the graph's own are refused with invalidAttribute, not with one of the
  // value refusals above.
  EXPECT_EQ(g->setAttribute(attr::dimmed, 1), uiErr::invalidAttribute);
  EXPECT_EQ(g->getAttribute(attr::labelText, out), uiErr::invalidAttribute);
}

// Time labels need both the resource's xTime and a nonzero offset: the fixture graph shows time
// only once an offset is set, and a model built without xTime never does.
TEST_F(Graph, TimeLabelsOnlyForChartTimes) {
  EXPECT_FALSE(g->xShowsTime(GraphModel::bottom));  // offset 0 would be 1900
  g->setAttribute(attr::xAxisOffset, 2208988800.0);  // 1970-01-01
  EXPECT_TRUE(g->xShowsTime(GraphModel::bottom));
  // An empty resource object still builds a model, with no time labels asked for.
  auto plain = GraphModel::fromResource(nlohmann::json::object());
  plain->setAttribute(attr::xAxisOffset, 3927429000.0);
  EXPECT_FALSE(plain->xShowsTime(GraphModel::bottom));
}

// Only cursor index 1 exists, and it starts at (0, 0); other indexes are refused on both get and
// set, and a NaN position is refused without moving the cursor.
TEST_F(Graph, CursorOne) {
  double x = -1, y = -1;
  EXPECT_EQ(GetGraphCursor(panel, 10, 1, &x, &y), 0);
  EXPECT_EQ(x, 0.0);
  EXPECT_EQ(y, 0.0);
  EXPECT_EQ(SetGraphCursor(panel, 10, 1, -0.5, 21.5), 0);
  // A null y pointer is accepted when only x is wanted.
  EXPECT_EQ(GetGraphCursor(panel, 10, 1, &x, nullptr), 0);
  EXPECT_EQ(x, -0.5);
  for (int bad : {0, 2, -1}) {
    EXPECT_EQ(GetGraphCursor(panel, 10, bad, &x, &y), uiErr::invalidIndex);
    EXPECT_EQ(SetGraphCursor(panel, 10, bad, 1, 1), uiErr::invalidIndex);
  }
  EXPECT_LT(SetGraphCursor(panel, 10, 1, NAN, 0), 0);
  EXPECT_EQ(g->cursorX(), -0.5);
  EXPECT_EQ(g->cursorY(), 21.5);
  // Deleting the plots leaves the cursor where it was.
  DeleteGraphPlot(panel, 10, -1, 0);
  EXPECT_EQ(g->cursorX(), -0.5);
}

// Ten points of one look give one seriesAdded and nine pointsAppended; PlotY adds a second series;
// the name change, cursor move and delete-all each notify once, the delete-all through allRemoved;
// the last PlotPoint comes after removeListener and is not counted.
TEST_F(Graph, ListenerHearsEachChangeOnce) {
  Counting c;
  g->addListener(&c);
  for (int i = 0; i < 10; ++i) PlotPoint(panel, 10, i, i, 12, colour::green);
  double v[2] = {1, 2};
  PlotY(panel, 10, v, 2, dataType::doubleT, 0, 10, 0, 1, colour::green);
  SetCtrlAttribute(panel, 10, attr::yName, "T");
  SetGraphCursor(panel, 10, 1, 3, 3);
  DeleteGraphPlot(panel, 10, -1, 0);
  g->removeListener(&c);
  PlotPoint(panel, 10, 0, 0, 12, colour::green);
  EXPECT_EQ(c.added, 2);
  EXPECT_EQ(c.appended, 9);
  EXPECT_EQ(c.axes, 1);
  EXPECT_EQ(c.cursor, 1);
  EXPECT_EQ(c.cleared, 1);
}

// NaN and infinite y values are stored as points, but the bounds come only from finite ones: minY
// 5 and maxY 1e300, which is large but finite.
TEST_F(Graph, NonFinitePointsAreKeptButDoNotStretchBounds) {
  PlotPoint(panel, 10, 0, 5, 12, colour::green);
  PlotPoint(panel, 10, 1, NAN, 12, colour::green);
  PlotPoint(panel, 10, 2, INFINITY, 12, colour::green);
  PlotPoint(panel, 10, 3, 1e300, 12, colour::green);
  ASSERT_EQ(g->series().size(), 1u);
  const auto& s = g->series()[0];
  EXPECT_EQ(s.xs.size(), 4u);
  EXPECT_EQ(s.minY, 5);
  EXPECT_EQ(s.maxY, 1e300);
  EXPECT_EQ(s.maxX, 3);
}

// fromResource reads the control's "graph" member: xTime turns on time labels for the bottom axis,
// and xTopVisible accepts 1 as true.
TEST(GraphResource, ReadsTheGraphMember) {
  auto g = GraphModel::fromResource(nlohmann::json::parse(R"({
    "kind": "graph",
    "graph": {"xName": "Time", "yName": "L", "yRightName": "R", "xTime": true,
              "yRightVisible": true, "xTopVisible": 1, "yPrecision": 2}})"));
  EXPECT_EQ(g->xAxis(GraphModel::bottom).name, "Time");
  EXPECT_TRUE(g->xAxis(GraphModel::bottom).timeLabels);
  EXPECT_EQ(g->yAxis(GraphModel::left).name, "L");
  EXPECT_EQ(g->yAxis(GraphModel::left).precision, 2);
  EXPECT_EQ(g->yAxis(GraphModel::right).name, "R");
  EXPECT_TRUE(g->yAxis(GraphModel::right).visible);
  EXPECT_TRUE(g->xAxis(GraphModel::top).visible);
  // Wrong types are ignored, not thrown.
  auto odd = GraphModel::fromResource(nlohmann::json::parse(
      R"({"graph": {"xName": 5, "xTime": "yes", "yPrecision": "x"}})"));
  EXPECT_EQ(odd->xAxis(GraphModel::bottom).name, "");
  EXPECT_FALSE(odd->xAxis(GraphModel::bottom).timeLabels);
  // A "graph" member that is an array instead of an object still builds a model, with no series.
  auto none = GraphModel::fromResource(nlohmann::json::parse(R"({"graph": []})"));
  EXPECT_EQ(none->series().size(), 0u);
}

}  // namespace
