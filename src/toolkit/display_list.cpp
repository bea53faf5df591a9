/*
 * Records what a QPainter draws on a DisplayRecorder into a DisplayList and replays it later,
 * either within an area or as horizontal bands of rows. The recording engine follows the painter's
 * state through updateState and, for each primitive call, stores a shared snapshot of that state,
 * a copy of the call's arguments, the device pixels it may touch and whether a slanted stroke is
 * involved; take() moves these operations out. Replay skips operations whose bounds miss the
 * target, applies each snapshot through StateApplier, which sets only what changed, and reissues
 * the call through the Replay visitor. bandStarts picks band boundaries that no slanted stroke
 * crosses, and drawTextLayout lets a whole text layout reach the recorder.
 */
#include "toolkit/display_list.h"

#include <QBuffer>
#include <QDataStream>
#include <QFont>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRegion>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <type_traits>
#include <variant>

#include "toolkit/text.h"

namespace korvi {

namespace {

// The value type() reports, taken from the range Qt leaves to user engines.
constexpr QPaintEngine::Type kRecorderEngine = QPaintEngine::Type(QPaintEngine::User + 7);

// One clip call as the painter made it: the transform and hints in force then, how it combined
// with the clip before, and either a path (isPath) or a region. Replaying the steps of a chain in
// order rebuilds the clip.
struct ClipStep {
  QTransform transform;
  QPainter::RenderHints hints;
  Qt::ClipOperation operation = Qt::ReplaceClip;
  bool isPath = true;
  QPainterPath path;
  QRegion region;
};
using ClipChain = std::vector<ClipStep>;

// Fonts cross threads as bytes: a QFont copy would share its engine data with
// the thread that made it.
QByteArray fontBytes(const QFont& font) {
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  out << font;
  return bytes;
}

// The reverse of fontBytes. Run on the replaying thread, it builds a font that shares nothing with
// the recording thread.
QFont fontFrom(const QByteArray& bytes) {
  QFont font;
  QDataStream in(bytes);
  in >> font;
  return font;
}

// A path with data of its own. Painting a path fills caches inside its shared
// data, so a path is never painted from two threads at once: the recording
// keeps its own copy, and each replay draws a copy of that.
QPainterPath ownCopy(const QPainterPath& path) {
  // Rebuilds the path element by element, so the copy shares no data with the source. A curve
  // takes three elements: the curveTo element holds the first control point, and the next two hold
  // the second control point and the end point. The loop reads all three and then steps past them.
  QPainterPath copy;
  copy.setFillRule(path.fillRule());
  const int count = path.elementCount();
  copy.reserve(count);
  for (int i = 0; i < count; ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    if (e.isMoveTo()) {
      copy.moveTo(e.x, e.y);
    } else if (e.isLineTo()) {
      copy.lineTo(e.x, e.y);
    } else if (e.isCurveTo() && i + 2 < count) {
      const QPainterPath::Element c2 = path.elementAt(i + 1);
      const QPainterPath::Element end = path.elementAt(i + 2);
      copy.cubicTo(QPointF(e.x, e.y), QPointF(c2.x, c2.y), QPointF(end.x, end.y));
      i += 2;
    }
  }
  return copy;
}

// Stands in for bounds that are not finite. It is larger than any device, so paint, paintRows and
// bandStarts all count the primitive as overlapping their area.
const QRectF kEverywhere(-1e15, -1e15, 2e15, 2e15);

// A segment is slanted when, after the transform, its two ends differ in both x and y. Example:
// (0,0)-(10,0) under the identity is level and does not count; rotated by 45 degrees, its ends
// differ in both coordinates and it does.
bool isSlanted(const QTransform& transform, QPointF from, QPointF to) {
  const QPointF a = transform.map(from), b = transform.map(to);
  return a.x() != b.x() && a.y() != b.y();
}

// Tests each pair of consecutive points. For a closed shape of three or more points it also tests
// the edge from the last point back to the first.
template <class Points>
bool anySlanted(const QTransform& transform, const Points& points, bool closed) {
  const qsizetype n = points.size();
  for (qsizetype i = 1; i < n; ++i)
    if (isSlanted(transform, points[i - 1], points[i])) return true;
  return closed && n > 2 && isSlanted(transform, points[n - 1], points[0]);
}

// Only lineTo segments are tested; curves never make a path slanted. `last` follows every element,
// curve data included, so a lineTo that follows a curve is tested from the curve's end point, and
// a moveTo only moves the start.
bool pathSlanted(const QTransform& transform, const QPainterPath& path) {
  QPointF last;
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    if (e.isLineTo() && isSlanted(transform, last, e)) return true;
    last = e;
  }
  return false;
}

}  // namespace

