// Graph control model and the userint.h graph calls.
#include "platform/ui/graph.h"

#include "platform/ui/core_state.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Chart time of 1970-01-01 00:00:00: below it an offset is not taken for a date.
constexpr double chartTime1970 = 2208988800.0;

// Longest PlotY accepted (a larger count is refused, never allocated).
constexpr int maxPlotPoints = 16'000'000;

using vp::detail::exactInt;

bool toDouble(const vp::Value& v, double& out) {
  if (!vp::detail::isNumber(v)) return false;
  out = vp::detail::toDouble(v);
  return true;
}

// A series whose min exceeds its max has no bounds yet, and its first finite point sets all four.
// Non-finite points are stored in the series but never widen the bounds.
void widen(GraphModel::Series& s, double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  if (s.minX > s.maxX) {
    s.minX = s.maxX = x;
    s.minY = s.maxY = y;
    return;
  }
  s.minX = std::min(s.minX, x);
  s.maxX = std::max(s.maxX, x);
  s.minY = std::min(s.minY, y);
  s.maxY = std::max(s.maxY, y);
}

void recomputeBounds(GraphModel::Series& s) {
  // The values 1 and 0 set min above max, which marks the bounds empty before the points are
  // re-added.
  s.minX = s.minY = 1;
  s.maxX = s.maxY = 0;
  for (std::size_t i = 0; i < s.xs.size(); ++i) widen(s, s.xs[i], s.ys[i]);
}

// Reads `count` elements of type T from the caller's raw array; plotY has already checked that the
// array is non-null whenever count is positive.
template <class T>
void copyAs(const void* src, int count, std::vector<double>& out) {
  const T* p = static_cast<const T*>(src);
  out.resize(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) out[static_cast<std::size_t>(i)] = static_cast<double>(p[i]);
}

}  // namespace

// New graphs show only the bottom and left axes; the top and right ones are opened by attributes
// or the resource.
GraphModel::GraphModel() { y_[right].visible = false; x_[top].visible = false; }

GraphModel::~GraphModel() = default;

// Always returns a model; a missing or non-object "graph" entry leaves every axis at its defaults.
// Flags accept a JSON bool or an integer, where non-zero means true. Precisions accept any number
// from -1 to 15, cut toward zero, so 2.7 becomes 2, while 16 or -3 leave the default.
std::shared_ptr<GraphModel> GraphModel::fromResource(const nlohmann::json& control) {
  auto g = std::make_shared<GraphModel>();
  if (!control.is_object()) return g;
  auto it = control.find("graph");
  if (it == control.end() || !it->is_object()) return g;
  const nlohmann::json& j = *it;
  auto text = [&](const char* key, std::string& out) {
    auto f = j.find(key);
    if (f != j.end() && f->is_string()) out = f->get<std::string>();
  };
  auto flag = [&](const char* key, bool& out) {
    auto f = j.find(key);
    if (f != j.end() && (f->is_boolean() || f->is_number_integer()))
      out = f->is_boolean() ? f->get<bool>() : f->get<long long>() != 0;
  };
  auto number = [&](const char* key, int& out) {
    auto f = j.find(key);
    if (f != j.end() && f->is_number()) {
      double d = f->get<double>();
      if (d >= -1 && d <= 15) out = static_cast<int>(d);
    }
  };
  text("xName", g->x_[bottom].name);
  text("xTopName", g->x_[top].name);
  text("yName", g->y_[left].name);
  text("yRightName", g->y_[right].name);
  flag("xTime", g->x_[bottom].timeLabels);
  flag("xTopVisible", g->x_[top].visible);
  flag("yRightVisible", g->y_[right].visible);
  number("yPrecision", g->y_[left].precision);
  number("yRightPrecision", g->y_[right].precision);
  return g;
}

template <class F>
void GraphModel::notify(F&& f) {
  vp::detail::notifyAll(listeners_, f);
}

