#pragma once

// A thin pulsing band where a block can be inserted: the drop target of a
// palette drag, and in paste mode the place a click pastes the clipboard's
// block to.

#include "models/insert_position.h"
#include "models/korvi_element.h"
#include "toolkit/animation.h"
#include "toolkit/gesture_recognizer.h"
#include "toolkit/layout_item.h"

#include <functional>
#include <string>

class QGraphicsScene;

namespace korvi {

class ProviderScope;

struct DropZone {
  InsertPosition insertPosition;
  bool isPasteMode = false;
  bool isDraggingFromSidebar = false;
  bool isEmptyList = false;  // the zone stands alone for an empty list
  std::function<void()> onZoneHover = {};
  std::function<void()> onZoneLeave = {};
};

class DropZoneState : public LayoutItem {
 public:
  explicit DropZoneState(ProviderScope& scope, QGraphicsItem* parent = nullptr);
  ~DropZoneState() override;

  void setConfig(DropZone config);
  const DropZone& config() const { return config_; }

  // The zone under a scene point that takes a palette drop, or nullptr.
  static DropZoneState* paletteTargetAt(const QGraphicsScene& scene, QPointF scenePos);

  // The palette drag: a move over the zone, the drag leaving it, the drop.
  // A zone that goes while the drag is over it calls `onGone`.
  bool acceptsPaletteDrag() const { return config_.isDraggingFromSidebar; }
  void paletteDragMove(std::function<void()> onGone = {});
  void paletteDragLeave();
  // Inserts a new block of the kind with its default text; true when added.
  bool paletteDrop(KorviElementType type);
  // Inserts a deep copy of the clipboard's block (paste mode); a cut block
  // is then deleted from its diagram and the clipboard cleared.
  void paste();

  double pulse() const { return pulse_.value(); }
  bool isPulsing() const { return pulse_.isAnimating(); }
  bool isHovered() const;
  double bandHeight() const { return bandHeight_.value(); }
  double bandAlpha() const { return bandAlpha_.value(); }
  double lineHeight() const;
  double lineAlpha() const;

  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 protected:
  QSizeF performLayout(const BoxConstraints& constraints) override;
  double computeMinIntrinsicHeight(double width) const override;
  double computeMaxIntrinsicHeight(double width) const override;
  void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
  void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
  void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
  void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
  void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

 private:
  bool isActive() const { return config_.isDraggingFromSidebar || config_.isPasteMode; }
  void updateInput();
  void hoverIfUnderPointer();
  void updatePulse(bool wasActive);
  // Moves band height and fill towards what the current state wants.
  void retarget();

  ProviderScope& scope_;
  DropZone config_;
  bool configured_ = false;
  bool hovered_ = false;      // pointer over the zone in paste mode
  bool dragOver_ = false;     // a palette drag over the zone
  std::function<void()> onDragGone_;
  AnimationController pulse_;
  AnimatedValue bandHeight_;
  AnimatedValue bandAlpha_;
  GestureRecognizer gestures_;
};

}  // namespace korvi
