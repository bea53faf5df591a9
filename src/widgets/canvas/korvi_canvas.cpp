#include "widgets/canvas/korvi_canvas.h"

#include "providers/canvas_provider.h"
#include "providers/clipboard_provider.h"
#include "providers/editor_commands.h"
#include "providers/ui_state_provider.h"
#include "services/layout_service.h"
#include "toolkit/after_frame.h"
#include "toolkit/build_phase.h"
#include "toolkit/scene_view.h"
#include "toolkit/transformation.h"
#include "widgets/diagram/diagram_widget.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace korvi {

namespace {

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
constexpr double kFarthestNone = -std::numeric_limits<double>::infinity();

// Later frames lie on top; equal zIndex values keep their document order.
std::vector<DiagramPtr> drawingOrder(const std::vector<DiagramPtr>& diagrams) {
  std::vector<DiagramPtr> order = diagrams;
  std::stable_sort(order.begin(), order.end(),
                   [](const DiagramPtr& a, const DiagramPtr& b) { return a->zIndex() < b->zIndex(); });
  return order;
}

QTransform withTranslation(const QTransform& m, double dx, double dy) {
  return QTransform(m.m11(), m.m12(), m.m13(), m.m21(), m.m22(), m.m23(), dx, dy, m.m33());
}

QTransform scaledAndTranslated(double scale, double dx, double dy) {
  return QTransform(scale, 0, 0, scale, dx, dy);
}

// One axis of the edge-scroll step: up to the full step the deeper the pointer
// lies in the band along the low or high edge; the low edge is tested first.
double edgeStep(double position, double extent, double band, double maxStep) {
  if (position < band) return (position / band - 1) * maxStep;
  if (position > extent - band) return (1 - (extent - position) / band) * maxStep;
  return 0;
}

}  // namespace

KorviCanvasState::KorviCanvasState(ProviderScope& scope, KorviCanvas config, QWidget* parent)
    : QGraphicsView(parent), scope_(scope), config_(config), box_(new CanvasBox) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setTransformationAnchor(QGraphicsView::NoAnchor);
  setResizeAnchor(QGraphicsView::NoAnchor);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Only what changed is painted again: a keystroke repaints its editor, not
  // every block of a large diagram in view.
  setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
  setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
  setMouseTracking(true);
  // No background of its own: the screen background shows between the dots.
  viewport()->setBackgroundRole(QPalette::Window);
  viewport()->setAutoFillBackground(true);
  scene_.setItemIndexMethod(QGraphicsScene::NoIndex);
  setScene(&scene_);

  scene_.addItem(box_);
  box_->setTransform(config_.transformation->matrix());
  box_->setRootConstraints(BoxConstraints::tight(QSizeF(viewport()->size())));
  transformationConnection_ = QObject::connect(config_.transformation, &Transformation::changed,
                                               this, [this] { onTransformationChanged(); });

  gesture_.onTap = [this](const PointerDetails&) { onTap(); };
  gesture_.onSecondaryTap = [this](const PointerDetails& at) { onSecondaryTap(at); };
  gesture_.onLongPress = [this](const PointerDetails& at) { onLongPressStart(at); };
  gesture_.onDragUpdate = [this](const DragDetails& drag) { panBy(drag.delta); };
  // What no view inside the canvas takes (a drag on a block, a long press on a
  // frame's body) comes here.
  GestureRecognizer::setSceneRecognizer(&scene_, &gesture_,
                                        [this](QPointF scene) { return viewportTransform().map(scene); });

  box_->setBuilder([this] { rebuild(); });
  rebuild();
  canvasSubscription_ =
      scope_.read(canvasProvider).listen([this](const CanvasStatePtr&, const CanvasStatePtr& state) {
        box_->markNeedsBuild();
        keepSelection(state);
      });
  AfterFrame::schedule(viewport(), [this] { selectFirstIfNoneSelected(); }, this);
}

KorviCanvasState::~KorviCanvasState() {
  stopEdgeScroll();
  canvasSubscription_.cancel();
  QObject::disconnect(transformationConnection_);
  *alive_ = false;
  alive_.reset();
  // Frames go with the scene and detach from their keys; then the keys go.
  scene_.clear();
  dropKeys();
}

// --- document -> frames ------------------------------------------------------

