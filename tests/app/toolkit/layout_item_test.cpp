#include "toolkit/layout_item.h"
#include "toolkit/build_phase.h"

#include <QCoreApplication>
#include <QList>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace korvi {
namespace {

// A leaf of a fixed wanted size that counts its layouts and intrinsic queries.
class Leaf : public LayoutItem {
 public:
  using LayoutItem::LayoutItem;
  QSizeF wanted{40, 20};
  int layouts = 0;
  mutable int intrinsicQueries = 0;

 protected:
  QSizeF performLayout(const BoxConstraints&) override {
    ++layouts;
    return wanted;
  }
  double computeMaxIntrinsicWidth(double) const override {
    ++intrinsicQueries;
    return wanted.width();
  }
};

// Stacks its children top to bottom at its own width.
class Column : public LayoutItem {
 public:
  using LayoutItem::LayoutItem;
  int layouts = 0;

 protected:
  QSizeF performLayout(const BoxConstraints& c) override {
    ++layouts;
    double y = 0;
    for (QGraphicsItem* child : childItems()) {
      auto* item = static_cast<LayoutItem*>(child);
      const QSizeF s = item->layout(BoxConstraints::tightForWidth(c.maxWidth));
      item->setPos(0, y);
      y += s.height();
    }
    return {c.maxWidth, y};
  }
  double computeMaxIntrinsicWidth(double h) const override {
    double w = 0;
    for (QGraphicsItem* child : childItems())
      w = std::max(w, static_cast<LayoutItem*>(child)->maxIntrinsicWidth(h));
    return w;
  }
};

TEST(LayoutItem, LaysOutOnlyWhenConstraintsChangeOrMarked) {
  Column column;
  auto* a = new Leaf(&column);
  auto* b = new Leaf(&column);
  const auto c = BoxConstraints::loose(QSizeF(100, 500));

  EXPECT_EQ(column.layout(c), QSizeF(100, 40));
  EXPECT_EQ(b->pos(), QPointF(0, 20));
  EXPECT_EQ(a->size(), QSizeF(100, 20));  // tight width wins over the wanted 40
  column.layout(c);
  EXPECT_EQ(column.layouts, 1);

  // A marked child dirties its ancestors; only the marked child does work again.
  b->wanted = {40, 35};
  b->markNeedsLayout();
  EXPECT_TRUE(column.needsLayout());
  EXPECT_FALSE(a->needsLayout());
  EXPECT_EQ(column.layout(c), QSizeF(100, 55));
  EXPECT_EQ(column.layouts, 2);
  EXPECT_EQ(a->layouts, 1);
  EXPECT_EQ(b->layouts, 2);

  // New constraints lay out again.
  column.layout(BoxConstraints::loose(QSizeF(80, 500)));
  EXPECT_EQ(column.layouts, 3);
  EXPECT_EQ(a->size().width(), 80);
}

TEST(LayoutItem, IntrinsicSizesAreCachedUntilMarked) {
  Column column;
  auto* leaf = new Leaf(&column);
  EXPECT_EQ(column.maxIntrinsicWidth(kInfinity), 40);
  EXPECT_EQ(column.maxIntrinsicWidth(kInfinity), 40);
  EXPECT_EQ(leaf->intrinsicQueries, 1);
  EXPECT_EQ(column.maxIntrinsicWidth(10), 40);  // another extent is its own entry
  EXPECT_EQ(leaf->intrinsicQueries, 2);

  leaf->wanted = {70, 20};
  leaf->markNeedsLayout();  // clears the leaf's and the column's caches
  EXPECT_EQ(column.maxIntrinsicWidth(kInfinity), 70);
  EXPECT_EQ(leaf->intrinsicQueries, 3);
}

TEST(LayoutItem, RootLaysItselfOutBeforeTheNextPaint) {
  QGraphicsScene scene;
  auto* column = new Column;
  auto* leaf = new Leaf(column);
  scene.addItem(column);
  column->setRootConstraints(BoxConstraints::tightForWidth(120));
  QCoreApplication::processEvents();
  EXPECT_EQ(column->size(), QSizeF(120, 20));

  leaf->wanted = {10, 50};
  leaf->markNeedsLayout();
  leaf->markNeedsLayout();
  EXPECT_EQ(column->size(), QSizeF(120, 20));  // not yet: the pass is queued
  QCoreApplication::processEvents();
  EXPECT_EQ(column->size(), QSizeF(120, 50));
  EXPECT_EQ(column->layouts, 2);  // two marks, one pass

  leaf->markNeedsLayout();
  BuildPhase::flush(&scene);
  EXPECT_EQ(column->layouts, 3);
}

// Records presses; optionally never a hit target.
class PressTarget : public Leaf {
 public:
  using Leaf::Leaf;
  int presses = 0;