void GraphModel::addListener(Listener* l) { vp::detail::addListener(listeners_, l); }

void GraphModel::removeListener(Listener* l) { vp::detail::removeListener(listeners_, l); }

// Name, precision, offset and gain apply to the axis currently active. For example, after
// activeYAxis is set to axis::right, yName renames the right axis.
int GraphModel::setAttribute(int attr, const vp::Value& value) {
  int i = 0;
  double d = 0;
  switch (attr) {
    // Switching the active axis returns without notifying listeners, since nothing drawn changes.
    // Every other accepted attribute falls through to axesChanged.
    case attr::activeYAxis:
      if (!exactInt(value, i)) return uiErr::typeMismatch;
      if (i != axis::left && i != axis::right) return uiErr::invalidIndex;
      activeY_ = i == axis::left ? left : right;
      return 0;
    case attr::activeXAxis:
      if (!exactInt(value, i)) return uiErr::typeMismatch;
      if (i != axis::bottom && i != axis::top) return uiErr::invalidIndex;
      activeX_ = i == axis::bottom ? bottom : top;
      return 0;
    case attr::yName: {
      auto s = std::get_if<std::string>(&value);
      if (!s) return uiErr::typeMismatch;
      y_[activeY_].name = *s;
      break;
    }
    case attr::yPrecision:
      if (!exactInt(value, i)) return uiErr::typeMismatch;
      if (i < 0 || i > 15) return uiErr::invalidIndex;
      y_[activeY_].precision = i;
      break;
    case attr::xAxisOffset:
      if (!toDouble(value, d)) return uiErr::typeMismatch;
      if (!std::isfinite(d)) return uiErr::invalidIndex;
      x_[activeX_].offset = d;
      break;
    case attr::xAxisGain:
      if (!toDouble(value, d)) return uiErr::typeMismatch;
      // A zero or non-finite gain would fold the axis onto one value.
      if (!std::isfinite(d) || d == 0.0) return uiErr::invalidIndex;
      x_[activeX_].gain = d;
      break;
    case attr::xAxisVisibleTop:
      if (!exactInt(value, i)) return uiErr::typeMismatch;
      x_[top].visible = i != 0;
      break;
    case attr::yAxisVisibleRight:
      if (!exactInt(value, i)) return uiErr::typeMismatch;
      y_[right].visible = i != 0;
      break;
    default:
      return uiErr::invalidAttribute;
  }
  notify([](Listener& l) { l.axesChanged(); });
  return 0;
}

int GraphModel::getAttribute(int attr, vp::Value& value) const {
  switch (attr) {
    // Stored internally as an axis slot and reported back as the public axis constant, mirroring
    // setAttribute.
    case attr::activeYAxis: value = activeY_ == left ? axis::left : axis::right; return 0;
    case attr::activeXAxis: value = activeX_ == bottom ? axis::bottom : axis::top; return 0;
    case attr::yName: value = y_[activeY_].name; return 0;
    case attr::yPrecision: value = y_[activeY_].precision; return 0;
    case attr::xAxisOffset: value = x_[activeX_].offset; return 0;
    case attr::xAxisGain: value = x_[activeX_].gain; return 0;
    case attr::xAxisVisibleTop: value = x_[top].visible ? 1 : 0; return 0;
    case attr::yAxisVisibleRight: value = y_[right].visible ? 1 : 0; return 0;
    default: return uiErr::invalidAttribute;
  }
}

// Time labels need both the flag and an offset at or past 1970 in chart seconds; with a smaller
// offset the axis shows plain numbers.
bool GraphModel::xShowsTime(XAxis a) const {
  return x_[a].timeLabels && x_[a].offset >= chartTime1970;
}

// A series is bound to the axes active when it is created, and later axis switches do not move it.
// The returned reference is valid only until series_ next grows or shrinks.
GraphModel::Series& GraphModel::addSeries(SeriesKind kind, int colour) {
  Series s;
  s.id = nextSeriesId_++;
  s.kind = kind;
  s.xAxis = activeX_;
  s.yAxis = activeY_;
  s.colour = colour;
  series_.push_back(std::move(s));
  return series_.back();
}

