/*
 * Tests a gesture recogniser that turns press, move and release into taps, secondary taps, long
 * presses and drags. Most tests call press, move and release directly on a Recorder, which logs
 * each callback as a word. Later tests feed it real widget events, scene-item events and a
 * scene-wide recogniser, and check positions, pointer kind, button filtering and how one press is
 * shared between the items under it and the scene. Long presses run on a clock replaced through
 * AnimationClock::setForTesting and stepped with tickLongPresses, then set back to the real clock.
 * GestureRecognizerTestAccess shortens the duration on single recognisers.
 */
#include "toolkit/gesture_recognizer.h"

#include "toolkit/animation.h"

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvi {

// A long press shorter than the real one, so that a test on the real clock waits little.
struct GestureRecognizerTestAccess {
  // Changes only this recogniser's duration; the kLongPressDuration constant checked elsewhere
  // stays 500 ms.
  static void setLongPressDuration(GestureRecognizer& recognizer, std::chrono::milliseconds duration) {
    recognizer.longPressDuration_ = duration;
  }
};

namespace {

// Records every callback as a short word.
struct Recorder {
  // log keeps the callback names in order, deltas keeps each drag update's delta, and last keeps
  // the details of the most recent callback.
  GestureRecognizer g;
  std::vector<std::string> log;
  std::vector<QPointF> deltas;
  PointerDetails last;

  // With drags false no drag callbacks are set. The slop cases show the recogniser then allows a
  // larger movement before giving up a tap.
  explicit Recorder(bool drags = true) {
    g.onTap = [this](const PointerDetails& d) { note("tap", d); };
    g.onSecondaryTap = [this](const PointerDetails& d) { note("secondary", d); };
    g.onLongPress = [this](const PointerDetails& d) { note("long", d); };
    if (drags) {
      g.onDragStart = [this](const PointerDetails& d) { note("start", d); };
      // note receives the DragDetails as its PointerDetails part, so the delta is kept separately
      // here.
      g.onDragUpdate = [this](const DragDetails& d) {
        deltas.push_back(d.delta);
        note("update", d);
      };
      g.onDragEnd = [this](const PointerDetails& d) { note("end", d); };
    }
  }
  void note(const char* what, const PointerDetails& d) {
    log.emplace_back(what);
    last = d;
  }
};

// Uses the same point for both the item position and the window position, as there is no widget to
// map between them.
PointerDetails at(double x, double y, PointerKind kind = PointerKind::mouse) {
  return {QPointF(x, y), QPointF(x, y), kind};
}

// Each case presses at (100,100), moves right by moveBy and releases there. A move of exactly the
// drag slop still taps, and one more pixel gives start, update and end. Without drag callbacks, 17
// still taps and 19 gives nothing. The right button gives a secondary tap at 5 but nothing at 19,
// and the middle button gives nothing at all.
TEST(GestureRecognizer, TapDragAndSecondaryTapBySlop) {
  const double slop = GestureRecognizer::dragSlop(PointerKind::mouse);
  struct Case {
    const char* name;
    bool drags;
    Qt::MouseButton button;
    double moveBy;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"still tap", true, Qt::LeftButton, 0, {"tap"}},
      {"within drag slop", true, Qt::LeftButton, slop, {"tap"}},
      {"beyond drag slop", true, Qt::LeftButton, slop + 1, {"start", "update", "end"}},
      {"no drag: tap within touch slop", false, Qt::LeftButton, 17, {"tap"}},
      {"no drag: beyond touch slop", false, Qt::LeftButton, 19, {}},
      {"secondary", true, Qt::RightButton, 5, {"secondary"}},
      {"secondary moved away", true, Qt::RightButton, 19, {}},
      {"middle button ignored", true, Qt::MiddleButton, 0, {}},
  };
  for (const Case& c : cases) {
    Recorder r(c.drags);
    r.g.press(c.button, at(100, 100));
    r.g.move(at(100 + c.moveBy, 100));
    r.g.release(c.button, at(100 + c.moveBy, 100));
    EXPECT_EQ(r.log, c.expected) << c.name;
  }
}

// The first update carries the whole 30 from the press point, not just the part past the slop.
// Each later update is the step since the previous move: (15,42) minus (10,40) is (5,2). After
// release the recogniser is no longer tracking.
TEST(GestureRecognizer, DragReportsTheWholeMovement) {
  Recorder r;
  r.g.press(Qt::LeftButton, at(10, 10));
  r.g.move(at(10, 40));  // crosses the slop: the first update is the full 30
  r.g.move(at(15, 42));
  r.g.release(Qt::LeftButton, at(15, 42));
  ASSERT_EQ(r.deltas.size(), 2u);
  EXPECT_EQ(r.deltas[0], QPointF(0, 30));
  EXPECT_EQ(r.deltas[1], QPointF(5, 2));
  EXPECT_FALSE(r.g.isTracking());
}

// A 15-pixel touch move still taps even though drag callbacks are set, because touch allows more
// movement than the mouse. The kind is carried through into the details.
TEST(GestureRecognizer, TouchHasTheLargerDragSlop) {
  Recorder r;
  r.g.press(Qt::LeftButton, at(0, 0, PointerKind::touch));
  r.g.move(at(15, 0, PointerKind::touch));
  r.g.release(Qt::LeftButton, at(15, 0, PointerKind::touch));
  EXPECT_EQ(r.log, std::vector<std::string>{"tap"});
  EXPECT_FALSE(r.last.fromMouse());
}

// On the fake clock nothing fires 499 ms after the press, and the long press fires at 500 with the
// press position. The move and release after it give neither a drag nor a tap.
TEST(GestureRecognizer, LongPressAfterHalfASecondWhileHeld) {
  double now = 0;
  AnimationClock::setForTesting([&] { return now; });
  Recorder r;
  EXPECT_EQ(GestureRecognizer::kLongPressDuration, std::chrono::milliseconds(500));
  r.g.press(Qt::LeftButton, at(30, 40));
  now += 499;
  GestureRecognizer::tickLongPresses();
  EXPECT_TRUE(r.log.empty());
  now += 1;
  GestureRecognizer::tickLongPresses();
  EXPECT_EQ(r.log, std::vector<std::string>{"long"});
  AnimationClock::setForTesting({});
  EXPECT_EQ(r.last.position, QPointF(30, 40));  // where the press began
  r.g.move(at(80, 40));
  r.g.release(Qt::LeftButton, at(80, 40));  // no tap, no drag after a long press
  EXPECT_EQ(r.log, std::vector<std::string>{"long"});

  // Moving away or releasing early cancels it.
  AnimationClock::setForTesting([&] { return now; });
  Recorder moved;
  GestureRecognizerTestAccess::setLongPressDuration(moved.g, std::chrono::milliseconds(20));
  moved.g.press(Qt::LeftButton, at(0, 0));
  moved.g.move(at(50, 0));
  now += 60;
  GestureRecognizer::tickLongPresses();
  moved.g.release(Qt::LeftButton, at(50, 0));
  EXPECT_EQ(moved.log, (std::vector<std::string>{"start", "update", "end"}));
  Recorder early;
  GestureRecognizerTestAccess::setLongPressDuration(early.g, std::chrono::milliseconds(20));
  early.g.press(Qt::LeftButton, at(0, 0));
  early.g.release(Qt::LeftButton, at(0, 0));
  now += 60;
  GestureRecognizer::tickLongPresses();
  EXPECT_EQ(early.log, std::vector<std::string>{"tap"});
  AnimationClock::setForTesting({});
  // On the real clock the timer fires by itself.
  Recorder held;
  GestureRecognizerTestAccess::setLongPressDuration(held.g, std::chrono::milliseconds(20));
  held.g.press(Qt::LeftButton, at(0, 0));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !held.log.empty(); }));
  EXPECT_EQ(held.log, std::vector<std::string>{"long"});
}

