// The graph control's model, free of any toolkit: plots (whole series from PlotY, points
// from PlotPoint, texts from PlotText), four axes (bottom and top x, left and right y), the
// active axes new plots go to, and cursor 1. A view (the Qt backend) listens to it and
// updates itself incrementally; tests read it directly.
//
// Coordinates. Every plot keeps its raw x values: PlotY's point i lies at x = i, PlotPoint's
// at the x it was given. An x axis labels raw x as offset + x * gain (attributes 1126 and
// 1124, per x axis), so the cursor and GetGraphCursor work in raw plot coordinates. An x
// axis whose resource asks for time ("xTime") labels its values as a date and time once its
// offset is a chart time (seconds since 1900-01-01 00:00:00 local time, 1970 or later).
//
// Handles. Every PlotY, PlotPoint and PlotText call returns a new positive handle. Points
// plotted with the same point style, colour and axes join one point series (so 64,000
// samples of three channels make three series, not 192,000 plots), each point still with a
// handle of its own. DeleteGraphPlot(-1) forgets every plot at once.
#pragma once

#include "platform/ui/core.h"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GraphModel : public std::enable_shared_from_this<GraphModel> {
 public:
  enum XAxis { bottom = 0, top = 1 };
  enum YAxis { left = 0, right = 1 };
  enum class SeriesKind { curve, points, text };

  struct Axis {
    std::string name;
    bool visible = true;
    int precision = -1;        // y axes: digits of the labels; -1 chooses them
    double offset = 0.0;       // x axes: label = offset + x * gain
    double gain = 1.0;
    bool timeLabels = false;   // x axes: the resource says its values are chart times
  };

  // One drawn object. A curve is one PlotY; points are the merged PlotPoint calls; a text
  // is one PlotText (its x, y in xs[0], ys[0]).
  struct Series {
    int id = 0;                // stable within the model; what the listener names
    SeriesKind kind = SeriesKind::curve;
    XAxis xAxis = bottom;
    YAxis yAxis = left;
    int plotStyle = 0, pointStyle = 0, lineStyle = 0, pointFrequency = 1;
    int colour = 0;            // 0xRRGGBB or colour::transparent
    std::vector<double> xs, ys;
    std::vector<int> handles;  // points: one per point (ascending); else one
    std::string text, font;    // text
    int textBgColour = 0;      // text
    // Bounds of the finite values, kept as points arrive (empty while minX > maxX).
    double minX = 1, maxX = 0, minY = 1, maxY = 0;
  };

  class Listener {
   public:
    virtual ~Listener() = default;
    virtual void seriesAdded(const Series&) {}
    // Points [from, series.xs.size()) were appended.
    virtual void pointsAppended(const Series&, std::size_t /*from*/) {}
    // The series lost points or changed otherwise: redraw it whole.
    virtual void seriesChanged(const Series&) {}
    virtual void seriesRemoved(int /*id*/) {}
    virtual void allRemoved() {}
    virtual void axesChanged() {}      // names, visibility, precision, offset, gain
    virtual void cursorMoved() {}
  };

  GraphModel();
  ~GraphModel();
  GraphModel(const GraphModel&) = delete;
  GraphModel& operator=(const GraphModel&) = delete;

  // The control's "graph" member of the resource (all optional):
  //   xName, xTopName, yName, yRightName (texts), xTime (bool: the bottom axis shows chart
  //   times as date and time), xTopVisible, yRightVisible (bools), yPrecision,
  //   yRightPrecision (ints). A control without it gets the defaults.
  static std::shared_ptr<GraphModel> fromResource(const nlohmann::json& control);

  // The graph's own attributes (1088, 1093, 1095, 1097, 1124, 1126, 1149, 1168); any other
  // number gives uiErr::invalidAttribute and changes nothing.
  int setAttribute(int attr, const vp::Value& value);
  int getAttribute(int attr, vp::Value& value) const;

  // The operations behind the userint.h calls; each returns a handle (> 0) or an error.
  int plotY(const void* values, int count, int dataType, int plotStyle, int pointStyle,
            int lineStyle, int pointFrequency, int colour);
  int plotPoint(double x, double y, int pointStyle, int colour);
  int plotText(double x, double y, const std::string& text, const std::string& font,
               int textColour, int backgroundColour);
  int deletePlot(int handle);  // -1: every plot
  int getCursor(int cursor, double& x, double& y) const;
  int setCursor(int cursor, double x, double y);
  // What the user does: moves cursor 1 (a view calls this, then delivers the event).
  void moveCursor(double x, double y);

  // Reading the state.
  const std::vector<Series>& series() const { return series_; }
  const Series* findSeries(int id) const;
  const Series* seriesOfHandle(int handle) const;  // null when the handle names nothing
  std::size_t plotCount() const;                   // live handles
  std::size_t pointCount() const;                  // points of every curve and point series
  const Axis& xAxis(XAxis a) const { return x_[a]; }
  const Axis& yAxis(YAxis a) const { return y_[a]; }
  XAxis activeX() const { return activeX_; }
  YAxis activeY() const { return activeY_; }
  double cursorX() const { return cursorX_; }
  double cursorY() const { return cursorY_; }
  // True when x axis `a` labels its values as date and time now.
  bool xShowsTime(XAxis a) const;
  // The label value of raw x on axis `a`: offset + x * gain.
  double xLabelValue(XAxis a, double x) const { return x_[a].offset + x * x_[a].gain; }

  void addListener(Listener* l);
  void removeListener(Listener* l);

 private:
  int newHandle(int seriesIndex);
  Series& addSeries(SeriesKind kind, int colour);
  void removeSeriesAt(std::size_t index);
  void rebuildHandleIndex();
  template <class F>
  void notify(F&& f);

  std::vector<Series> series_;
  std::array<Axis, 2> x_, y_;
  XAxis activeX_ = bottom;
  YAxis activeY_ = left;
  double cursorX_ = 0.0, cursorY_ = 0.0;
  int nextHandle_ = 1;
  int nextSeriesId_ = 1;
  // handleBase_ + i is owned by series_[owner_[i]] (-1: deleted). Handles below the base
  // were forgotten by a delete of every plot.
  int handleBase_ = 1;
  std::vector<int> owner_;
  std::vector<Listener*> listeners_;
};

namespace vp {
// The graph model of a graph control (created on first use when the loader gave it none);
// null with `err` set to uiErr::invalidPanel or uiErr::invalidControl otherwise.
GraphModel* graphOf(int panel, int control, int& err);
}  // namespace vp