void KorviCanvasState::takeDiagrams(const DiagramList& diagrams) {
  order_ = drawingOrder(*diagrams);
  std::unordered_map<const DiagramModel*, double> heights;
  std::unordered_map<std::string, Slot> keys;
  std::vector<QRectF> rects;
  heights.reserve(order_.size());
  keys.reserve(order_.size());
  rects.reserve(order_.size());
  sameId_.assign(order_.size(), kNone);
  std::vector<std::uint32_t> lastOfId(order_.size(), kNone);  // per id's first: its last so far
  for (std::uint32_t i = 0; i < order_.size(); ++i) {
    const DiagramPtr& diagram = order_[i];
    const auto height = estimatedHeights_.find(diagram.get());
    const double estimated = height != estimatedHeights_.end() ? height->second
                                                                : LayoutService::estimateHeight(*diagram);
    heights[diagram.get()] = estimated;
    rects.emplace_back(diagram->position().x, diagram->position().y,
                       diagram->width() + WidthHandle::kStripWidth, estimated);
    // Every diagram has its key, built or not, so that a capture reaches it.
    const auto [slot, added] = keys.try_emplace(diagram->id());
    if (!added) {
      sameId_[lastOfId[slot->second.first]] = i;
      lastOfId[slot->second.first] = i;
      continue;
    }
    slot->second.first = i;
    lastOfId[i] = i;
    if (const auto kept = keys_.find(diagram->id()); kept != keys_.end()) {
      slot->second.key = std::move(kept->second.key);
      keys_.erase(kept);
    } else {
      slot->second.key = DiagramRenderRegistry::instance().registerDiagram(diagram->id());
      slot->second.key->setHolder([this, id = diagram->id()] { return holdFrame(id); });
    }
  }
  dropKeys();  // those of diagrams that are gone
  keys_ = std::move(keys);
  // The old diagrams lived until here, so no new one shares an address with them.
  estimatedHeights_ = std::move(heights);
  index_.reset(std::move(rects));
  diagrams_ = diagrams;
}

void KorviCanvasState::dropKeys() {
  DiagramRenderRegistry& registry = DiagramRenderRegistry::instance();
  for (auto& [id, slot] : keys_) {
    slot.key->setHolder({});
    if (registry.get(id) == slot.key && !slot.key->item()) registry.unregisterDiagram(id);
  }
  keys_.clear();
}

QRectF KorviCanvasState::visibleArea() const {
  const Transformation& t = *config_.transformation;
  return QRectF(t.toCanvas(QPointF(0, 0)), t.toCanvas(QPointF(viewport()->width(), viewport()->height())))
      .normalized();
}

bool KorviCanvasState::wanted(std::uint32_t index, const QRectF& area,
                              const std::map<std::string, std::vector<DiagramWidgetState*>>& built) const {
  // A built frame knows its size; the others are estimated from their blocks.
  QRectF rect = index_.rect(index);
  if (const auto frame = built.find(order_[index]->id()); frame != built.end() && !frame->second.empty()) {
    rect.setWidth(std::max(rect.width(), frame->second.front()->size().width()));
    rect.setHeight(std::max(rect.height(), frame->second.front()->size().height()));
  }
  return area.intersects(rect);
}