// Each handle gets one owner_ slot at position handle - handleBase_, so owner_.size() always
// equals nextHandle_ - handleBase_.
int GraphModel::newHandle(int seriesIndex) {
  if (nextHandle_ == std::numeric_limits<int>::max()) return uiErr::outOfMemory;
  owner_.push_back(seriesIndex);
  return nextHandle_++;
}

int GraphModel::plotY(const void* values, int count, int dataType, int plotStyle,
                      int pointStyle, int lineStyle, int pointFrequency, int colour) {
  // A count of 0 is allowed and produces an empty series that still gets a handle.
  if (count < 0 || count > maxPlotPoints) return uiErr::invalidIndex;
  if (count > 0 && !values) return uiErr::invalidIndex;
  std::vector<double> ys;
  // Values are converted before a handle is taken, so an unknown data type consumes no handle and
  // adds no series.
  switch (dataType) {
    case dataType::charT: if (count) copyAs<signed char>(values, count, ys); break;
    case dataType::shortT: if (count) copyAs<int16_t>(values, count, ys); break;
    case dataType::intT: if (count) copyAs<int32_t>(values, count, ys); break;
    case dataType::floatT: if (count) copyAs<float>(values, count, ys); break;
    case dataType::doubleT: if (count) copyAs<double>(values, count, ys); break;
    case dataType::ucharT: if (count) copyAs<uint8_t>(values, count, ys); break;
    case dataType::ushortT: if (count) copyAs<uint16_t>(values, count, ys); break;
    case dataType::uintT: if (count) copyAs<uint32_t>(values, count, ys); break;
    default: return uiErr::typeMismatch;
  }
  int index = static_cast<int>(series_.size());
  // The owner index is recorded as series_.size() before addSeries pushes the series, which is
  // where the series will land.
  int h = newHandle(index);
  if (h < 0) return h;
  Series& s = addSeries(SeriesKind::curve, colour);
  s.plotStyle = plotStyle;
  s.pointStyle = pointStyle;
  s.lineStyle = lineStyle;
  s.pointFrequency = pointFrequency > 0 ? pointFrequency : 1;
  s.ys = std::move(ys);
  s.xs.resize(s.ys.size());
  // Each y value is plotted at its own index: 0, 1, 2 and so on.
  for (std::size_t i = 0; i < s.xs.size(); ++i) s.xs[i] = static_cast<double>(i);
  s.handles.push_back(h);
  recomputeBounds(s);
  notify([&](Listener& l) { l.seriesAdded(series_[static_cast<std::size_t>(index)]); });
  return h;
}

int GraphModel::plotPoint(double x, double y, int pointStyle, int colour) {
  // Join the newest point series of the same look on the same axes. The search walks back
  // from the newest series; live plotting has a handful, so it stays short.
  int index = -1;
  for (int i = static_cast<int>(series_.size()) - 1; i >= 0; --i) {
    const Series& s = series_[static_cast<std::size_t>(i)];
    if (s.kind == SeriesKind::points && s.pointStyle == pointStyle && s.colour == colour &&
        s.xAxis == activeX_ && s.yAxis == activeY_) {
      index = i;
      break;
    }
  }
  // When no matching series exists, the new one lands at the end, and the handle is taken before
  // the series is added, so a handle failure leaves series_ unchanged.
  bool created = index < 0;
  if (created) index = static_cast<int>(series_.size());
  int h = newHandle(index);
  if (h < 0) return h;
  if (created) {
    Series& s = addSeries(SeriesKind::points, colour);
    s.plotStyle = plotStyle::scatter;
    s.pointStyle = pointStyle;
  }
  Series& s = series_[static_cast<std::size_t>(index)];
  std::size_t from = s.xs.size();
  s.xs.push_back(x);
  s.ys.push_back(y);
  s.handles.push_back(h);
  widen(s, x, y);
  // Listeners hear of a new series as a whole, and of a joined point as an append starting at its
  // old size `from`.
  if (created)
    notify([&](Listener& l) { l.seriesAdded(s); });
  else
    notify([&](Listener& l) { l.pointsAppended(s, from); });
  return h;
}

