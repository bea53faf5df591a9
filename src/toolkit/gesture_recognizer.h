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
//
// Views inside views: a recogniser attached to a scene item shares each press
// it accepts with the recognisers of the items around that item and, last, with
// the scene's recogniser (the canvas). Each gesture goes to the innermost of them
// that has a callback for it; a drag to the innermost whose axis the movement
// suits when it crosses the slop. So a block that takes only taps lets a drag
// pan the canvas, and a handle that takes only horizontal drags lets a tap reach
// the block around it. An ancestor joins only for the buttons its item accepts.

#include <QPointF>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QGraphicsItem;
class QGraphicsScene;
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
  QPointF scenePosition = {};  // scene events only
  // A mouse or a trackpad (touch and stylus are not).
  bool fromMouse() const { return kind == PointerKind::mouse || kind == PointerKind::trackpad; }
};

struct DragDetails : PointerDetails {
  QPointF delta;  // window pixels since the previous update (or since the press)
  QPointF totalDelta;  // window pixels since the press
};

enum class DragAxis { any, horizontal };

class GestureRecognizer {
 public:
  static constexpr std::chrono::milliseconds kLongPressDuration{500};
  static constexpr double kTapSlop = 18.0;
  static double dragSlop(PointerKind kind);

  // The item whose input this recogniser reads: positions are mapped into it,
  // and presses are shared with the items around it. An item's first attached
  // recogniser is the one that the items inside it share presses with.
  void attach(QGraphicsItem* item);
  // The recogniser that ends every chain of `scene`; `toLocal` maps a scene
  // position into its coordinates. Undone when the recogniser goes.
  static void setSceneRecognizer(QGraphicsScene* scene, GestureRecognizer* recognizer,
                                 std::function<QPointF(QPointF)> toLocal);

  // Which movements start this recogniser's drag: any, or mainly horizontal ones.
  DragAxis dragAxis = DragAxis::any;
  // Accepts every press that it or the recognisers around it want, so that no
  // item beneath gets it (a handle over other views).
  bool opaque = false;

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

  // Long presses are timed on AnimationClock: a test that replaced the clock
  // fires the due ones with this.
  static void tickLongPresses();

  // Overlays that take a tap over everything beneath (a menu's outside tap):
  // every primary press being tracked ends without a tap or a long press.
  static void claimTaps();
  // Counts long presses fired and drags started, so that an overlay can tell
  // whether a view beneath claimed the pointer since a press.
  static int claimCount();

 private:
  friend struct GestureRecognizerTestAccess;

  enum class Phase { idle, primaryDown, secondaryDown, longPressed, dragging };
  enum class Role { tap, secondaryTap, longPress, drag };
  struct Member {
    GestureRecognizer* recognizer;
    std::weak_ptr<char> alive;
  };
  bool pressIn(Qt::MouseButton button, const PointerDetails& at, QGraphicsItem* receiver,
               QGraphicsScene* scene);
  bool has(Role role) const;
  bool wantsPrimary() const;
  bool suits(QPointF movement) const;
  void buildChain(QGraphicsItem* receiver, QGraphicsScene* scene, Qt::MouseButton button);
  bool chainWants(Role role) const;
  GestureRecognizer* ownerFor(Role role) const;
  GestureRecognizer* dragOwnerFor(QPointF movement) const;
  PointerDetails localTo(const GestureRecognizer* owner, const PointerDetails& at) const;
  void setPhase(Phase phase);
  void checkLongPress();
  void firePendingLongPress();

  Phase phase_ = Phase::idle;
  PointerDetails down_;
  QPointF lastWindowPosition_;
  QTimer longPressTimer_;
  std::chrono::milliseconds longPressDuration_ = kLongPressDuration;
  double pressTimeMs_ = 0;
  QGraphicsItem* item_ = nullptr;
  std::function<QPointF(QPointF)> sceneToLocal_;
  // The recognisers that share the current press, this one first.
  std::vector<Member> chain_;
  Member dragOwner_{nullptr, {}};
  // The keys under which the tables of items and scenes hold this recogniser
  // (another may have taken a key over since).
  struct Entries {
    std::vector<const QGraphicsItem*> items;
    std::vector<const QGraphicsScene*> scenes;
  } entries_;
  std::shared_ptr<char> alive_ = std::make_shared<char>();
};

// Window coordinates of a scene event (through the view that delivered it).
QPointF windowPositionOf(const QGraphicsSceneMouseEvent* event);

}  // namespace korvi