// The tap callback deletes the Recorder that owns the recogniser while release is still running.
// The test relies on release not using the recogniser after the callback returns; tapped shows the
// callback actually ran.
TEST(GestureRecognizer, CallbackMayDestroyTheRecognizer) {
  auto* r = new Recorder;
  bool tapped = false;
  r->g.onTap = [&](const PointerDetails&) {
    tapped = true;
    delete r;
  };
  r->g.press(Qt::LeftButton, at(0, 0));
  r->g.release(Qt::LeftButton, at(0, 0));
  EXPECT_TRUE(tapped);
}

// A widget that feeds its mouse events to a recorder.
class Pad : public QWidget {
 public:
  Recorder r;
  // The press is accepted only if handle returns true, so a press the recogniser does not want can
  // go on to other receivers. Move and release results are not used.
  void mousePressEvent(QMouseEvent* e) override { e->setAccepted(r.g.handle(e, this)); }
  void mouseMoveEvent(QMouseEvent* e) override { r.g.handle(e, this); }
  void mouseReleaseEvent(QMouseEvent* e) override { r.g.handle(e, this); }
};

// A click at (10,15) inside a pad placed at (50,20) reports (10,15) as its position and (60,35) in
// window coordinates. A press and release sent from a touchscreen device then give a second tap
// whose kind is touch.
TEST(GestureRecognizer, WidgetEventsGiveWindowPositionAndPointerKind) {
  QWidget window;
  window.resize(300, 200);
  auto* pad = new Pad;
  pad->setParent(&window);
  pad->setGeometry(50, 20, 100, 100);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  QTest::mouseClick(pad, Qt::LeftButton, {}, QPoint(10, 15));
  EXPECT_EQ(pad->r.log, std::vector<std::string>{"tap"});
  EXPECT_EQ(pad->r.last.position, QPointF(10, 15));
  EXPECT_EQ(pad->r.last.windowPosition, QPointF(60, 35));
  EXPECT_TRUE(pad->r.last.fromMouse());

  QPointingDevice touch(QStringLiteral("touch"), 42, QInputDevice::DeviceType::TouchScreen,
                        QPointingDevice::PointerType::Finger,
                        QInputDevice::Capability::Position, 1, 0);
  const QPointF p(20, 20);
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    // The press has the left button in its held buttons and the release has none, as in real
    // input. The touch device passed here is what sets the kind.
    QMouseEvent event(type, p, pad->mapToGlobal(p), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, {},
                      &touch);
    QCoreApplication::sendEvent(pad, &event);
  }
  EXPECT_EQ(pad->r.log, (std::vector<std::string>{"tap", "tap"}));
  EXPECT_EQ(pad->r.last.kind, PointerKind::touch);
  EXPECT_FALSE(pad->r.last.fromMouse());
}

