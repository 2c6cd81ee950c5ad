// The graph control drawn with QCustomPlot, following its GraphModel as it changes.
#include "platform/qt/graph_view.h"

#include "platform/qt/text_qt.h"
#include "platform/ui/graph.h"

#include <qcustomplot.h>

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {

// Seconds from 1900-01-01 to 1970-01-01: a chart time less this is a Unix-style count of the
// same wall-clock time, which the date ticker shows in UTC so no zone shifts it again.
constexpr double chartToUnix = 2208988800.0;

QColor toColor(int rgb) {
  if (rgb & 0x1000000) return QColor(Qt::transparent);
  return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// Labels raw x as offset + x * gain (as a date and time for chart times): the ticks are
// chosen by the inner ticker among the label values and mapped back to raw x.
class ScaledTicker : public QCPAxisTicker {
 public:
  ScaledTicker() : plain_(new QCPAxisTicker), time_(new QCPAxisTickerDateTime) {
    time_->setDateTimeSpec(Qt::UTC);
    time_->setDateTimeFormat("yyyy-MM-dd\nhh:mm:ss");
  }
  void configure(double offset, double gain, bool asTime) {
    offset_ = offset;
    gain_ = (std::isfinite(gain) && gain != 0.0) ? gain : 1.0;
    asTime_ = asTime;
  }
  void generate(const QCPRange& range, const QLocale& locale, QChar formatChar, int precision,
                QVector<double>& ticks, QVector<double>* subTicks,
                QVector<QString>* tickLabels) override {
    const double shift = asTime_ ? chartToUnix : 0.0;
    auto toLabel = [&](double x) { return offset_ + x * gain_ - shift; };
    auto toRaw = [&](double v) { return (v + shift - offset_) / gain_; };
    QCPRange shown(toLabel(range.lower), toLabel(range.upper));
    shown.normalize();
    QCPAxisTicker& inner = asTime_ ? static_cast<QCPAxisTicker&>(*time_) : *plain_;
    inner.generate(shown, locale, formatChar, precision, ticks, subTicks, tickLabels);
    for (double& t : ticks) t = toRaw(t);
    if (subTicks)
      for (double& t : *subTicks) t = toRaw(t);
    if (gain_ < 0) {  // keep ticks ascending in raw x
      std::reverse(ticks.begin(), ticks.end());
      if (subTicks) std::reverse(subTicks->begin(), subTicks->end());
      if (tickLabels) std::reverse(tickLabels->begin(), tickLabels->end());
    }
  }

 private:
  QSharedPointer<QCPAxisTicker> plain_;
  QSharedPointer<QCPAxisTickerDateTime> time_;
  double offset_ = 0.0, gain_ = 1.0;
  bool asTime_ = false;
};

// Curves, markers and texts on the dark plot area: a colour too dark to stand out there
// (pure blue, dark green) is shown mixed with white up to a readable brightness, so it keeps
// its hue. The model keeps the colour the program asked for.
QColor readableOnPlot(QColor c) {
  if (c.alpha() == 0) return c;
  constexpr double minLuma = 140.0;
  const double luma = 0.299 * c.red() + 0.587 * c.green() + 0.114 * c.blue();
  if (luma >= 125.0) return c;
  const double t = (minLuma - luma) / (255.0 - luma);
  auto mix = [t](int v) { return static_cast<int>(std::lround(v + (255 - v) * t)); };
  return QColor(mix(c.red()), mix(c.green()), mix(c.blue()), c.alpha());
}

QCPScatterStyle markerFor(int pointStyle, const QColor& c) {
  using S = QCPScatterStyle;
  auto hollow = [&](S::ScatterShape sh, double size) { return S(sh, c, size); };
  auto solid = [&](S::ScatterShape sh, double size) { return S(sh, c, c, size); };
  switch (pointStyle) {
    case pointStyle::emptySquare: return hollow(S::ssSquare, 6);
    case pointStyle::solidSquare: return solid(S::ssSquare, 6);
    case pointStyle::asterisk: return hollow(S::ssStar, 7);
    case pointStyle::dottedEmptySquare: return hollow(S::ssSquare, 4);
    case pointStyle::dottedSolidSquare: return solid(S::ssSquare, 4);
    case pointStyle::solidDiamond: return solid(S::ssDiamond, 8);
    case pointStyle::emptyDiamond: return hollow(S::ssDiamond, 7);
    case pointStyle::cross: return hollow(S::ssPlus, 7);
    case pointStyle::smallCross: return hollow(S::ssPlus, 4);
    case pointStyle::simpleDot: return solid(S::ssDisc, 5);
    case pointStyle::emptyCircle: return hollow(S::ssCircle, 6);
    case pointStyle::solidCircle: return solid(S::ssDisc, 6);
    case pointStyle::bold_x: {
      S s(S::ssCross, 8);
      s.setPen(QPen(c, 2));
      return s;
    }
    case pointStyle::x: return hollow(S::ssCross, 7);
    default: return hollow(S::ssCircle, 5);
  }
}

// The same marker as a prepared image: stamping an image is several times cheaper than
// drawing the shape, which counts with tens of thousands of points on screen.
QCPScatterStyle stamped(const QCPScatterStyle& shape) {
  const int side = static_cast<int>(std::ceil(shape.size() + shape.pen().widthF())) + 2;
  QPixmap pm(side, side);
  pm.fill(Qt::transparent);
  {
    QCPPainter painter(&pm);
    painter.setRenderHint(QPainter::Antialiasing, true);
    shape.applyTo(&painter, shape.pen());
    shape.drawShape(&painter, QPointF(side / 2.0, side / 2.0));
  }
  QCPScatterStyle out(pm);
  out.setSize(shape.size());
  return out;
}

Qt::PenStyle penStyleFor(int lineStyle) {
  switch (lineStyle) {
    case lineStyle::dash: return Qt::DashLine;
    case lineStyle::dot: return Qt::DotLine;
    case lineStyle::dashDot: return Qt::DashDotLine;
    case lineStyle::dashDotDot: return Qt::DashDotDotLine;
    default: return Qt::SolidLine;
  }
}

class GraphView : public QCustomPlot, public GraphModel::Listener {
 public:
  GraphView(int panel, int control, GraphModel& model, QWidget* parent)
      : QCustomPlot(parent), panel_(panel), control_(control), model_(model),
        keep_(model.weak_from_this().lock()) {
    // Axis numbers with a decimal point, as the displays and the files write them.
    setLocale(QLocale::c());
    setFocusPolicy(Qt::StrongFocus);
    setNoAntialiasingOnDrag(true);
    // Tens of thousands of markers: smoothing them costs more than it shows.
    setNotAntialiasedElements(QCP::aePlottables | QCP::aeScatters);
    setPlottingHint(QCP::phFastPolylines, true);
    setPlottingHint(QCP::phCacheLabels, true);
    bottomTicker_.reset(new ScaledTicker);
    topTicker_.reset(new ScaledTicker);
    xAxis->setTicker(bottomTicker_);
    xAxis2->setTicker(topTicker_);
    // A dark plot area: the channel colours (green, yellow, blue) read well on it.
    axisRect()->setBackground(QColor(20, 20, 20));
    for (QCPAxis* ax : {xAxis, yAxis, xAxis2, yAxis2}) ax->grid()->setPen(QPen(QColor(90, 90, 90), 0, Qt::DotLine));
    cursorLine_ = new QCPItemStraightLine(this);
    cursorLine_->setPen(QPen(QColor(255, 80, 80), 1, Qt::DashLine));
    cursorLine_->setSelectable(false);
    cursorMark_ = new QCPItemTracer(this);
    cursorMark_->setStyle(QCPItemTracer::tsCircle);
    cursorMark_->setSize(8);
    cursorMark_->setPen(QPen(QColor(255, 80, 80)));
    cursorMark_->setSelectable(false);
    for (const auto& s : model_.series()) seriesAdded(s);
    axesChanged();
    cursorMoved();
    model_.addListener(this);
    connect(this, &QCustomPlot::beforeReplot, this, [this] { keepTextsApart(); });
  }
  ~GraphView() override { model_.removeListener(this); }

  // GraphModel::Listener
  void seriesAdded(const GraphModel::Series& s) override {
    if (s.kind == GraphModel::SeriesKind::text) {
      auto* t = new QCPItemText(this);
      t->setClipToAxisRect(true);
      t->position->setAxes(xOf(s.xAxis), yOf(s.yAxis));
      t->position->setType(QCPItemPosition::ptPlotCoords);
      t->position->setCoords(s.xs[0], s.ys[0]);
      t->setPositionAlignment(Qt::AlignLeft | Qt::AlignBottom);
      t->setText(vpqt::programText(s.text));
      t->setColor(readableOnPlot(toColor(s.colour)));
      t->setPen(Qt::NoPen);
      if (!(s.textBgColour & 0x1000000)) t->setBrush(QBrush(toColor(s.textBgColour)));
      texts_[s.id] = t;
    } else {
      QCPGraph* g = addGraph(xOf(s.xAxis), yOf(s.yAxis));
      g->setAdaptiveSampling(true);
      style(g, s);
      fill(g, s, 0);
      graphs_[s.id] = g;
    }
    rescale();
    queueReplot();
  }
  void pointsAppended(const GraphModel::Series& s, std::size_t from) override {
    auto it = graphs_.find(s.id);
    if (it == graphs_.end()) return;
    fill(it->second, s, from);
    rescale();
    queueReplot();
  }
  void seriesChanged(const GraphModel::Series& s) override {
    auto it = graphs_.find(s.id);
    if (it == graphs_.end()) return;
    it->second->data()->clear();
    style(it->second, s);
    fill(it->second, s, 0);
    rescale();
    queueReplot();
  }
  void seriesRemoved(int id) override {
    if (auto it = graphs_.find(id); it != graphs_.end()) {
      removeGraph(it->second);
      graphs_.erase(it);
    }
    if (auto it = texts_.find(id); it != texts_.end()) {
      removeItem(it->second);
      texts_.erase(it);
    }
    rescale();
    queueReplot();
  }
  void allRemoved() override {
    clearGraphs();
    graphs_.clear();
    for (auto& [id, t] : texts_) removeItem(t);
    texts_.clear();
    rescale();
    queueReplot();
  }
  void axesChanged() override {
    using GM = GraphModel;
    const GM::Axis& b = model_.xAxis(GM::bottom);
    const GM::Axis& t = model_.xAxis(GM::top);
    bottomTicker_->configure(b.offset, b.gain, model_.xShowsTime(GM::bottom));
    topTicker_->configure(t.offset, t.gain, model_.xShowsTime(GM::top));
    xAxis->setLabel(vpqt::programText(b.name));
    xAxis2->setLabel(vpqt::programText(t.name));
    xAxis->setVisible(b.visible);
    xAxis2->setVisible(t.visible);
    xAxis2->setTickLabels(t.visible);
    for (GM::YAxis a : {GM::left, GM::right}) {
      QCPAxis* ax = yOf(a);
      const GM::Axis& y = model_.yAxis(a);
      ax->setLabel(vpqt::programText(y.name));
      ax->setVisible(y.visible);
      ax->setTickLabels(y.visible);
      if (y.precision >= 0) {
        ax->setNumberFormat("f");
        ax->setNumberPrecision(y.precision);
      } else {
        ax->setNumberFormat("gb");
        ax->setNumberPrecision(6);
      }
    }
    queueReplot();
  }
  void cursorMoved() override {
    const double x = model_.cursorX(), y = model_.cursorY();
    cursorLine_->point1->setAxes(xAxis, yAxis);
    cursorLine_->point2->setAxes(xAxis, yAxis);
    cursorLine_->point1->setCoords(x, 0);
    cursorLine_->point2->setCoords(x, 1);
    cursorMark_->position->setAxes(xAxis, yAxis);
    cursorMark_->position->setCoords(x, y);
    queueReplot();
  }

 protected:
  // Each handler delivers its event last: the callback may discard the panel and this view.
  void mousePressEvent(QMouseEvent* e) override {
    QCustomPlot::mousePressEvent(e);
    if (e->button() == Qt::LeftButton) {
      dragging_ = true;
      moveCursorTo(e->position(), evt::valueChanged);
    }
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    QCustomPlot::mouseMoveEvent(e);
    if (dragging_ && (e->buttons() & Qt::LeftButton)) moveCursorTo(e->position(), evt::valueChanged);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    QCustomPlot::mouseReleaseEvent(e);
    if (dragging_ && e->button() == Qt::LeftButton) {
      dragging_ = false;
      moveCursorTo(e->position(), evt::commit);
    }
  }
  void keyPressEvent(QKeyEvent* e) override {
    QCustomPlot::keyPressEvent(e);
    vpqt::deliverKeyPress(panel_, control_, vpqt::keyCodeOf(*e));
  }
  void focusInEvent(QFocusEvent* e) override {
    QCustomPlot::focusInEvent(e);
    vp::dispatchControlEvent(panel_, control_, evt::gotFocus);
  }
  void focusOutEvent(QFocusEvent* e) override {
    QCustomPlot::focusOutEvent(e);
    vp::dispatchControlEvent(panel_, control_, evt::lostFocus);
  }

 private:
  QCPAxis* xOf(GraphModel::XAxis a) const { return a == GraphModel::top ? xAxis2 : xAxis; }
  QCPAxis* yOf(GraphModel::YAxis a) const { return a == GraphModel::right ? yAxis2 : yAxis; }

  void moveCursorTo(QPointF pos, int event) {
    QRect r = axisRect()->rect();
    double px = std::clamp(pos.x(), double(r.left()), double(r.right()));
    double py = std::clamp(pos.y(), double(r.top()), double(r.bottom()));
    model_.moveCursor(xAxis->pixelToCoord(px), yAxis->pixelToCoord(py));
    vp::dispatchControlEvent(panel_, control_, event);
  }

  void style(QCPGraph* g, const GraphModel::Series& s) {
    QColor c = readableOnPlot(toColor(s.colour));
    if (s.kind == GraphModel::SeriesKind::points || s.plotStyle == plotStyle::scatter) {
      g->setLineStyle(QCPGraph::lsNone);
      g->setScatterStyle(stamped(markerFor(s.pointStyle, c)));
    } else {
      QPen pen(c, s.plotStyle == 1 ? 2 : 1, penStyleFor(s.lineStyle));
      g->setPen(pen);
      g->setLineStyle(s.plotStyle == plotStyle::thinStep ? QCPGraph::lsStepLeft : QCPGraph::lsLine);
      // A line of one point would not show: give it its marker.
      bool markers = s.plotStyle == plotStyle::connectedPoints || s.xs.size() == 1;
      g->setScatterStyle(markers ? markerFor(s.pointStyle, c) : QCPScatterStyle());
      g->setScatterSkip(std::max(0, s.pointFrequency - 1));
    }
    if (s.kind == GraphModel::SeriesKind::points) g->setPen(QPen(c));
  }

  static void fill(QCPGraph* g, const GraphModel::Series& s, std::size_t from) {
    if (from == 0 && s.xs.size() > 1) {
      QVector<double> keys(s.xs.begin(), s.xs.end()), values(s.ys.begin(), s.ys.end());
      g->setData(keys, values, std::is_sorted(s.xs.begin(), s.xs.end()));
      return;
    }
    for (std::size_t i = from; i < s.xs.size(); ++i) g->addData(s.xs[i], s.ys[i]);
  }

  // Each axis spans the bounds of its series, with a little room at the ends.
  void rescale() {
    struct Span {
      double lo = 1, hi = 0;  // empty while lo > hi
      void add(double a, double b) {
        if (a > b) return;
        if (lo > hi) { lo = a; hi = b; return; }
        lo = std::min(lo, a);
        hi = std::max(hi, b);
      }
    };
    Span xs[2], ys[2];
    for (const auto& s : model_.series()) {
      xs[s.xAxis].add(s.minX, s.maxX);
      ys[s.yAxis].add(s.minY, s.maxY);
    }
    if (xs[0].lo > xs[0].hi) xs[0] = xs[1];
    if (xs[1].lo > xs[1].hi) xs[1] = xs[0];
    auto apply = [](QCPAxis* ax, Span sp, bool pad) {
      if (sp.lo > sp.hi) { ax->setRange(0, 10); return; }
      double w = sp.hi - sp.lo;
      double m = w > 0 ? (pad ? w * 0.05 : 0) : std::max(1.0, std::fabs(sp.lo) * 0.05);
      ax->setRange(sp.lo - m, sp.hi + m);
    };
    apply(xAxis, xs[0], true);
    apply(xAxis2, xs[1], true);
    apply(yAxis, ys[0], true);
    apply(yAxis2, ys[1], true);
  }

  void queueReplot() { replot(QCustomPlot::rpQueuedReplot); }

  // Curve names placed at the same spot (each at its curve's first point, on axes of their
  // own) would print over each other: a later one is lifted above the earlier ones.
  void keepTextsApart() {
    if (texts_.size() < 2) return;
    std::vector<std::pair<int, QCPItemText*>> items(texts_.begin(), texts_.end());
    std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<QRectF> taken;
    for (auto& [id, t] : items) {
      const QFontMetricsF fm(t->font());
      const QPointF at = t->position->pixelPosition();
      const QSizeF size(fm.horizontalAdvance(t->text()) + 2, fm.height());
      double lift = 0;
      for (std::size_t tries = 0; tries <= taken.size(); ++tries) {
        const QRectF r(QPointF(at.x(), at.y() - lift - size.height()), size);
        auto hit = std::find_if(taken.begin(), taken.end(), [&](const QRectF& o) { return o.intersects(r); });
        if (hit == taken.end()) break;
        lift = at.y() - hit->top();
      }
      t->setPadding(QMargins(0, 0, 0, static_cast<int>(std::ceil(lift))));
      taken.emplace_back(QPointF(at.x(), at.y() - lift - size.height()), size);
    }
  }

  int panel_, control_;
  GraphModel& model_;
  std::shared_ptr<GraphModel> keep_;  // the control may be discarded before its view
  QSharedPointer<ScaledTicker> bottomTicker_, topTicker_;
  QCPItemStraightLine* cursorLine_ = nullptr;
  QCPItemTracer* cursorMark_ = nullptr;
  std::unordered_map<int, QCPGraph*> graphs_;
  std::unordered_map<int, QCPItemText*> texts_;
  bool dragging_ = false;
};

}  // namespace

namespace vpqt {
int keyCodeOf(const QKeyEvent& e) {
  if (e.key() == Qt::Key_F12) return key::savePng;
  const QString t = e.text();
  if (t.size() == 1 && t.at(0).unicode() >= 0x20 && t.at(0).unicode() < 0x7F) return t.at(0).unicode();
  return e.key() & 0xFFFFFF;
}

void deliverKeyPress(int panel, int control, int keyCode) {
  if (vp::dispatchControlEvent(panel, control, evt::keyPress, keyCode, 0) == 0)
    vp::dispatchPanelEvent(panel, evt::keyPress, keyCode, 0);
}

QWidget* createGraphView(int panel, int control, GraphModel& model, QWidget* parent) {
  return new GraphView(panel, control, model, parent);
}
}  // namespace vpqt