 protected:
  void mousePressEvent(QGraphicsSceneMouseEvent* event) override {
    ++presses;
    event->accept();
  }
};

TEST(LayoutItem, NeverHitTargetLetsPressesReachItemsBelow) {
  QGraphicsScene scene(0, 0, 200, 200);
  auto* below = new PressTarget;
  below->wanted = {200, 200};
  below->layout(BoxConstraints::loose(QSizeF(200, 200)));
  scene.addItem(below);

  // A pass-through box on top whose child lies outside the box's own size.
  auto* box = new PressTarget;
  box->wanted = {50, 50};
  box->setNeverHitTarget(true);
  box->setZValue(1);
  scene.addItem(box);
  box->layout(BoxConstraints::loose(QSizeF(50, 50)));
  auto* child = new PressTarget(box);
  child->wanted = {20, 20};
  child->layout(BoxConstraints::loose(QSizeF(20, 20)));
  child->setPos(100, 100);

  QGraphicsView view(&scene);
  view.setGeometry(0, 0, 220, 220);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  auto click = [&](QPointF scenePos) {
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.mapFromScene(scenePos));
  };
  click({10, 10});  // inside the pass-through box
  EXPECT_EQ(box->presses, 0);
  EXPECT_EQ(below->presses, 1);
  click({110, 110});  // the child, outside its parent's box, is still hit
  EXPECT_EQ(child->presses, 1);
  EXPECT_EQ(below->presses, 1);
}

TEST(LayoutItem, AddingOrRemovingAChildMarksTheParent) {
  Column column;
  new Leaf(&column);
  const auto c = BoxConstraints::loose(QSizeF(100, 500));
  EXPECT_EQ(column.layout(c).height(), 20);
  auto* second = new Leaf(&column);
  EXPECT_TRUE(column.needsLayout());
  EXPECT_EQ(column.layout(c).height(), 40);
  delete second;
  EXPECT_TRUE(column.needsLayout());
  EXPECT_EQ(column.layout(c).height(), 20);
}

// Builds its children inside its own layout, as views do on a rebuild.
class Builder : public Column {
 public:
  int wantedChildren = 1;

 protected:
  QSizeF performLayout(const BoxConstraints& c) override {
    while (static_cast<int>(childItems().size()) < wantedChildren) new Leaf(this);
    return Column::performLayout(c);
  }
};

TEST(LayoutItem, ChildrenMadeDuringLayoutNeedNoSecondPass) {
  Column root;
  auto* builder = new Builder;
  builder->setParentItem(&root);
  root.setRootConstraints(BoxConstraints::tightForWidth(100));
  root.flushLayout();
  EXPECT_EQ(root.size().height(), 20);
  builder->wantedChildren = 3;
  builder->markNeedsLayout();
  root.flushLayout();
  EXPECT_EQ(root.size().height(), 60);
  EXPECT_FALSE(root.needsLayout());
  EXPECT_FALSE(builder->needsLayout());
  EXPECT_EQ(root.layouts, 2);
}

// Notes whether it was clean each time it was painted.
class PaintProbe : public Leaf {
 public:
  using Leaf::Leaf;
  int paints = 0;
  int dirtyPaints = 0;
  void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {
    ++paints;
    if (needsLayout() || (layoutParent() && layoutParent()->needsLayout())) ++dirtyPaints;
  }
};

TEST(LayoutItem, ViewsNeverPaintADirtyTree) {
  QGraphicsScene scene(0, 0, 200, 200);
  auto* root = new Column;
  auto* probe = new PaintProbe(root);
  scene.addItem(root);
  root->setRootConstraints(BoxConstraints::tightForWidth(150));
  QGraphicsView view(&scene);
  view.resize(220, 220);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  for (int i = 0; i < 5; ++i) {
    const int before = probe->paints;
    probe->wanted = {40, 20.0 + 10 * i};
    // Either order of "repaint" and "relayout" requests, as views make them.
    if (i % 2 == 0) probe->update();
    probe->markNeedsLayout();
    if (i % 2 == 1) probe->update();
    ASSERT_TRUE(QTest::qWaitFor([&] { return probe->paints > before; }));
  }
  EXPECT_EQ(probe->dirtyPaints, 0);
  EXPECT_EQ(root->size().height(), 60);
}

}  // namespace
}  // namespace korvi