// A scene item that feeds its mouse events to a recorder.
class Target : public QGraphicsRectItem {
 public:
  Recorder r{false};
  explicit Target(bool secondaryOnly) : QGraphicsRectItem(0, 0, 100, 100) {
    // A secondaryOnly target keeps only onSecondaryTap, so its left-button presses pass on to the
    // item below.
    if (secondaryOnly) r.g.onTap = r.g.onLongPress = nullptr;
  }
  void mousePressEvent(QGraphicsSceneMouseEvent* e) override { r.g.handle(e); }
  void mouseMoveEvent(QGraphicsSceneMouseEvent* e) override { r.g.handle(e); }
  void mouseReleaseEvent(QGraphicsSceneMouseEvent* e) override { r.g.handle(e); }
};

// Because above is scaled by 2, viewport point (40,20) becomes item point (20,10). The view sits
// at (30,40), so the window position is (70,60). A left click on the same spot is ignored by above
// and becomes below's tap.
TEST(GestureRecognizer, SceneItemsGetWindowPositionsAndPassUnwantedButtons) {
  QWidget window;
  window.resize(400, 300);
  QGraphicsScene scene(0, 0, 400, 300);
  auto* below = new Target(false);
  auto* above = new Target(true);  // wants the secondary button only
  scene.addItem(below);
  scene.addItem(above);
  above->setZValue(1);
  above->setScale(2);  // item coordinates differ from window coordinates
  QGraphicsView view(&scene, &window);
  view.setGeometry(30, 40, 300, 200);
  // With no frame, no scroll bars and a scene rect the size of the view, viewport coordinates
  // equal scene coordinates.
  view.setFrameShape(QFrame::NoFrame);
  view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view.setSceneRect(0, 0, 300, 200);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  QTest::mouseClick(view.viewport(), Qt::RightButton, {}, QPoint(40, 20));
  EXPECT_EQ(above->r.log, std::vector<std::string>{"secondary"});
  EXPECT_EQ(above->r.last.position, QPointF(20, 10));
  EXPECT_EQ(above->r.last.windowPosition, QPointF(70, 60));

  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(40, 20));
  EXPECT_EQ(above->r.log.size(), 1u);  // ignored: the press went on to the item below
  EXPECT_EQ(below->r.log, std::vector<std::string>{"tap"});
}