// Each text gets a series of its own with a single point and one handle. The text colour serves as
// the series colour.
int GraphModel::plotText(double x, double y, const std::string& text, const std::string& font,
                         int textColour, int backgroundColour) {
  int index = static_cast<int>(series_.size());
  int h = newHandle(index);
  if (h < 0) return h;
  Series& s = addSeries(SeriesKind::text, textColour);
  s.xs.push_back(x);
  s.ys.push_back(y);
  s.handles.push_back(h);
  s.text = text;
  s.font = font;
  s.textBgColour = backgroundColour;
  widen(s, x, y);
  notify([&](Listener& l) { l.seriesAdded(s); });
  return h;
}

// Needed after an erase because every series behind the removed one moves down one index. Handles
// of the removed series end up as -1, which makes later look-ups report invalidPlot.
void GraphModel::rebuildHandleIndex() {
  std::fill(owner_.begin(), owner_.end(), -1);
  for (std::size_t i = 0; i < series_.size(); ++i)
    for (int h : series_[i].handles) owner_[static_cast<std::size_t>(h - handleBase_)] = static_cast<int>(i);
}

void GraphModel::removeSeriesAt(std::size_t index) {
  int id = series_[index].id;
  series_.erase(series_.begin() + static_cast<std::ptrdiff_t>(index));
  rebuildHandleIndex();
  notify([&](Listener& l) { l.seriesRemoved(id); });
}

int GraphModel::deletePlot(int handle) {
  // Deleting all plots moves handleBase_ up to nextHandle_, so every old handle falls below the
  // base and is refused, while new handles continue the count.
  if (handle == plotAll::all) {
    series_.clear();
    owner_.clear();
    handleBase_ = nextHandle_;
    notify([](Listener& l) { l.allRemoved(); });
    return 0;
  }
  if (handle < handleBase_ || handle >= nextHandle_) return uiErr::invalidPlot;
  int index = owner_[static_cast<std::size_t>(handle - handleBase_)];
  if (index < 0) return uiErr::invalidPlot;
  Series& s = series_[static_cast<std::size_t>(index)];
  // Curves, texts and single-point series go whole; in a longer points series only the point of
  // this handle is removed.
  if (s.kind != SeriesKind::points || s.handles.size() == 1) {
    removeSeriesAt(static_cast<std::size_t>(index));
    return 0;
  }
  // Relies on a series' handles being in ascending order, which holds because plotPoint appends
  // ever larger handles. For example, with handles {5, 7, 9}, deleting 7 gives pos 1 and removes
  // xs[1] and ys[1].
  auto it = std::lower_bound(s.handles.begin(), s.handles.end(), handle);
  auto pos = it - s.handles.begin();
  s.handles.erase(it);
  s.xs.erase(s.xs.begin() + pos);
  s.ys.erase(s.ys.begin() + pos);
  owner_[static_cast<std::size_t>(handle - handleBase_)] = -1;
  recomputeBounds(s);
  notify([&](Listener& l) { l.seriesChanged(s); });
  return 0;
}

int GraphModel::getCursor(int cursor, double& x, double& y) const {
  // Only cursor number 1 exists.
  if (cursor != 1) return uiErr::invalidIndex;
  x = cursorX_;
  y = cursorY_;
  return 0;
}

int GraphModel::setCursor(int cursor, double x, double y) {
  if (cursor != 1) return uiErr::invalidIndex;
  // Non-finite coordinates are refused here, whereas moveCursor would keep the old coordinate.
  if (!std::isfinite(x) || !std::isfinite(y)) return uiErr::invalidIndex;
  moveCursor(x, y);
  return 0;
}