// The painter state that goes with a primitive. All operations recorded between two state changes
// share one State, so replay can compare pointers first.
struct DisplayList::State {
  QTransform transform;
  QPen pen;
  QBrush brush;
  QPointF brushOrigin;
  QBrush background;
  Qt::BGMode backgroundMode = Qt::TransparentMode;
  QPainter::RenderHints hints;
  QPainter::CompositionMode composition = QPainter::CompositionMode_SourceOver;
  qreal opacity = 1;
  bool clipEnabled = false;
  std::shared_ptr<const ClipChain> clip;  // null: no clip
};

namespace ops {
// Each struct keeps a copy of one engine call's arguments, and Replay turns it back into the
// matching QPainter call.
struct RectsF { QList<QRectF> rects; };
struct Rects { QList<QRect> rects; };
struct LinesF { QList<QLineF> lines; };
struct Lines { QList<QLine> lines; };
struct EllipseF { QRectF rect; };
struct Ellipse { QRect rect; };
struct Path { std::shared_ptr<const QPainterPath> path; };  // shared: a path cannot move
struct PointsF { QList<QPointF> points; };
struct Points { QList<QPoint> points; };
struct PolygonF { QPolygonF points; QPaintEngine::PolygonDrawMode mode; };
struct Polygon { QPolygon points; QPaintEngine::PolygonDrawMode mode; };
// Pixmaps are stored here too, converted to images and given Qt::AutoColor as flags.
struct Image { QRectF target; QImage image; QRectF source; Qt::ImageConversionFlags flags; };
struct Tiled { QRectF rect; QImage image; QPointF origin; };
// font holds the output of fontBytes. rightToLeft comes from the item's render flags and sets the
// painter's layout direction at replay.
struct TextRun { QPointF position; QString text; QByteArray font; bool rightToLeft; };
// A whole QTextLayout: its text, font and option, plus the position and width of each line, which
// is enough to lay it out again at replay.
struct Layout {
  QPointF position;
  QString text;
  QByteArray font;
  std::shared_ptr<const QTextOption> option;  // shared: QTextOption cannot move
  std::vector<std::pair<QPointF, qreal>> lines;  // position and width of each line
};
}  // namespace ops

// One recorded primitive. The state snapshot is applied before it; bounds let replay skip it;
// slanted keeps bandStarts from cutting a band through it.
struct DisplayList::Op {
  std::shared_ptr<const State> state;
  QRectF bounds;  // device pixels the primitive may touch
  bool slanted = false;  // stroked, with a straight segment neither level nor upright
  std::variant<ops::RectsF, ops::Rects, ops::LinesF, ops::Lines, ops::EllipseF, ops::Ellipse,
               ops::Path, ops::PointsF, ops::Points, ops::PolygonF, ops::Polygon, ops::Image,
               ops::Tiled, ops::TextRun, ops::Layout>
      primitive;
};
// The list grows by moving its operations, not copying them.
static_assert(std::is_nothrow_move_constructible_v<DisplayList::Op>);

namespace {

// The text layout that drawTextLayout() hands to the recorder on this thread.
struct PendingLayout {
  const QTextLayout* layout;
  QPointF position;
};
// thread_local, so recorders on different threads see only their own layout. drawTextLayout sets
// it around a single drawPoints call, and the QPointF drawPoints takes it and clears it.
thread_local const PendingLayout* pendingLayout = nullptr;

// The engine behind DisplayRecorder. AllFeatures tells QPainter that the engine handles every
// feature itself. The engine tracks state in current_ and appends one Op to ops_ for each
// primitive call.
class RecordingEngine : public QPaintEngine {
 public:
  RecordingEngine() : QPaintEngine(AllFeatures) {}