void KorviCanvasState::rebuild() {
  const CanvasStatePtr state = scope_.read(canvasProvider).state();
  if (state->diagrams() != diagrams_) takeDiagrams(state->diagrams());
  std::map<std::string, std::vector<DiagramWidgetState*>> previous;
  previous.swap(frames_);

  // The visible area and half of it again on every side.
  const QRectF visible = visibleArea();
  const double margin = std::max(visible.width(), visible.height()) / 2;
  buildArea_ = visible.adjusted(-margin, -margin, margin, margin);

  // What must stay whatever the view shows: held frames, the diagram being
  // edited and the one under a pointer gesture.
  const auto& ui = *scope_.read(uiStateProvider).state();
  std::string grabbed;
  for (QGraphicsItem* item = scene_.mouseGrabberItem(); item; item = item->parentItem())
    if (auto* frame = dynamic_cast<DiagramWidgetState*>(item)) grabbed = frame->diagram().id();
  const auto kept = [&](const std::string& id) {
    return held_.count(id) > 0 || id == grabbed ||
           (ui.isEditingElement() && ui.focusedDiagramId() == id);
  };

  // Those that may be built: the diagrams whose estimate lies in the area, the
  // frames built before (they may have grown past their estimate) and the kept.
  std::vector<std::uint32_t> candidates = index_.intersecting(buildArea_);
  const auto addId = [&](const std::string& id) {
    const auto slot = keys_.find(id);
    if (slot == keys_.end()) return;
    for (std::uint32_t i = slot->second.first; i != kNone; i = sameId_[i]) candidates.push_back(i);
  };
  for (const auto& [id, list] : previous) addId(id);
  for (const auto& [id, count] : held_) addId(id);
  if (!grabbed.empty()) addId(grabbed);
  if (ui.isEditingElement() && ui.focusedDiagramId()) addId(*ui.focusedDiagramId());
  std::sort(candidates.begin(), candidates.end(), std::greater<>());
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());

  // The topmost diagrams in the area first.
  std::vector<std::uint32_t> build;
  for (std::uint32_t i : candidates) {
    const int count = static_cast<int>(build.size());
    if (kept(order_[i]->id()) || (count < kMaxFrames && wanted(i, buildArea_, previous))) build.push_back(i);
  }

  UnboundedStack* stack = box_->stack();
  built_.assign(order_.size(), 0);
  for (auto at = build.rbegin(); at != build.rend(); ++at) {
    const std::uint32_t i = *at;
    built_[i] = 1;
    const DiagramPtr& diagram = order_[i];
    const DiagramWidget config{diagram, config_.transformation};
    DiagramWidgetState* frame = nullptr;
    auto reusable = previous.find(diagram->id());
    if (reusable != previous.end() && !reusable->second.empty()) {
      frame = reusable->second.front();
      reusable->second.erase(reusable->second.begin());
      frame->update(config);
    } else {
      frame = new DiagramWidgetState(scope_, config, stack);
      stack->markNeedsLayout();
    }
    frame->setZValue(static_cast<double>(i));
    frames_[diagram->id()].push_back(frame);
  }
  for (auto& [id, gone] : previous) {
    for (DiagramWidgetState* frame : gone) {
      delete frame;
      stack->markNeedsLayout();
    }
  }

  // The diagrams without a frame count with their estimate in the boundary;
  // the farthest such edges hold until the next build.
  const auto unbuilt = [this](std::uint32_t i) { return !built_[i]; };
  unbuiltExtent_ = QPointF(index_.farthestRight(kFarthestNone, unbuilt), index_.farthestBottom(kFarthestNone, unbuilt));
}

CaptureKey::Hold KorviCanvasState::holdFrame(const std::string& diagramId) {
  ++held_[diagramId];
  if (!frame(diagramId)) {
    box_->markNeedsBuild();
    flush();
  }
  struct Release {
    std::function<void()> release;
    ~Release() {
      if (release) release();
    }
  };
  auto hold = std::make_shared<Release>();
  hold->release = [this, alive = std::weak_ptr<bool>(alive_), diagramId] {
    if (!alive.lock()) return;
    if (--held_[diagramId] <= 0) held_.erase(diagramId);
    box_->markNeedsBuild();  // it may go now
  };
  return hold;
}

void KorviCanvasState::keepSelection(const CanvasStatePtr& state) {
  const std::optional<std::string> first = scope_.read(editorCommandsProvider).diagramToReselect(*state);
  if (!first) return;
  // Overrides whatever was selected in between: the selection is not looked at again.
  AfterFrame::schedule(viewport(), [this, id = *first] {
    if (isVisible()) scope_.read(editorCommandsProvider).selectDiagram(id);
  }, this);
}

void KorviCanvasState::selectFirstIfNoneSelected() {
  scope_.read(editorCommandsProvider).selectFirstIfNoneSelected();
}

DiagramWidgetState* KorviCanvasState::frame(const std::string& diagramId) const {
  auto found = frames_.find(diagramId);
  return found == frames_.end() || found->second.empty() ? nullptr : found->second.front();
}

std::vector<DiagramWidgetState*> KorviCanvasState::framesInDrawingOrder() const {
  std::vector<DiagramWidgetState*> frames;
  for (const auto& [id, list] : frames_) frames.insert(frames.end(), list.begin(), list.end());
  std::sort(frames.begin(), frames.end(),
            [](const auto* a, const auto* b) { return a->zValue() < b->zValue(); });
  return frames;
}

// --- pan and zoom ---------------------------------------------------------------

QRectF KorviCanvasState::boundary() const {
  // Every diagram stays reachable, built or not: a tall or far one grows the area.
  double right = std::max<double>(viewport()->width(), unbuiltExtent_.x());
  double bottom = std::max<double>(viewport()->height(), unbuiltExtent_.y());
  for (const auto& [id, list] : frames_) {
    for (const DiagramWidgetState* frame : list) {
      const QSizeF laidOut = frame->size();
      const double width = std::max(laidOut.width(), frame->diagram().width() + WidthHandle::kStripWidth);
      // A frame not laid out yet counts with its estimated height.
      const double height = laidOut.isEmpty() ? LayoutService::estimateHeight(frame->diagram()) : laidOut.height();
      right = std::max(right, frame->pos().x() + width);
      bottom = std::max(bottom, frame->pos().y() + height);
    }
  }
  return QRectF(0, 0, right + kBoundaryMargin, bottom + kBoundaryMargin);
}

