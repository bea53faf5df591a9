/*
 * Tests AfterFrame::schedule, which runs a callback once after the next frame painted for a widget
 * or a scene item's view. The callback never runs inside schedule, sees the paint count already
 * raised, and is not run again by later frames. A callback scheduled from inside a callback waits
 * for another frame. A callback tied to a context object is dropped once that object is destroyed.
 * An item with no view drops its callback, while one whose view has not yet shown waits for that
 * view's first frame.
 */
#include "toolkit/after_frame.h"

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace korvi {
namespace {

// Counts paintEvent calls, so a callback can tell whether a frame was painted before it ran.
class CountingWidget : public QWidget {
 public:
  int paints = 0;
  void paintEvent(QPaintEvent*) override { ++paints; }
};

TEST(AfterFrame, RunsOnceAfterTheNextPaint) {
  CountingWidget widget;
  widget.resize(50, 50);
  widget.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
  QCoreApplication::processEvents();

  int runs = 0;
  int paintsSeenByCallback = -1;
  const int paintsBefore = widget.paints;
  AfterFrame::schedule(&widget, [&] {
    ++runs;
    paintsSeenByCallback = widget.paints;
  });
  EXPECT_EQ(runs, 0);  // never synchronously
  ASSERT_TRUE(QTest::qWaitFor([&] { return runs > 0; }));
  EXPECT_GT(paintsSeenByCallback, paintsBefore);  // the frame came first

  // Two forced repaints give later frames in which a second run would show.
  for (int i = 0; i < 2; ++i) {
    widget.repaint();
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(runs, 1);  // later frames do not run it again
}

TEST(AfterFrame, CallbackScheduledFromACallbackWaitsForTheNextFrame) {
  CountingWidget widget;
  widget.resize(50, 50);
  widget.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
  std::vector<int> paintsAt;
  AfterFrame::schedule(&widget, [&] {
    paintsAt.push_back(widget.paints);
    AfterFrame::schedule(&widget, [&] { paintsAt.push_back(widget.paints); });
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return paintsAt.size() == 2; }));
  EXPECT_GT(paintsAt[1], paintsAt[0]);
}

TEST(AfterFrame, DroppedWhenItsContextIsGone) {
  CountingWidget widget;
  widget.resize(50, 50);
  widget.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
  int runs = 0;
  auto context = std::make_unique<QObject>();
  AfterFrame::schedule(&widget, [&] { ++runs; }, context.get());
  AfterFrame::schedule(&widget, [&] { runs += 10; });
  // Destroying the context before any frame leaves only the second callback, so runs ends at 10,
  // not 11.
  context.reset();
  ASSERT_TRUE(QTest::qWaitFor([&] { return runs != 0; }));
  EXPECT_EQ(runs, 10);
}

TEST(AfterFrame, SceneItemsWaitForTheirViewport) {
  QGraphicsScene scene(0, 0, 100, 100);
  auto* item = scene.addRect(0, 0, 10, 10);
  int runs = 0;
  // The weights of 100 and 1 tell which callback ran: a final count of 1 means only the one
  // scheduled once a view existed.
  AfterFrame::schedule(item, [&] { runs += 100; });  // no view at all: dropped
  QGraphicsView view(&scene);
  view.resize(120, 120);
  AfterFrame::schedule(item, [&] { ++runs; });  // before the view's first frame
  QCoreApplication::processEvents();
  EXPECT_EQ(runs, 0);
  view.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return runs > 0; }));
  for (int i = 0; i < 2; ++i) {
    view.viewport()->repaint();
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace korvi