  // Each begin resets to a default state and marks the engine fresh, so the first updateState
  // copies everything. Ops from earlier paints stay in ops_ until take().
  bool begin(QPaintDevice*) override {
    current_ = State{};
    stateShared_.reset();
    fresh_ = true;
    return true;
  }
  bool end() override { return true; }
  Type type() const override { return kRecorderEngine; }

  // Copies the changed parts of the painter's state into current_ and drops the shared snapshot,
  // so the next primitive takes a new one.
  void updateState(const QPaintEngineState& s) override {
    // The first update takes the painter's whole state, changed or not.
    const DirtyFlags dirty = std::exchange(fresh_, false) ? DirtyFlags(AllDirty) : s.state();
    if (dirty & DirtyPen) current_.pen = s.pen();
    if (dirty & DirtyBrush) current_.brush = s.brush();
    if (dirty & DirtyBrushOrigin) current_.brushOrigin = s.brushOrigin();
    if (dirty & DirtyBackground) current_.background = s.backgroundBrush();
    if (dirty & DirtyBackgroundMode) current_.backgroundMode = s.backgroundMode();
    if (dirty & DirtyTransform) current_.transform = s.transform();
    if (dirty & DirtyHints) current_.hints = s.renderHints();
    if (dirty & DirtyCompositionMode) current_.composition = s.compositionMode();
    if (dirty & DirtyOpacity) current_.opacity = s.opacity();
    // Each clip change becomes a ClipStep. NoClip drops the chain. IntersectClip appends the step
    // to a copy of the current chain, or starts a chain if there is none. ReplaceClip starts a new
    // chain holding this step alone. The chain is copied rather than edited because earlier
    // snapshots still point at it.
    if (dirty & (DirtyClipPath | DirtyClipRegion)) {
      ClipStep step;
      step.transform = s.transform();
      step.hints = s.renderHints();
      step.operation = s.clipOperation();
      step.isPath = (dirty & DirtyClipPath) != 0;
      if (step.isPath)
        step.path = ownCopy(s.clipPath());
      else
        step.region = s.clipRegion();
      if (step.operation == Qt::NoClip) {
        current_.clip.reset();
        current_.clipEnabled = false;
      } else {
        auto chain = std::make_shared<ClipChain>();
        if (step.operation == Qt::IntersectClip && current_.clip) *chain = *current_.clip;
        chain->push_back(std::move(step));
        current_.clip = std::move(chain);
        current_.clipEnabled = true;
      }
    }
    // Comes after the clip handling, so an explicit change to clip-enabled overrides the true that
    // a new clip sets.
    if (dirty & DirtyClipEnabled) current_.clipEnabled = s.isClipEnabled();
    stateShared_.reset();
  }