namespace korvi {
namespace {

// A pass that a descendant's mark alone causes repaints nothing of the
// ancestors; one that moves children repaints them.
TEST(LayoutItem, APassRepaintsOnlyWhatItChanged) {
  QGraphicsScene scene;
  auto* root = new Column;
  auto* edited = new Leaf(root);
  auto* gap = new Leaf(root);
  auto* below = new Leaf(root);
  gap->wanted = {40, 80};
  scene.addItem(root);
  root->setRootConstraints(BoxConstraints::tightForWidth(150));
  QCoreApplication::processEvents();
  QList<QRectF> repainted;
  QObject::connect(&scene, &QGraphicsScene::changed,
                   [&](const QList<QRectF>& rects) { repainted += rects; });
  const auto belowRepainted = [&] {
    return std::any_of(repainted.begin(), repainted.end(), [&](const QRectF& rect) {
      return rect.intersects(below->sceneBoundingRect());
    });
  };

  // The scene reports the area of the items it was given with its first update.
  edited->update();
  QCoreApplication::processEvents();
  repainted.clear();

  edited->markNeedsLayout();  // same size: only the edited item changes
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  ASSERT_FALSE(repainted.isEmpty());
  EXPECT_FALSE(belowRepainted());

  repainted.clear();
  edited->wanted = {40, 35};  // taller: the items below move
  edited->markNeedsLayout();
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_TRUE(belowRepainted());
}

}  // namespace
}  // namespace korvi

namespace korvi {
namespace {

class Built : public Leaf {
 public:
  using Leaf::Leaf;
  int builds = 0;

 protected:
  void performBuild() override { ++builds; }
};

// Marked items build once, in their scene's phase; one that goes while it
// waits (also after its parent built it) is never touched, and one that moves
// to another scene builds there.
TEST(BuildPhase, BuildsWhatWaitsOnceAndOnlyWhileItIsThere) {
  QGraphicsScene scene;
  auto* root = new Column;
  scene.addItem(root);
  auto* gone = new Built(root);
  auto* kept = new Built(root);
  gone->markNeedsBuild();
  kept->markNeedsBuild();
  kept->markNeedsBuild();
  gone->build();  // as a parent hands a child new input
  delete gone;
  EXPECT_EQ(kept->builds, 0);
  BuildPhase::flush(&scene);
  EXPECT_EQ(kept->builds, 1);
  EXPECT_TRUE(BuildPhase::of(scene).isIdle());

  QGraphicsScene other;
  auto* moved = new Built;
  scene.addItem(moved);
  moved->markNeedsBuild();
  scene.removeItem(moved);
  other.addItem(moved);
  BuildPhase::flush(&scene);
  EXPECT_EQ(moved->builds, 0);
  BuildPhase::flush(&other);
  EXPECT_EQ(moved->builds, 1);
}

// A view that builds its child from its own input, as a frame hands its list the
// blocks: the child's build reads what the parent handed it.
class Handing : public Column {
 public:
  using Column::Column;
  int input = 0;
  Handing* child = nullptr;
  std::vector<std::pair<Handing*, int>>* log = nullptr;

 protected:
  void performBuild() override {
    log->emplace_back(this, input);
    if (child) {
      child->input = input;
      child->build();
    }
  }
};

// Marked from the leaf up (the order listeners happen to run in), the phase still
// builds parents first: each view builds once, from the input its parent handed it
// in the same flush, never from the stale one before it.
TEST(BuildPhase, AParentBuildsBeforeTheChildItHandsNewInput) {
  QGraphicsScene scene;
  std::vector<std::pair<Handing*, int>> log;
  auto* root = new Handing;
  auto* middle = new Handing(root);
  auto* leaf = new Handing(middle);
  root->child = middle;
  middle->child = leaf;
  for (Handing* item : {root, middle, leaf}) item->log = &log;
  scene.addItem(root);
  BuildPhase::flush(&scene);

  root->input = 1;
  for (Handing* item : {leaf, middle, root}) item->markNeedsBuild();
  log.clear();
  BuildPhase::flush(&scene);
  const std::vector<std::pair<Handing*, int>> expected{{root, 1}, {middle, 1}, {leaf, 1}};
  EXPECT_EQ(log, expected);
  EXPECT_TRUE(BuildPhase::of(scene).isIdle());
}

}  // namespace
}  // namespace korvi