double KorviCanvasState::minimumScale() const {
  const double w = viewport()->width();
  const double h = viewport()->height();
  const QRectF area = boundary();
  double minimum = kMinScale;
  if (w > 0) minimum = std::max(minimum, w / area.width());
  if (h > 0) minimum = std::max(minimum, h / area.height());
  return minimum;
}

// Keeps the visible area inside the boundary.
void KorviCanvasState::applyGestureMatrix(QTransform matrix) {
  const double w = viewport()->width();
  const double h = viewport()->height();
  const QRectF area = boundary();
  const double s = std::clamp(std::max(std::abs(matrix.m11()), std::abs(matrix.m22())),
                              minimumScale(), kMaxScale);
  const double tx = std::clamp(matrix.dx(), std::min(0.0, w - area.width() * s), 0.0);
  const double ty = std::clamp(matrix.dy(), std::min(0.0, h - area.height() * s), 0.0);
  config_.transformation->setMatrix(scaledAndTranslated(s, tx, ty));
}

void KorviCanvasState::panBy(QPointF viewDelta) {
  const QTransform& m = config_.transformation->matrix();
  applyGestureMatrix(withTranslation(m, m.dx() + viewDelta.x(), m.dy() + viewDelta.y()));
}

void KorviCanvasState::zoomAbout(QPointF viewPosition, double factor) {
  const Transformation& t = *config_.transformation;
  const double s = t.scale();
  const double next = std::clamp(s * factor, minimumScale(), kMaxScale);
  // The canvas point under the pointer stays under it.
  const QPointF canvasPoint = t.toCanvas(viewPosition);
  applyGestureMatrix(scaledAndTranslated(next, viewPosition.x() - canvasPoint.x() * next,
                                         viewPosition.y() - canvasPoint.y() * next));
}

void KorviCanvasState::onTransformationChanged() {
  // Only the transform of the root changes: no frame is laid out again. Frames
  // are built again once the view leaves the area they were built for.
  box_->setTransform(config_.transformation->matrix());
  if (!buildArea_.contains(visibleArea())) box_->markNeedsBuild();
  viewport()->update();
}

void KorviCanvasState::wheelEvent(QWheelEvent* event) {
  event->accept();
  const bool trackpad = event->phase() != Qt::NoScrollPhase || !event->pixelDelta().isNull();
  if (trackpad) {
    const QPointF delta = !event->pixelDelta().isNull() ? QPointF(event->pixelDelta())
                                                         : QPointF(event->angleDelta()) / 8.0;
    panBy(delta);
    return;
  }
  const int notches = event->angleDelta().y();
  if (notches == 0) return;  // horizontal wheel movement is ignored
  const double d = -notches / 120.0 * kWheelPixelsPerNotch;
  zoomAbout(event->position(), std::exp(-d / kWheelZoomDivisor));
}

// --- pointer ---------------------------------------------------------------------

void KorviCanvasState::mousePressEvent(QMouseEvent* event) {
  if (!gesture_.isTracking()) {
    QGraphicsView::mousePressEvent(event);
    if (event->isAccepted()) return;  // an item inside the canvas took it
  }
  gesture_.handle(event, viewport());
  event->accept();
}

void KorviCanvasState::mouseDoubleClickEvent(QMouseEvent* event) {
  // Items get their double clicks (an editor selects a word); on the empty
  // canvas the second press counts as a press of its own.
  if (!gesture_.isTracking()) {
    QGraphicsView::mouseDoubleClickEvent(event);
    if (event->isAccepted()) return;
  }
  gesture_.handle(event, viewport());
  event->accept();
}

bool KorviCanvasState::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::NativeGesture) {
    auto* gesture = static_cast<QNativeGestureEvent*>(event);
    if (gesture->gestureType() == Qt::ZoomNativeGesture) {
      zoomAbout(viewport()->mapFromGlobal(gesture->globalPosition()), 1 + gesture->value());
      return true;
    }
  }
  return QGraphicsView::viewportEvent(event);
}

void KorviCanvasState::mouseMoveEvent(QMouseEvent* event) {
  onPointerMove(event->position());
  if (gesture_.isTracking()) {
    gesture_.handle(event, viewport());
    event->accept();
    return;
  }
  QGraphicsView::mouseMoveEvent(event);
}