  void drawRects(const QRectF* rects, int count) override {
    QRectF local;
    // The local bounds are the union of the normalized rects. The rects are passed as stroked, so
    // a drawing pen widens them.
    for (int i = 0; i < count; ++i) local |= rects[i].normalized();
    add(ops::RectsF{QList<QRectF>(rects, rects + count)}, local, true);
  }
  void drawRects(const QRect* rects, int count) override {
    QRectF local;
    for (int i = 0; i < count; ++i) local |= QRectF(rects[i].normalized());
    add(ops::Rects{QList<QRect>(rects, rects + count)}, local, true);
  }
  // The bounds are the union of each line's box. The op is slanted when any line is slanted under
  // the current transform.
  void drawLines(const QLineF* lines, int count) override {
    QRectF local;
    for (int i = 0; i < count; ++i) local |= QRectF(lines[i].p1(), lines[i].p2()).normalized();
    bool slanted = false;
    for (int i = 0; i < count && !slanted; ++i)
      slanted = isSlanted(current_.transform, lines[i].p1(), lines[i].p2());
    add(ops::LinesF{QList<QLineF>(lines, lines + count)}, local, true, slanted);
  }
  void drawLines(const QLine* lines, int count) override {
    QRectF local;
    for (int i = 0; i < count; ++i)
      local |= QRectF(QPointF(lines[i].p1()), QPointF(lines[i].p2())).normalized();
    bool slanted = false;
    for (int i = 0; i < count && !slanted; ++i)
      slanted = isSlanted(current_.transform, lines[i].p1(), lines[i].p2());
    add(ops::Lines{QList<QLine>(lines, lines + count)}, local, true, slanted);
  }
  void drawEllipse(const QRectF& rect) override { add(ops::EllipseF{rect}, rect.normalized(), true); }
  void drawEllipse(const QRect& rect) override {
    add(ops::Ellipse{rect}, QRectF(rect).normalized(), true);
  }
  // The control-point rect always contains the curve. Only the path's straight segments decide
  // whether it is slanted.
  void drawPath(const QPainterPath& path) override {
    add(ops::Path{std::make_shared<const QPainterPath>(ownCopy(path))}, path.controlPointRect(), true,
        pathSlanted(current_.transform, path));
  }
  void drawPoints(const QPointF* points, int count) override {
    // When drawTextLayout has a layout waiting, this call becomes a Layout op in place of the
    // single point it carries.
    if (const PendingLayout* pending = std::exchange(pendingLayout, nullptr)) {
      recordLayout(*pending->layout, pending->position);
      return;
    }
    add(ops::PointsF{QList<QPointF>(points, points + count)},
        QPolygonF(QList<QPointF>(points, points + count)).boundingRect(), true);
  }
  // Only the QPointF overload checks for a pending layout, because drawTextLayout draws a QPointF.
  void drawPoints(const QPoint* points, int count) override {
    const QPolygon polygon(QList<QPoint>(points, points + count));
    add(ops::Points{polygon}, QRectF(polygon.boundingRect()), true);
  }
  void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
    QPolygonF polygon(QList<QPointF>(points, points + count));
    const QRectF local = polygon.boundingRect();
    // Only PolylineMode is open, so it alone leaves out the closing edge from the slant test.
    const bool slanted = anySlanted(current_.transform, polygon, mode != PolylineMode);
    add(ops::PolygonF{std::move(polygon), mode}, local, true, slanted);
  }
  void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override {
    QPolygon polygon(QList<QPoint>(points, points + count));
    const QRectF local(polygon.boundingRect());
    const bool slanted = anySlanted(current_.transform, polygon, mode != PolylineMode);
    add(ops::Polygon{std::move(polygon), mode}, local, true, slanted);
  }
  void drawPixmap(const QRectF& target, const QPixmap& pixmap, const QRectF& source) override {
    add(ops::Image{target, pixmap.toImage(), source, Qt::AutoColor}, target.normalized(), false);
  }
  void drawImage(const QRectF& target, const QImage& image, const QRectF& source,
                 Qt::ImageConversionFlags flags) override {
    add(ops::Image{target, image, source, flags}, target.normalized(), false);
  }
  void drawTiledPixmap(const QRectF& rect, const QPixmap& pixmap, const QPointF& origin) override {
    add(ops::Tiled{rect, pixmap.toImage(), origin}, rect.normalized(), false);
  }
  // Text bounds run from the baseline up by the ascent, as wide as the item and ascent plus
  // descent high, then grow by that height on every side for glyphs that overhang. Example: ascent
  // 11 and descent 3 at (10, 20) give (10, 9, w, 14), which widens to (-4, -5, w + 28, 42).
  void drawTextItem(const QPointF& position, const QTextItem& item) override {
    const double h = item.ascent() + item.descent();
    const QRectF local = QRectF(position.x(), position.y() - item.ascent(), item.width(), h)
                             .adjusted(-h, -h, h, h);
    add(ops::TextRun{position, item.text(), bytesOf(item.font()),
                     (item.renderFlags() & QTextItem::RightToLeft) != 0},
        local, false);
  }

  // take() swaps this vector out.
  std::vector<DisplayList::Op>& ops() { return ops_; }

 private:
  // A laid-out text is kept whole, without shaping its runs: the replay draws
  // the layout as a direct painting would.
  void recordLayout(const QTextLayout& layout, QPointF position) {
    // Bounds: each line's natural width and height at its own position, grown by the line's height
    // on every side, then moved to the layout's position.
    ops::Layout op{position, layout.text(), bytesOf(layout.font()),
                   std::make_shared<const QTextOption>(layout.textOption()), {}};
    QRectF local;
    for (int i = 0; i < layout.lineCount(); ++i) {
      const QTextLine line = layout.lineAt(i);
      op.lines.emplace_back(line.position(), line.width());
      const double h = line.height();
      local |= QRectF(line.x(), line.y(), line.naturalTextWidth(), h).adjusted(-h, -h, h, h);
    }
    add(std::move(op), local.translated(position), false);
  }