// Each coordinate is replaced only when finite, and listeners are notified even when neither
// coordinate changed.
void GraphModel::moveCursor(double x, double y) {
  if (std::isfinite(x)) cursorX_ = x;
  if (std::isfinite(y)) cursorY_ = y;
  notify([](Listener& l) { l.cursorMoved(); });
}

const GraphModel::Series* GraphModel::findSeries(int id) const {
  for (const Series& s : series_)
    if (s.id == id) return &s;
  return nullptr;
}

const GraphModel::Series* GraphModel::seriesOfHandle(int handle) const {
  if (handle < handleBase_ || handle >= nextHandle_) return nullptr;
  int index = owner_[static_cast<std::size_t>(handle - handleBase_)];
  return index < 0 ? nullptr : &series_[static_cast<std::size_t>(index)];
}

// Counts handles, not series, so a points series built from three PlotPoint calls counts as three.
std::size_t GraphModel::plotCount() const {
  std::size_t n = 0;
  for (const Series& s : series_) n += s.handles.size();
  return n;
}

// Text labels are left out of the count.
std::size_t GraphModel::pointCount() const {
  std::size_t n = 0;
  for (const Series& s : series_)
    if (s.kind != SeriesKind::text) n += s.xs.size();
  return n;
}

// ---------------------------------------------------------------------------------------
// The userint.h calls.

namespace vp {
// A graph control loaded without a model gets an empty one on first use, so every graph call finds
// one.
GraphModel* graphOf(int panel, int control, int& err) {
  Control* c = nullptr;
  err = detail::lookupControl(panel, control, CtrlKind::Graph, c);
  if (err) return nullptr;
  if (!c->graph) c->graph = std::make_shared<GraphModel>();
  return c->graph.get();
}
}  // namespace vp

namespace {
// Runs `f` on the graph of the control, or gives why there is none.
template <class F>
int onGraph(int panel, int control, F&& f) {
  int err = 0;
  GraphModel* g = vp::graphOf(panel, control, err);
  return g ? f(*g) : err;
}
}  // namespace

int PlotY(int panel, int control, const void* yArray, int numberOfPoints, int yDataType,
          int plotStyle, int pointStyle, int lineStyle, int pointFrequency, int color) {
  return onGraph(panel, control, [&](GraphModel& g) {
    return g.plotY(yArray, numberOfPoints, yDataType, plotStyle, pointStyle, lineStyle, pointFrequency, color);
  });
}

int PlotPoint(int panel, int control, double x, double y, int pointStyle, int color) {
  return onGraph(panel, control, [&](GraphModel& g) { return g.plotPoint(x, y, pointStyle, color); });
}

int PlotText(int panel, int control, double x, double y, const char* text, const char* font,
             int textColor, int backgroundColor) {
  // Null text or font pointers are passed on as empty strings.
  return onGraph(panel, control, [&](GraphModel& g) {
    return g.plotText(x, y, text ? text : "", font ? font : "", textColor, backgroundColor);
  });
}

// The refresh flag is ignored; listeners are notified in every case.
int DeleteGraphPlot(int panel, int control, int plotHandle, int /*refresh*/) {
  return onGraph(panel, control, [&](GraphModel& g) { return g.deletePlot(plotHandle); });
}

int GetGraphCursor(int panel, int control, int cursorNumber, double* x, double* y) {
  return onGraph(panel, control, [&](GraphModel& g) {
    double cx = 0, cy = 0;
    int r = g.getCursor(cursorNumber, cx, cy);
    // Errors pass through before the outputs are touched, and null outputs are skipped.
    if (r < 0) return r;
    if (x) *x = cx;
    if (y) *y = cy;
    return 0;
  });
}

int SetGraphCursor(int panel, int control, int cursorNumber, double x, double y) {
  return onGraph(panel, control, [&](GraphModel& g) { return g.setCursor(cursorNumber, x, y); });
}