// A scene item whose recogniser only records what reaches it, by the item's name.
class Named : public QGraphicsRectItem {
 public:
  GestureRecognizer g;
  Named(const char* name, std::vector<std::string>& log, QGraphicsItem* parent = nullptr)
      : QGraphicsRectItem(0, 0, 100, 100, parent), name_(name), log_(log) {
    // The recogniser is attached to its item at construction, before any event reaches it.
    g.attach(this);
  }
  void record(const char* what, const PointerDetails& d) {
    log_.push_back(name_ + ":" + what);
    // Keeps the position in this item's own coordinates, which the shared-press test checks at the
    // end.
    lastPosition = d.position;
  }
  QPointF lastPosition;
  void mousePressEvent(QGraphicsSceneMouseEvent* e) override { g.handle(e); }
  void mouseMoveEvent(QGraphicsSceneMouseEvent* e) override { g.handle(e); }
  void mouseReleaseEvent(QGraphicsSceneMouseEvent* e) override { g.handle(e); }

 private:
  std::string name_;
  // This is a reference into the test's log, so the log must outlive the item.
  std::vector<std::string>& log_;
};

// One press on the handle is offered to the canvas, the block and the handle, and each case shows
// which of them wins. A still tap and a 500 ms hold go to the block. A (30,5) move goes to the
// horizontal handle and a (5,30) move to the canvas drag. A right click goes to the canvas because
// the block accepts only the left button.
TEST(GestureRecognizer, APressIsSharedWithTheItemsAroundAndTheScene) {
  QGraphicsScene scene(0, 0, 300, 200);
  QGraphicsView view(&scene);
  view.setFrameShape(QFrame::NoFrame);
  view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view.setSceneRect(0, 0, 300, 200);
  view.resize(300, 200);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  double now = 0;
  AnimationClock::setForTesting([&] { return now; });
  std::vector<std::string> log;
  // The scene (a canvas): drags and secondary taps. The block: taps and long
  // presses, primary button only. The handle inside it: horizontal drags.
  GestureRecognizer canvas;
  canvas.onDragStart = [&](const PointerDetails&) { log.push_back("canvas:drag"); };
  canvas.onSecondaryTap = [&](const PointerDetails&) { log.push_back("canvas:secondary"); };
  // The mapping function returns its point unchanged, so the canvas receives scene coordinates.
  GestureRecognizer::setSceneRecognizer(&scene, &canvas, [](QPointF p) { return p; });
  auto* block = new Named("block", log);
  block->setAcceptedMouseButtons(Qt::LeftButton);
  block->g.onTap = [&](const PointerDetails& d) { block->record("tap", d); };
  block->g.onLongPress = [&](const PointerDetails& d) { block->record("long", d); };
  auto* handle = new Named("handle", log, block);
  handle->setRect(0, 0, 20, 20);
  handle->setPos(40, 40);
  handle->g.dragAxis = DragAxis::horizontal;
  handle->g.opaque = true;
  handle->g.onDragStart = [&](const PointerDetails& d) { handle->record("drag", d); };
  scene.addItem(block);

  // Viewport (50,50) is scene (50,50), which lies inside the handle placed at (40,40) within the
  // block.
  const QPoint onHandle(50, 50);
  struct Case {
    const char* name;
    Qt::MouseButton button;
    QPoint moveBy;
    bool hold;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"tap: the block's", Qt::LeftButton, {}, false, {"block:tap"}},
      {"long press: the block's", Qt::LeftButton, {}, true, {"block:long"}},
      {"sideways: the handle's", Qt::LeftButton, {30, 5}, false, {"handle:drag"}},
      {"down: the canvas's", Qt::LeftButton, {5, 30}, false, {"canvas:drag"}},
      // The block takes no secondary button: its recogniser is left out.
      {"secondary: the canvas's", Qt::RightButton, {}, false, {"canvas:secondary"}},
  };
  for (const Case& c : cases) {
    log.clear();
    QTest::mousePress(view.viewport(), c.button, {}, onHandle);
    if (c.hold) {
      now += 500;
      GestureRecognizer::tickLongPresses();
    }
    if (!c.moveBy.isNull()) {
      // The movement is sent as two moves, halfway and then all the way, rather than as one jump.
      QTest::mouseMove(view.viewport(), onHandle + c.moveBy / 2);
      QTest::mouseMove(view.viewport(), onHandle + c.moveBy);
    }
    QTest::mouseRelease(view.viewport(), c.button, {}, onHandle + c.moveBy);
    EXPECT_EQ(log, c.expected) << c.name;
  }
  // Each gets positions in its own item's coordinates.
  EXPECT_EQ(block->lastPosition, QPointF(50, 50));
  EXPECT_EQ(handle->lastPosition, QPointF(10, 10));
  AnimationClock::setForTesting({});
}

}  // namespace
}  // namespace korvi