  // Most texts of a frame share a few fonts.
  QByteArray bytesOf(const QFont& font) {
    // Serializes only when the font differs from the last one seen; otherwise it returns the
    // cached bytes, which are implicitly shared rather than copied.
    if (!lastFont_ || !(*lastFont_ == font)) {
      lastFont_ = font;
      lastFontBytes_ = fontBytes(font);
    }
    return lastFontBytes_;
  }

  using State = DisplayList::State;

  // Takes a single snapshot of current_ for each run of primitives with no state change between
  // them, and shares it. slanted is kept only while the pen draws, which matches the meaning of
  // the Op field.
  template <class Primitive>
  void add(Primitive primitive, const QRectF& local, bool stroked, bool slanted = false) {
    if (!stateShared_) stateShared_ = std::make_shared<const State>(current_);
    ops_.push_back(DisplayList::Op{stateShared_, deviceBounds(local, stroked),
                                   slanted && current_.pen.style() != Qt::NoPen,
                                   std::move(primitive)});
  }

  // The device area a primitive may touch: its local bounds, widened by the
  // pen (miter joins reach twice the width), through the transform, plus a
  // margin for antialiasing.
  QRectF deviceBounds(const QRectF& local, bool stroked) const {
    // Example: a non-cosmetic 3 px pen pads the local rect by 6 before mapping, then 2 device
    // pixels after. A cosmetic 3 px pen pads 2 + 6 = 8 device pixels after mapping, and a cosmetic
    // width of 0 counts as 1, giving 4.
    double pad = 0;
    double devicePad = 2;
    if (stroked && current_.pen.style() != Qt::NoPen) {
      const double width = current_.pen.widthF();
      if (current_.pen.isCosmetic())
        devicePad += std::max(1.0, width) * 2;
      else
        pad = width * 2;
    }
    const QRectF mapped =
        current_.transform.mapRect(local.adjusted(-pad, -pad, pad, pad))
            .adjusted(-devicePad, -devicePad, devicePad, devicePad);
    // When the transform overflows or yields NaN, the primitive counts as touching everywhere, so
    // replay never skips it.
    if (!std::isfinite(mapped.left()) || !std::isfinite(mapped.right()) ||
        !std::isfinite(mapped.top()) || !std::isfinite(mapped.bottom()))
      return kEverywhere;
    return mapped;
  }

  State current_;
  std::optional<QFont> lastFont_;
  QByteArray lastFontBytes_;
  // True from begin() until the first updateState.
  bool fresh_ = true;
  // The snapshot of current_ shared by ops recorded since the last state change; null after any
  // change.
  std::shared_ptr<const State> stateShared_;
  std::vector<DisplayList::Op> ops_;
};

// A painter restores its clip as a new chain of the same steps; setting a clip
// again costs a pass over the device's area.
bool sameClip(const std::shared_ptr<const ClipChain>& a, const std::shared_ptr<const ClipChain>& b) {
  // Checks pointer identity first, then compares step by step, so a restored chain with equal
  // steps counts as the same clip and is not set again.
  if (a == b) return true;
  if (!a || !b || a->size() != b->size()) return false;
  for (std::size_t i = 0; i < a->size(); ++i) {
    const ClipStep& x = (*a)[i];
    const ClipStep& y = (*b)[i];
    if (x.operation != y.operation || x.isPath != y.isPath || x.hints != y.hints ||
        x.transform != y.transform || (x.isPath ? x.path != y.path : x.region != y.region))
      return false;
  }
  return true;
}

// Applies a recorded state to the replaying painter, changing only what differs
// from the state it applied last.
class StateApplier {
 public:
  // Clips to `area` unless it holds the whole device: Qt rasterises some edges by
  // the bounds of the clip, so a picture replayed whole is replayed unclipped.
  StateApplier(QPainter* painter, QRect area, QTransform offset = {})
      : painter_(painter), area_(area),
        clipsToArea_(!area.contains(QRect(0, 0, painter->device()->width(),
                                          painter->device()->height()))),
        offset_(offset) {}

