// The graph control drawn with QCustomPlot, following its GraphModel as it changes.
#include "platform/qt/graph_view.h"

#include "platform/qt/text_qt.h"
#include "platform/ui/graph.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>  // malloc_trim
#endif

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

// A chart that grows frees buffers all the while (its points moved to larger ones, marker
// images given up); the C library keeps those pages for later. Once the replots have
// stopped for a moment, the free pages go back to the system.
void returnFreedMemorySoon() {
#ifdef __GLIBC__
  static QPointer<QTimer> timer;
  if (!timer) {
    if (!qApp) return;
    timer = new QTimer(qApp);
    timer->setSingleShot(true);
    timer->setInterval(200);
    QObject::connect(timer, &QTimer::timeout, [] { malloc_trim(0); });
  }
  timer->start();  // again from now: one trim after a burst, not one per replot
#endif
}

// A graph of markers only (points, or a curve plotted as a scatter) that keeps its markers
// drawn in an image of the axis rect: while the axes and the rect stay as they were, a
// replot stamps only the points added since the last one and lays the image down, so a live
// sample costs the same with 1 or 64,000 points held, however the readings jump. Anything
// else (other axes, a new marker, fewer points) draws the image again from the first point;
// for axes about to move, the view has the next image drawn ahead, a slice at a time
// (buildNext), and moves them once it is done. A marker is stamped once per pixel position
// (a second one there would only darken its soft edge), and blended as QPainter blends a
// premultiplied pixmap, without its cost per call. Other graphs, and painting for export,
// draw as QCPGraph does.
class MarkerGraph : public QCPGraph {
 public:
  MarkerGraph(QCPAxis* key, QCPAxis* value) : QCPGraph(key, value) {}

  // The points changed otherwise than by appending ones with keys at the end.
  void invalidate() { shown_.valid = next_.valid = false; }

  // Draws ahead, for the axes as they are now, the image that draw() will need once they
  // are set so; stops once `clock` has passed `untilMs`. True when it holds every point.
  bool buildNext(const QElapsedTimer& clock, qint64 untilMs) {
    Mapping m;
    if (!fastPath() || !mappingNow(m)) return true;
    if (!next_.valid || !(next_.mapping == m) || next_.drawn > dataCount()) restart(next_, m);
    while (next_.drawn < dataCount()) {
      stamp(next_, std::min(dataCount(), next_.drawn + 4096));
      if (clock.elapsed() >= untilMs) break;
    }
    return next_.drawn >= dataCount();
  }

 protected:
  void draw(QCPPainter* painter) override {
    Mapping now;
    if (!fastPath() || painter->modes().testFlag(QCPPainter::pmVectorized) || !mappingNow(now)) {
      invalidate();
      QCPGraph::draw(painter);
      return;
    }
    if (next_.valid && next_.mapping == now && next_.drawn <= dataCount()) {
      std::swap(shown_, next_);
      // The image given up is as large as the axis rect; the next build ahead, if ever,
      // allocates its own rather than holding this one meanwhile.
      next_ = Build();
    }
    if (!shown_.valid || !(shown_.mapping == now) || shown_.drawn > dataCount()) restart(shown_, now);
    if (shown_.image.isNull() || dataCount() == 0) return;
    stamp(shown_, dataCount());
    if (shown_.used.isEmpty()) return;
    // Only the part that holds markers: the rest is transparent.
    const double d = now.dpr;
    const QRect& u = shown_.used;
    const QRect src = QRect(QPoint(static_cast<int>(u.left() * d), static_cast<int>(u.top() * d)),
                            QPoint(static_cast<int>(std::ceil((u.right() + 1) * d)) - 1,
                                   static_cast<int>(std::ceil((u.bottom() + 1) * d)) - 1)) &
                      shown_.image.rect();
    painter->drawImage(QRectF(now.rect.topLeft() + QPointF(src.left() / d, src.top() / d), QSizeF(src.size()) / d),
                       shown_.image, src);
  }

 private:
  struct Mapping {
    QCPRange keyRange, valueRange;
    QRect rect;
    double dpr = 1.0;
    qint64 stampKey = 0;
    bool operator==(const Mapping& o) const {
      return keyRange == o.keyRange && valueRange == o.valueRange && rect == o.rect && dpr == o.dpr &&
             stampKey == o.stampKey;
    }
  };

  // An image of the markers for one mapping, with what is in it.
  struct Build {
    Mapping mapping;
    bool valid = false;
    int drawn = 0;           // points [0, drawn) are stamped
    QImage image;
    QRect used;              // stamped pixels, in the rect's own pixels from its top left
    int seenStride = 0;      // one bit per stamp corner that can touch the image
    std::vector<uint64_t> seen;
  };

