/*
 * Drives a drop zone's look and input from its config. setConfig switches hover and click
 * acceptance, starts or stops the repeating pulse, and calls retarget, which animates band height
 * and fill towards the current state. Pulse ticks retarget and repaint, height changes relayout
 * and alpha changes repaint. Palette drags set dragOver_ through paletteDragMove and
 * paletteDragLeave; in paste mode scene hover sets hovered_ and a tap pastes, and isHovered picks
 * the flag that fits the mode.
 */
#include "widgets/elements/drop_zone.h"

#include "providers/editor_commands.h"
#include "providers/ui_state_provider.h"
#include "toolkit/after_frame.h"
#include "widgets/elements/block_style.h"

#include <QApplication>
#include <QCursor>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>

namespace korvi {
namespace {

// A hovered band grows from 12 to 32 high and its fill alpha from 0.04 to 0.25; an empty list's
// band stays 24 whether hovered or not.
constexpr int kPulseHalfMs = 800;
constexpr int kHoverChangeMs = 100;
constexpr double kBandHeight = 12.0;
constexpr double kBandHeightHovered = 32.0;
constexpr double kBandHeightEmptyList = 24.0;
constexpr double kBandAlpha = 0.04;
constexpr double kBandAlphaHovered = 0.25;

// Clamped because the pulsing alpha is a sum of terms that is not bounded here.
QColor blueAt(double alpha) {
  QColor color = QColor::fromRgba(kBlockBlue);
  color.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
  return color;
}

}  // namespace

DropZoneState::DropZoneState(ProviderScope& scope, QGraphicsItem* parent)
    : LayoutItem(parent),
      scope_(scope),
      pulse_(std::chrono::milliseconds(kPulseHalfMs)),
      bandHeight_(kBandHeight, std::chrono::milliseconds(kHoverChangeMs)),
      bandAlpha_(kBandAlpha, std::chrono::milliseconds(kHoverChangeMs)) {
  // Each pulse tick retargets because the resting alpha depends on pulse(), then repaints because
  // the line height and alpha do too.
  QObject::connect(&pulse_, &AnimationController::valueChanged, [this](double) {
    retarget();
    markNeedsPaint();
  });
  QObject::connect(&bandHeight_, &AnimatedValue::valueChanged, [this](double) { markNeedsLayout(); });
  QObject::connect(&bandAlpha_, &AnimatedValue::valueChanged, [this](double) { markNeedsPaint(); });
  gestures_.attach(this);
  // A tap pastes only in paste mode outside a palette drag.
  gestures_.onTap = [this](const PointerDetails&) {
    if (config_.isPasteMode && !config_.isDraggingFromSidebar) paste();
  };
}

DropZoneState::~DropZoneState() {
  // Tells a palette drag that is still over this zone that its target is gone.
  if (onDragGone_) onDragGone_();
}

void DropZoneState::setConfig(DropZone config) {
  const bool first = !configured_;
  // Read before config_ is replaced so updatePulse sees the change; on the first call it is false,
  // so an active first config starts the pulse.
  const bool wasActive = configured_ && isActive();
  const bool wasEmpty = config_.isEmptyList;
  config_ = std::move(config);
  configured_ = true;
  // Leaving the palette drag clears dragOver_, so the drag's hover look does not outlive the drag.
  if (!config_.isDraggingFromSidebar) dragOver_ = false;
  updateInput();
  updatePulse(wasActive);
  // Only the first config jumps the height to rest; later changes animate through retarget, and a
  // change of isEmptyList also relayouts at once.
  if (first) {
    // A new zone starts at its resting look.
    bandHeight_.jumpTo(config_.isEmptyList ? kBandHeightEmptyList : kBandHeight);
    markNeedsLayout();
  } else if (wasEmpty != config_.isEmptyList) {
    markNeedsLayout();
  }
  retarget();
}

void DropZoneState::updateInput() {
  const bool pasteInput = config_.isPasteMode && !config_.isDraggingFromSidebar;
  // Scheduled only when hover input is being switched on, not on every config while paste mode
  // stays.
  if (pasteInput && !acceptHoverEvents()) {
    // Once laid out and painted, the zone may stand under a pointer that has not moved.
    AfterFrame::schedule(this, [this] { hoverIfUnderPointer(); }, &pulse_);
  }
  setAcceptHoverEvents(pasteInput);
  setAcceptedMouseButtons(pasteInput ? Qt::LeftButton : Qt::NoButton);
  if (pasteInput) {
    setCursor(Qt::PointingHandCursor);
  } else {
    unsetCursor();
    // hovered_ is cleared so neither the hovered look nor hoverIfUnderPointer's early return
    // carries over into the next paste mode.
    hovered_ = false;
  }
}

// On activation the pulse restarts from its reset point and repeats; on deactivation it is reset
// and the band retargeted and repainted with the reset value.
void DropZoneState::updatePulse(bool wasActive) {
  const bool active = isActive();
  if (active && !wasActive) {
    pulse_.reset();
    pulse_.repeat(true);
  } else if (!active && wasActive) {
    pulse_.reset();
    retarget();
    markNeedsPaint();
  }
}

bool DropZoneState::isHovered() const {
  return config_.isDraggingFromSidebar ? dragOver_ : hovered_;
}

double DropZoneState::lineHeight() const {
  if (isHovered()) return 6.0;
  return config_.isEmptyList ? 3.0 + 2.0 * pulse() : 2.5 + 1.5 * pulse();
}

// At pulse 0.5 the line's alpha is 0.45 + 0.225 = 0.675.
double DropZoneState::lineAlpha() const { return isHovered() ? 1.0 : 0.45 + 0.45 * pulse(); }

void DropZoneState::retarget() {
  const bool hovered = isHovered();
  const double height = config_.isEmptyList ? kBandHeightEmptyList
                                            : (hovered ? kBandHeightHovered : kBandHeight);
  // Unhovered, the fill breathes with the pulse: 0.04 + 0.1 × 0.5 = 0.09 at pulse 0.5.
  const double alpha = hovered ? kBandAlphaHovered : kBandAlpha + 0.1 * pulse();
  bandHeight_.animateTo(height);
  bandAlpha_.animateTo(alpha);
}

// Takes the first zone in the scene's item order at the point that is in a palette drag; other
// items and zones outside a drag are skipped.
DropZoneState* DropZoneState::paletteTargetAt(const QGraphicsScene& scene, QPointF scenePos) {
  for (QGraphicsItem* item : scene.items(scenePos)) {
    if (auto* zone = dynamic_cast<DropZoneState*>(item); zone && zone->acceptsPaletteDrag()) return zone;
  }
  return nullptr;
}

// Stores onGone on every move so the destructor can report the zone's loss; only the first move
// flips dragOver_ and repaints, but onZoneHover fires on each move.
void DropZoneState::paletteDragMove(std::function<void()> onGone) {
  if (!acceptsPaletteDrag()) return;
  onDragGone_ = std::move(onGone);
  if (!dragOver_) {
    dragOver_ = true;
    retarget();
    markNeedsPaint();
  }
  if (config_.onZoneHover) config_.onZoneHover();
}

void DropZoneState::paletteDragLeave() {
  // Cleared before the acceptance check, so a zone that has left drag mode does not later call
  // back a drag that is already gone.
  onDragGone_ = nullptr;
  if (!acceptsPaletteDrag()) return;
  dragOver_ = false;
  retarget();
  markNeedsPaint();
  if (config_.onZoneLeave) config_.onZoneLeave();
}

bool DropZoneState::paletteDrop(KorviElementType type) {
  return scope_.read(editorCommandsProvider).dropPaletteBlock(config_.insertPosition, type);
}

void DropZoneState::paste() { scope_.read(editorCommandsProvider).pasteBlock(config_.insertPosition); }

double DropZoneState::computeMinIntrinsicHeight(double) const { return bandHeight(); }
double DropZoneState::computeMaxIntrinsicHeight(double) const { return bandHeight(); }

QSizeF DropZoneState::performLayout(const BoxConstraints& constraints) {
  // Takes the whole bounded width, or 0 when the width is unbounded; the height matches the
  // intrinsic heights so layout and measuring agree.
  return {constraints.hasBoundedWidth() ? constraints.maxWidth : 0.0, bandHeight()};
}

void DropZoneState::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  const QRectF band(QPointF(0, 0), size());
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, true);
  painter->fillRect(band, blueAt(bandAlpha()));
  const double line = lineHeight();
  // The line is centred vertically: in a 12-high band a 3-high line starts at 4.5.
  painter->fillRect(QRectF(0, (band.height() - line) / 2, band.width(), line), blueAt(lineAlpha()));
  painter->restore();
}