  // Compares by pointer first, so a run of ops that share one snapshot applies it once. On the
  // first call, or when the clip changes, it rebuilds the clip from nothing. Otherwise it sets
  // only the hints and transform that differ. The pen, brush and the rest follow, each set only
  // when it changed.
  void apply(const DisplayList::State& state) {
    if (last_ == &state) return;
    QPainter& p = *painter_;
    const bool first = last_ == nullptr;
    if (first || !sameClip(last_->clip, state.clip) || last_->clipEnabled != state.clipEnabled) {
      // Every clip lies within the replayed area.
      p.setClipping(false);
      bool clipped = false;
      if (clipsToArea_) {
        // The area is in device pixels, so it is set under the identity transform.
        p.resetTransform();
        p.setClipRect(area_, Qt::ReplaceClip);
        clipped = true;
      }
      if (state.clip && state.clipEnabled) {
        for (const ClipStep& step : *state.clip) {
          // Hints are replaced whole: all are cleared, then the step's own are set, so hints left
          // on earlier do not carry over.
          p.setRenderHints(~QPainter::RenderHints(), false);
          p.setRenderHints(step.hints, true);
          // offset_ is applied after the recorded transform, so it moves device coordinates.
          // paintRows uses it to shift a band up to the device's top.
          p.setTransform(step.transform * offset_);
          // The first clip replaces and each later one intersects, whatever operation was
          // recorded. NoClip never reaches a chain, and ReplaceClip only ever starts one.
          const Qt::ClipOperation op = clipped ? Qt::IntersectClip : Qt::ReplaceClip;
          if (step.isPath)
            p.setClipPath(ownCopy(step.path), op);
          else
            p.setClipRegion(step.region, op);
          clipped = true;
        }
      }
      // The transform and hints were used for the clip; set them again below.
      p.setRenderHints(~QPainter::RenderHints(), false);
      p.setRenderHints(state.hints, true);
      p.setTransform(state.transform * offset_);
    } else {
      if (last_->hints != state.hints) {
        p.setRenderHints(~QPainter::RenderHints(), false);
        p.setRenderHints(state.hints, true);
      }
      if (last_->transform != state.transform) p.setTransform(state.transform * offset_);
    }
    if (first || last_->pen != state.pen) p.setPen(state.pen);
    if (first || last_->brush != state.brush) p.setBrush(state.brush);
    if (first || last_->brushOrigin != state.brushOrigin) p.setBrushOrigin(state.brushOrigin);
    if (first || last_->background != state.background) p.setBackground(state.background);
    if (first || last_->backgroundMode != state.backgroundMode)
      p.setBackgroundMode(state.backgroundMode);
    if (first || last_->composition != state.composition) p.setCompositionMode(state.composition);
    if (first || last_->opacity != state.opacity) p.setOpacity(state.opacity);
    // The pointer stays valid for the whole replay because the list's ops own every state through
    // shared_ptr.
    last_ = &state;
  }

 private:
  QPainter* painter_;
  QRect area_;
  bool clipsToArea_;
  QTransform offset_;
  const DisplayList::State* last_ = nullptr;
};

// WindingMode fills by the nonzero rule; every other mode that reaches here fills odd-even.
Qt::FillRule fillRule(QPaintEngine::PolygonDrawMode mode) {
  return mode == QPaintEngine::WindingMode ? Qt::WindingFill : Qt::OddEvenFill;
}

// The visitor for Op::primitive. Each overload reissues its recorded call on the painter that
// StateApplier has set up.
struct Replay {
  QPainter& p;