  // One row's run of the stamp's visible pixels (premultiplied ARGB).
  struct Run {
    int dy, dx, from, length;
  };

  int dataCount() const { return mDataContainer->size(); }

  bool fastPath() const {
    QCPAxis* key = keyAxis();
    QCPAxis* value = valueAxis();
    return key && value && mLineStyle == lsNone && mScatterSkip == 0 && key->orientation() == Qt::Horizontal &&
           mScatterStyle.shape() == QCPScatterStyle::ssPixmap && !mScatterStyle.pixmap().isNull();
  }

  bool mappingNow(Mapping& m) const {
    QCPAxis* key = keyAxis();
    QCPAxis* value = valueAxis();
    m = Mapping{key->range(), value->range(), clipRect(), mParentPlot->bufferDevicePixelRatio(),
                mScatterStyle.pixmap().cacheKey()};
    return key->range().size() > 0 && !key->rangeReversed() && !value->rangeReversed() &&
           key->scaleType() == QCPAxis::stLinear && value->scaleType() == QCPAxis::stLinear;
  }

  void restart(Build& b, const Mapping& m) {
    if (m.stampKey != stampKey_) prepareStamp(mScatterStyle.pixmap(), m.stampKey);
    b.mapping = m;
    b.valid = true;
    b.drawn = 0;
    const QSize px = (QSizeF(m.rect.size()) * m.dpr).toSize();
    if (px.isEmpty()) {
      b.image = QImage();
      b.used = QRect();
      return;
    }
    if (b.image.size() != px) {
      b.image = QImage(px, QImage::Format_ARGB32_Premultiplied);
      b.image.fill(Qt::transparent);
    } else if (!b.used.isEmpty()) {
      QPainter clear(&b.image);
      clear.setCompositionMode(QPainter::CompositionMode_Source);
      clear.fillRect(QRectF(b.used), Qt::transparent);
    }
    b.image.setDevicePixelRatio(m.dpr);
    b.used = QRect();
    b.seenStride = m.rect.width() + 2 * stampSize_.width();
    b.seen.assign((static_cast<std::size_t>(b.seenStride) * (m.rect.height() + 2 * stampSize_.height()) + 63) / 64, 0);
  }

  void prepareStamp(const QPixmap& stamp, qint64 key) {
    stampKey_ = key;
    stampSize_ = stamp.size();
    runs_.clear();
    stampPixels_.clear();
    const QImage img = stamp.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    direct_ = img.devicePixelRatio() == 1.0;
    for (int y = 0; y < img.height(); ++y) {
      const auto* row = reinterpret_cast<const quint32*>(img.constScanLine(y));
      for (int x = 0; x < img.width();) {
        if (!qAlpha(row[x])) { ++x; continue; }
        Run r{y, x, static_cast<int>(stampPixels_.size()), 0};
        for (; x < img.width() && qAlpha(row[x]); ++x, ++r.length) stampPixels_.push_back(row[x]);
        runs_.push_back(r);
      }
    }
  }