void KorviCanvasState::mouseReleaseEvent(QMouseEvent* event) {
  onPointerRelease();
  if (gesture_.isTracking()) {
    gesture_.handle(event, viewport());
    event->accept();
    return;
  }
  QGraphicsView::mouseReleaseEvent(event);
}

void KorviCanvasState::onPointerMove(QPointF viewPosition) {
  if (!scope_.read(uiStateProvider).state()->isDraggingFromSidebar()) return;
  lastPointerPosition_ = viewPosition;
  startEdgeScroll();
}

void KorviCanvasState::onPointerRelease() {
  stopEdgeScroll();
  scope_.read(editorCommandsProvider).endPaletteDragIfRunning();
}

void KorviCanvasState::onPaletteDragMove(QPointF viewPosition) { onPointerMove(viewPosition); }
void KorviCanvasState::onPaletteDragRelease() { onPointerRelease(); }

void KorviCanvasState::onTap() {
  scope_.read(editorCommandsProvider).tapCanvas(releaseFocus(&scene_));
}

void KorviCanvasState::onSecondaryTap(const PointerDetails& at) {
  if (!scope_.read(editorCommandsProvider).menuMayOpen()) return;
  showCanvasContextMenu(at.windowPosition, config_.transformation->toCanvas(at.position));
}

void KorviCanvasState::onLongPressStart(const PointerDetails& at) {
  showCanvasContextMenu(at.windowPosition, config_.transformation->toCanvas(at.position));
}

// --- canvas menu ---------------------------------------------------------------

ContextMenuOverlay* KorviCanvasState::showCanvasContextMenu(QPointF windowPosition, QPointF canvasPosition) {
  ProviderScope& scope = scope_;
  const Point at{canvasPosition.x(), canvasPosition.y()};
  CanvasContextMenu menu;
  menu.globalPosition = windowPosition;
  menu.onNewDiagram = [&scope, at] { scope.read(editorCommandsProvider).newDiagram(at); };
  if (scope_.read(clipboardProvider).state()->hasDiagram()) {
    menu.onPaste = [&scope, at] { scope.read(editorCommandsProvider).pasteDiagram(at); };
  }
  menu.onDeleteAll = [&scope] { scope.read(editorCommandsProvider).deleteAllDiagrams(); };
  return menu.show(this);
}

// --- edge scrolling --------------------------------------------------------------

void KorviCanvasState::startEdgeScroll() {
  if (edgeScrollTimer_) return;
  edgeScrollTimer_ = std::make_unique<QTimer>();
  edgeScrollTimer_->setInterval(kEdgeScrollIntervalMs);
  QObject::connect(edgeScrollTimer_.get(), &QTimer::timeout, this, [this] { tick(); });
  edgeScrollTimer_->start();
}

void KorviCanvasState::stopEdgeScroll() { edgeScrollTimer_.reset(); }

void KorviCanvasState::tick() {
  const double w = viewport()->width();
  const double h = viewport()->height();
  if (w <= 0 || h <= 0) return;
  const double dx = edgeStep(lastPointerPosition_.x(), w, kEdgeBand, kEdgeScrollMaxStep);
  const double dy = edgeStep(lastPointerPosition_.y(), h, kEdgeBand, kEdgeScrollMaxStep);
  if (dx == 0 && dy == 0) return;
  // No boundary here: edge scrolling may leave the gestures' area.
  const QTransform& m = config_.transformation->matrix();
  config_.transformation->setMatrix(withTranslation(m, m.dx() - dx, m.dy() - dy));
}

// --- painting and size ---------------------------------------------------------

void KorviCanvasState::flush() { BuildPhase::of(scene_).flush(); }

void KorviCanvasState::paintEvent(QPaintEvent* event) {
  // What changed since the last frame is built and laid out before it paints.
  flush();
  QGraphicsView::paintEvent(event);
}

void KorviCanvasState::drawBackground(QPainter* painter, const QRectF&) {
  GridPainter{config_.transformation, QSizeF(viewport()->size())}.paint(painter);
}

void KorviCanvasState::resizeEvent(QResizeEvent* event) {
  QGraphicsView::resizeEvent(event);
  const QSizeF size(viewport()->size());
  setSceneRect(QRectF(QPointF(), size));
  box_->setRootConstraints(BoxConstraints::tight(size));
  if (!buildArea_.contains(visibleArea())) box_->markNeedsBuild();
}

}  // namespace korvi