  void operator()(const ops::RectsF& op) const { p.drawRects(op.rects.constData(), int(op.rects.size())); }
  void operator()(const ops::Rects& op) const { p.drawRects(op.rects.constData(), int(op.rects.size())); }
  void operator()(const ops::LinesF& op) const { p.drawLines(op.lines.constData(), int(op.lines.size())); }
  void operator()(const ops::Lines& op) const { p.drawLines(op.lines.constData(), int(op.lines.size())); }
  void operator()(const ops::EllipseF& op) const { p.drawEllipse(op.rect); }
  void operator()(const ops::Ellipse& op) const { p.drawEllipse(op.rect); }
  void operator()(const ops::Path& op) const { p.drawPath(ownCopy(*op.path)); }
  void operator()(const ops::PointsF& op) const {
    p.drawPoints(op.points.constData(), int(op.points.size()));
  }
  void operator()(const ops::Points& op) const {
    p.drawPoints(op.points.constData(), int(op.points.size()));
  }
  // Maps the engine's draw mode back to the QPainter call that produces it.
  template <class Points>
  void polygon(const Points& points, QPaintEngine::PolygonDrawMode mode) const {
    if (mode == QPaintEngine::PolylineMode)
      p.drawPolyline(points);
    else if (mode == QPaintEngine::ConvexMode)
      p.drawConvexPolygon(points);
    else
      p.drawPolygon(points, fillRule(mode));
  }
  void operator()(const ops::PolygonF& op) const { polygon(op.points, op.mode); }
  void operator()(const ops::Polygon& op) const { polygon(op.points, op.mode); }
  void operator()(const ops::Image& op) const { p.drawImage(op.target, op.image, op.source, op.flags); }
  // Fills the rect with an image brush, shifted so that the image point `origin` falls at the
  // rect's top-left. save/restore puts back the pen and brush, which StateApplier's cache assumes
  // are still in force.
  void operator()(const ops::Tiled& op) const {
    QBrush texture(op.image);
    texture.setTransform(QTransform::fromTranslate(op.rect.x() - op.origin.x(),
                                                   op.rect.y() - op.origin.y()));
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(texture);
    p.drawRect(op.rect);
    p.restore();
  }
  // The font is not part of State, so it is rebuilt from its bytes on this thread and set only
  // inside save/restore.
  void operator()(const ops::TextRun& op) const {
    p.save();
    p.setFont(fontFrom(op.font));
    p.setLayoutDirection(op.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    p.drawText(op.position, op.text);
    p.restore();
  }
  // Lays the text out again with the recorded option, giving each line its recorded width and
  // position. If the layout makes fewer lines than were recorded, the extra entries are ignored.
  void operator()(const ops::Layout& op) const {
    QTextLayout layout(op.text, fontFrom(op.font), textLayoutDevice());
    layout.setTextOption(*op.option);
    layout.beginLayout();
    for (const auto& [position, width] : op.lines) {
      QTextLine line = layout.createLine();
      if (!line.isValid()) break;
      line.setLineWidth(width);
      line.setPosition(position);
    }
    layout.endLayout();
    layout.draw(&p, op.position);
  }
};

}  // namespace

DisplayList::DisplayList() = default;
DisplayList::~DisplayList() = default;
DisplayList::DisplayList(DisplayList&&) noexcept = default;
DisplayList& DisplayList::operator=(DisplayList&&) noexcept = default;

bool DisplayList::isEmpty() const { return ops_.empty(); }
std::size_t DisplayList::size() const { return ops_.size(); }

// Replays every op whose device bounds touch `area`. Bounds that meet the area's edge count as
// overlapping, so an op is skipped only when it lies wholly outside.
void DisplayList::paint(QPainter* painter, const QRect& area) const {
  const QRectF deviceRect(area);
  StateApplier states(painter, area);
  const Replay replay{*painter};
  for (const Op& op : ops_) {
    const QRectF& b = op.bounds;
    if (b.right() < deviceRect.left() || b.left() > deviceRect.right() ||
        b.bottom() < deviceRect.top() || b.top() > deviceRect.bottom())
      continue;
    states.apply(*op.state);
    std::visit(replay, op.primitive);
  }
}

// Replays the band of rows starting at `first`, as tall as the target device, shifted up so that
// row `first` lands on row 0. Example: first 256 on a 128-row image replays ops reaching rows 256
// to 384, drawn 256 rows higher. The area is the whole device, so no area clip is added.
void DisplayList::paintRows(QPainter* painter, int first) const {
  const double top = first;
  const double bottom = top + painter->device()->height();
  StateApplier states(painter, QRect(0, 0, painter->device()->width(), painter->device()->height()),
                      QTransform::fromTranslate(0, -top));
  const Replay replay{*painter};
  for (const Op& op : ops_) {
    if (op.bounds.bottom() < top || op.bounds.top() > bottom) continue;
    states.apply(*op.state);
    std::visit(replay, op.primitive);
  }
}