  // Qt's source-over of premultiplied pixels (qt_blend_argb32_on_argb32), bit for bit.
  static quint32 blend(quint32 src, quint32 dst) {
    const quint32 a = 255 - qAlpha(src);
    if (a == 0) return src;
    quint32 t = (dst & 0xff00ff) * a;
    t = ((t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    quint32 u = ((dst >> 8) & 0xff00ff) * a;
    u = (u + ((u >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return src + (u | t);
  }

  // Stamps points [b.drawn, to) of the axes as they are now where QCPScatterStyle puts a
  // pixmap marker: centred, the corner rounded to whole pixels.
  void stamp(Build& b, int to) {
    if (b.image.isNull() || to <= b.drawn) return;
    QCPAxis* key = keyAxis();
    QCPAxis* value = valueAxis();
    const QPixmap& pm = mScatterStyle.pixmap();
    const int sw = stampSize_.width(), sh = stampSize_.height();
    const double halfW = sw * 0.5, halfH = sh * 0.5;
    const QRect r = b.mapping.rect;
    const double minX = r.left() - sw, maxX = r.right() + 1.0;
    const double minY = r.top() - sh, maxY = r.bottom() + 1.0;
    const bool direct = direct_ && b.mapping.dpr == 1.0;
    std::unique_ptr<QPainter> p;
    if (!direct) {
      p = std::make_unique<QPainter>(&b.image);
      p->translate(-r.left(), -r.top());
    }
    const int w = b.image.width(), h = b.image.height();
    const qsizetype stride = b.image.bytesPerLine() / 4;
    quint32* bits = reinterpret_cast<quint32*>(b.image.bits());
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    auto it = mDataContainer->constBegin() + b.drawn;
    for (auto end = mDataContainer->constBegin() + to; it != end; ++it) {
      const double x = key->coordToPixel(it->key) - halfW;
      const double y = value->coordToPixel(it->value) - halfH;
      // Outside (NaN too) it would not show; far outside it would not fit an int.
      if (!(x > minX && x < maxX && y > minY && y < maxY)) continue;
      const int ix = qRound(x) - r.left(), iy = qRound(y) - r.top();
      const std::size_t bit =
          static_cast<std::size_t>(iy + sh) * b.seenStride + static_cast<std::size_t>(ix + sw);
      uint64_t& word = b.seen[bit / 64];
      const uint64_t mask = uint64_t(1) << (bit % 64);
      if (word & mask) continue;
      word |= mask;
      left = std::min(left, ix);
      top = std::min(top, iy);
      right = std::max(right, ix + sw - 1);
      bottom = std::max(bottom, iy + sh - 1);
      if (!direct) {
        p->drawPixmap(ix + r.left(), iy + r.top(), pm);
        continue;
      }
      for (const Run& run : runs_) {
        const int row = iy + run.dy;
        if (row < 0 || row >= h) continue;
        const int x0 = ix + run.dx;
        const int k0 = std::max(0, -x0), k1 = std::min(run.length, w - x0);
        quint32* dst = bits + row * stride;
        const quint32* src = stampPixels_.data() + run.from;
        for (int k = k0; k < k1; ++k) dst[x0 + k] = blend(src[k], dst[x0 + k]);
      }
    }
    b.drawn = to;
    if (left <= right) b.used |= QRect(QPoint(left, top), QPoint(right, bottom)) & QRect(QPoint(0, 0), r.size());
  }

  Build shown_, next_;
  qint64 stampKey_ = 0;
  QSize stampSize_;
  std::vector<Run> runs_;
  std::vector<quint32> stampPixels_;
  bool direct_ = false;
};

class GraphView : public QCustomPlot, public GraphModel::Listener {
 public:
  GraphView(int panel, int control, GraphModel& model, QWidget* parent)
      : QCustomPlot(parent), panel_(panel), control_(control), model_(model),
        keep_(model.weak_from_this().lock()) {
    // The plot queues a replot of its own as it is made, which the event loop would run even
    // after the first resize has drawn it: this view queues its replots itself (below).
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    // Axis numbers with a decimal point, as the displays and the files write them.
    setLocale(QLocale::c());
    setFocusPolicy(Qt::StrongFocus);
    setNoAntialiasingOnDrag(true);
    // Tens of thousands of markers: smoothing them costs more than it shows.
    setNotAntialiasedElements(QCP::aePlottables | QCP::aeScatters);
    setPlottingHint(QCP::phFastPolylines, true);
    setPlottingHint(QCP::phCacheLabels, true);
    // Nothing is drawn on the top layer (no selection rectangle): drawn with the others it
    // needs no paint buffer of its own, a plot-sized image less held from the start.
    if (QCPLayer* overlay = layer(QStringLiteral("overlay"))) overlay->setMode(QCPLayer::lmLogical);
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
    connect(this, &QCustomPlot::beforeReplot, this, [this] {
      replotQueued_ = false;  // this replot draws what the queued one was for
      keepTextsApart();
    });
    connect(&drawAhead_, &QTimer::timeout, this, [this] { drawAhead(); });
    connect(this, &QCustomPlot::afterReplot, this, [] { returnFreedMemorySoon(); });
    queueReplot();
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
      QCPGraph* g = new MarkerGraph(xOf(s.xAxis), yOf(s.yAxis));  // the plot owns it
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
    static_cast<MarkerGraph*>(it->second)->invalidate();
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
      // A wide dashed pen goes through Qt's dash stroker, about 40 us a segment: 0.7 s of
      // a held event loop for a 16,000-point logger curve. A one-pixel cosmetic dashed pen
      // takes the raster engine's own fast stroker.
      if (pen.style() != Qt::SolidLine) {
        pen.setWidth(1);
        pen.setCosmetic(true);
      }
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
    auto* marks = static_cast<MarkerGraph*>(g);
    if (from == 0 && s.xs.size() > 1) {
      QVector<double> keys(s.xs.begin(), s.xs.end()), values(s.ys.begin(), s.ys.end());
      g->setData(keys, values, std::is_sorted(s.xs.begin(), s.xs.end()));
      marks->invalidate();
      return;
    }
    for (std::size_t i = from; i < s.xs.size(); ++i) {
      // A key before the last one goes in among the points already drawn.
      if (!g->data()->isEmpty() && !(s.xs[i] >= (g->data()->constEnd() - 1)->key)) marks->invalidate();
      g->addData(s.xs[i], s.ys[i]);
    }
  }

  // Each axis spans the bounds of its series with a twentieth of their width to spare at
  // each end. It then stays where it is while the points fit with at least 3/5 of that room
  // and it is no more than 15% too wide, so that a sample only adds its markers to what is
  // drawn; a bound that comes nearer the end fits the axis again. With 64,000 samples held
  // the time axis moves once in about 1,200 samples, with 1,000 once in 20.
  using Ranges = std::array<QCPRange, 4>;  // xAxis, xAxis2, yAxis, yAxis2
  std::array<QCPAxis*, 4> axes() const { return {xAxis, xAxis2, yAxis, yAxis2}; }

  Ranges wantedRanges(const Ranges& now) const {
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
    auto fit = [](const QCPRange& now, Span sp) {
      if (sp.lo > sp.hi) return QCPRange(0, 10);
      const double w = sp.hi - sp.lo;
      if (!(w > 0)) {
        const double m = std::max(1.0, std::fabs(sp.lo) * 0.05);
        return QCPRange(sp.lo - m, sp.hi + m);
      }
      const double m = w * 0.05;
      const bool lowFits = now.lower <= sp.lo - 0.6 * m, highFits = now.upper >= sp.hi + 0.6 * m;
      if (lowFits && highFits && now.size() <= (w + 2 * m) * 1.15) return now;
      return QCPRange(sp.lo - m, sp.hi + m);
    };
    Ranges want{fit(now[0], xs[0]), fit(now[1], xs[1]), fit(now[2], ys[0]), fit(now[3], ys[1])};
    for (std::size_t i = 0; i < want.size(); ++i)
      if (!QCPRange::validRange(want[i])) want[i] = now[i];  // the axis would refuse it
    return want;
  }

  Ranges shownRanges() const {
    Ranges r;
    for (std::size_t i = 0; i < r.size(); ++i) r[i] = axes()[i]->range();
    return r;
  }
  void setRanges(const Ranges& r) {
    for (std::size_t i = 0; i < r.size(); ++i) axes()[i]->setRange(r[i]);
  }

  // Axes that move with many markers held: the markers are drawn ahead for the new axes in
  // slices between events, and the axes move when that is done (meanwhile samples add to
  // the chart as it is shown). With few, or while hidden, they move at once.
  void rescale() {
    const Ranges want = wantedRanges(pending_ ? *pending_ : shownRanges());
    if (want == shownRanges()) {
      pending_.reset();
      return;
    }
    std::size_t points = 0;
    for (const auto& [id, g] : graphs_) points += static_cast<std::size_t>(g->dataCount());
    // Bounds that outrun every drawing ahead (the axes would never move): at once as well.
    const bool outrun = pending_ && want != *pending_ && pendingSince_.elapsed() > kOutrunMs;
    if (!isVisible() || points <= kDrawAtOnce || outrun) {
      pending_.reset();
      setRanges(want);
      return;
    }
    if (!pending_) pendingSince_.start();
    pending_ = want;
    if (!drawAhead_.isActive()) drawAhead_.start(0);
  }

  void drawAhead() {
    if (!pending_) {
      drawAhead_.stop();
      return;
    }
    QElapsedTimer clock;
    clock.start();
    const Ranges shown = shownRanges();
    setRanges(*pending_);
    bool done = true;
    for (const auto& [id, g] : graphs_) {
      if (clock.elapsed() >= kSliceMs) {
        done = false;
        break;
      }
      done = static_cast<MarkerGraph*>(g)->buildNext(clock, kSliceMs) && done;
    }
    if (!done) {
      setRanges(shown);
      return;
    }
    pending_.reset();
    drawAhead_.stop();
    queueReplot();
  }

  static constexpr std::size_t kDrawAtOnce = 30000;  // points drawn anew within a few ms
  static constexpr qint64 kSliceMs = 4;
  static constexpr qint64 kOutrunMs = 500;

  // One replot in the next turn of the event loop, dropped when a replot comes first (the
  // plot's own resize replots at once: the first frame would otherwise be drawn twice).
  void queueReplot() {
    if (replotQueued_) return;
    replotQueued_ = true;
    QTimer::singleShot(0, this, [this] {
      if (replotQueued_) replot();
    });
  }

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
  bool replotQueued_ = false;
  std::optional<Ranges> pending_;  // where the axes go once the markers are drawn for them
  QElapsedTimer pendingSince_;
  QTimer drawAhead_;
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