// The scene finds what is hovered only when the pointer moves. A zone that
// appears under a still pointer has the view look at the pointer again, as
// the window system would on a move, so that the scene's hover tracking (and
// the leave that follows) stays its own.
void DropZoneState::hoverIfUnderPointer() {
  // Nothing to do when already hovered, outside paste input, off any scene, or while a mouse
  // button is held.
  if (hovered_ || !acceptHoverEvents() || !scene() || QGuiApplication::mouseButtons() != Qt::NoButton) return;
  const QPoint global = QCursor::pos();
  for (QGraphicsView* view : scene()->views()) {
    QWidget* viewport = view->viewport();
    // Only a visible viewport that is itself the widget under the cursor counts, so a window
    // covering the view blocks the check.
    if (!viewport->isVisible() || QApplication::widgetAt(global) != viewport) continue;
    const QPoint local = viewport->mapFromGlobal(global);
    if (!contains(mapFromScene(view->mapToScene(local)))) continue;
    // A buttonless move with the current modifiers; the first view whose viewport holds the zone
    // under the pointer gets it, and the search stops there.
    QMouseEvent move(QEvent::MouseMove, local, global, Qt::NoButton, Qt::NoButton,
                     QGuiApplication::keyboardModifiers());
    QApplication::sendEvent(viewport, &move);
    return;
  }
}

// Reached only in paste mode, since hover events are accepted only then.
void DropZoneState::hoverEnterEvent(QGraphicsSceneHoverEvent*) {
  hovered_ = true;
  retarget();
  markNeedsPaint();
  if (config_.onZoneHover) config_.onZoneHover();
}

void DropZoneState::hoverLeaveEvent(QGraphicsSceneHoverEvent*) {
  hovered_ = false;
  retarget();
  markNeedsPaint();
  if (config_.onZoneLeave) config_.onZoneLeave();
}

// Presses, moves and releases all go to the gesture recognizer, which decides when a tap has
// happened.
void DropZoneState::mousePressEvent(QGraphicsSceneMouseEvent* event) { gestures_.handle(event); }
void DropZoneState::mouseMoveEvent(QGraphicsSceneMouseEvent* event) { gestures_.handle(event); }
void DropZoneState::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) { gestures_.handle(event); }

}  // namespace korvi