// Picks the first row of each band for paintRows. Bands are about `rows` tall, and each boundary
// is pushed down past any line that a slanted stroke's bounds cross.
std::vector<int> DisplayList::bandStarts(int height, int rows) const {
  // blocked[c]: a slanted stroke runs across the line between rows c - 1 and c.
  std::vector<int> blocked(static_cast<std::size_t>(std::max(height, 0)) + 2, 0);
  for (const Op& op : ops_) {
    if (!op.slanted) continue;
    // These are the lines strictly inside the op's bounds, kept within 1 to height - 1. Example:
    // top 10.5 and bottom 20.2 give from 11 and to 21.
    const double from = std::max(1.0, std::floor(op.bounds.top()) + 1);
    const double to = std::min(double(height) - 1, std::ceil(op.bounds.bottom()));
    // An op with no interior line inside the image blocks nothing.
    if (!(from <= to)) continue;
    ++blocked[static_cast<std::size_t>(from)];
    --blocked[static_cast<std::size_t>(to) + 1];
  }
  for (std::size_t i = 1; i < blocked.size(); ++i) blocked[i] += blocked[i - 1];
  std::vector<int> starts{0};
  // The first band always starts at row 0. A row count of zero or less is taken as 1.
  rows = std::max(rows, 1);
  for (int cut = rows; cut < height;) {
    while (cut < height && blocked[static_cast<std::size_t>(cut)] > 0) ++cut;
    if (cut >= height) break;
    starts.push_back(cut);
    cut += rows;
  }
  return starts;
}

DisplayRecorder::DisplayRecorder(QSize size)
    : size_(size), engine_(std::make_unique<RecordingEngine>()) {}

DisplayRecorder::~DisplayRecorder() = default;

QPaintEngine* DisplayRecorder::paintEngine() const { return engine_.get(); }

int DisplayRecorder::devType() const { return QInternal::UnknownDevice; }

// Moves the recorded ops out and leaves the engine's list empty.
DisplayList DisplayRecorder::take() {
  DisplayList list;
  list.ops_ = std::exchange(static_cast<RecordingEngine*>(engine_.get())->ops(), {});
  return list;
}

int DisplayRecorder::metric(PaintDeviceMetric metric) const {
  // Resolution as an image made now has, so that fonts resolve as they would
  // when painting into that image directly.
  static const QImage reference(1, 1, QImage::Format_ARGB32_Premultiplied);
  switch (metric) {
    case PdmWidth:
      return size_.width();
    case PdmHeight:
      return size_.height();
    case PdmWidthMM:
      // Millimetres come from pixels and dpi at 25.4 mm per inch. Example: 960 px at 96 dpi gives
      // 254 mm.
      return qRound(size_.width() * 25.4 / reference.logicalDpiX());
    case PdmHeightMM:
      return qRound(size_.height() * 25.4 / reference.logicalDpiY());
    case PdmNumColors:
      return std::numeric_limits<int>::max();
    case PdmDepth:
      return 32;
    case PdmDpiX:
    case PdmPhysicalDpiX:
      return reference.logicalDpiX();
    case PdmDpiY:
    case PdmPhysicalDpiY:
      return reference.logicalDpiY();
    case PdmDevicePixelRatio:
      return 1;
    case PdmDevicePixelRatioScaled:
      return static_cast<int>(devicePixelRatioFScale());
  }
  // Any metric not listed reports 0.
  return 0;
}

void drawTextLayout(QPainter* painter, const QTextLayout& layout, QPointF position) {
  // On any device but a recorder, the layout is drawn directly.
  if (!dynamic_cast<DisplayRecorder*>(painter->device())) {
    layout.draw(painter, position);
    return;
  }
  // A point drawn through the painter brings the recorder the painter's state
  // as any primitive does, and the recorder keeps the layout in its place.
  const PendingLayout pending{&layout, position};
  // `pending` lives in this stack frame, so the pointer is cleared as soon as the single
  // drawPoints call returns, even if the recorder never took it.
  pendingLayout = &pending;
  painter->drawPoints(&position, 1);
  pendingLayout = nullptr;
}

}  // namespace korvi
