#pragma once

// One small recogniser for tap, secondary tap, long press and drag, used by
// canvas items and window widgets alike. Feed it the mouse events (or call
// press/move/release directly); it calls back:
//
// - onTap: primary button released without moving more than kTapSlop, before a
//   long press was recognised.
// - onSecondaryTap: secondary button released without moving more than kTapSlop.
// - onLongPress: primary button held for kLongPressDuration without moving more
//   than kTapSlop; fires while still pressed, with the press position.
// - onDragStart / onDragUpdate / onDragEnd: primary button moved more than
//   dragSlop(kind) (before a long press). The first update carries the whole
//   movement since the press, so no movement is lost to the slop.
//
// Slops: kTapSlop is 18 logical pixels for every pointer (the usual touch slop).
// The drag slop is the platform's start-drag distance (QStyleHints) for mouse
// and trackpad, and 18 for touch and stylus.
//
// A press is accepted only for a button some callback wants (primary: tap, long
// press or drag; secondary: secondary tap); handle() ignores the scene event
// otherwise, so it goes on to the items below.

#include <QPointF>
#include <QTimer>

#include <chrono>
#include <functional>

class QGraphicsSceneMouseEvent;
class QMouseEvent;
class QPointerEvent;
class QWidget;

namespace korvi {

enum class PointerKind { mouse, touch, stylus, trackpad };

// The kind of device that sent an event (a mouse event synthesised from touch
// reports touch).
PointerKind pointerKindOf(const QPointerEvent* event);
// The kind of the pointer event the application delivered last; scene events
// carry no device, so the scene adapter uses this.
PointerKind lastPointerKind();

struct PointerDetails {
  QPointF position;        // in the receiver's coordinates (item or widget)
  QPointF windowPosition;  // in the top-level window, logical pixels
  PointerKind kind = PointerKind::mouse;
  // A mouse or a trackpad (touch and stylus are not).
  bool fromMouse() const { return kind == PointerKind::mouse || kind == PointerKind::trackpad; }
};

struct DragDetails : PointerDetails {
  QPointF delta;  // window pixels since the previous update (or since the press)
  QPointF totalDelta;  // window pixels since the press
};

class GestureRecognizer {
 public:
  static constexpr std::chrono::milliseconds kLongPressDuration{500};
  static constexpr double kTapSlop = 18.0;
  static double dragSlop(PointerKind kind);

  GestureRecognizer();
  ~GestureRecognizer();
  GestureRecognizer(const GestureRecognizer&) = delete;
  GestureRecognizer& operator=(const GestureRecognizer&) = delete;

  std::function<void(const PointerDetails&)> onTap;
  std::function<void(const PointerDetails&)> onSecondaryTap;
  std::function<void(const PointerDetails&)> onLongPress;
  std::function<void(const PointerDetails&)> onDragStart;  // the press position
  std::function<void(const DragDetails&)> onDragUpdate;
  std::function<void(const PointerDetails&)> onDragEnd;

  // Returns whether the event was wanted.
  bool press(Qt::MouseButton button, const PointerDetails& at);
  bool move(const PointerDetails& at);
  bool release(Qt::MouseButton button, const PointerDetails& at);
  void cancel();  // forget the current pointer (ends a running drag)

  bool isDragging() const { return phase_ == Phase::dragging; }
  bool isTracking() const { return phase_ != Phase::idle; }

  // Adapters: press/double-click, move and release events of a scene item or
  // a widget. The scene adapter also accepts or ignores the event.
  bool handle(QGraphicsSceneMouseEvent* event);
  bool handle(QMouseEvent* event, QWidget* receiver);

  // For tests: the long-press duration (the default is kLongPressDuration).
  void setLongPressDuration(std::chrono::milliseconds duration);

 private:
  enum class Phase { idle, primaryDown, secondaryDown, longPressed, dragging };
  bool wantsPrimary() const;
  void firePendingLongPress();

  Phase phase_ = Phase::idle;
  PointerDetails down_;
  QPointF lastWindowPosition_;
  QTimer longPressTimer_;
};

// Window coordinates of a scene event (through the view that delivered it).
QPointF windowPositionOf(const QGraphicsSceneMouseEvent* event);

}  // namespace korvi
