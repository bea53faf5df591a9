/*
 * Exercises three layout objects with fake children of fixed heights. The first is a column that
 * stretches its last child into the leftover height. The second is a two-branch layout that splits
 * its width at a clamped custom point and gives both branches the taller height. The third is the
 * alternative header, tested for what triggers a new layout and for its intrinsic sizes. Leaves
 * report a natural height to layout and separate least and greatest heights to intrinsic queries,
 * so a test can tell which one a parent reads.
 */
#include "widgets/elements/alternative_widget.h"
#include "widgets/elements/stretched_column.h"

#include <gtest/gtest.h>

#include <memory>

namespace korvi {
namespace {

// A child with a natural height and separate least and greatest intrinsic heights.
class Leaf : public LayoutItem {
 public:
  Leaf(double natural, double least, double greatest, QGraphicsItem* parent = nullptr)
      : LayoutItem(parent), natural_(natural), least_(least), greatest_(greatest) {}
  // Uses one height for natural, least and greatest alike.
  explicit Leaf(double height, QGraphicsItem* parent = nullptr) : Leaf(height, height, height, parent) {}

 protected:
  QSizeF performLayout(const BoxConstraints& c) override { return c.constrain({c.maxWidth, natural_}); }
  double computeMinIntrinsicHeight(double) const override { return least_; }
  double computeMaxIntrinsicHeight(double) const override { return greatest_; }

 private:
  double natural_, least_, greatest_;
};

struct Column {
  explicit Column(std::vector<double> heights) {
    std::vector<LayoutItem*> children;
    // Each leaf can be parented to the column here because column is constructed before the
    // constructor body runs.
    for (double h : heights) children.push_back(new Leaf(h, &column));
    column.setChildren(children);
  }
  // Gives the child's position and size as the last layout left them.
  QRectF child(std::size_t i) const {
    const LayoutItem* c = column.children()[i];
    return {c->pos(), c->size()};
  }
  RenderStretchedColumn column;
};

TEST(StretchedColumn, StretchesTheLastChildToTheRemainingHeight) {
  Column one({30});
  // A lone 30 px child stretches to the full 150 allowed.
  EXPECT_EQ(one.column.layout({0, 200, 0, 150}), QSizeF(200, 150));
  EXPECT_EQ(one.child(0), QRectF(0, 0, 200, 150));

  Column three({30, 40, 30});
  EXPECT_EQ(three.column.layout({0, 200, 0, 150}), QSizeF(200, 150));
  EXPECT_EQ(three.child(1), QRectF(0, 30, 200, 40));
  // The first two children take 30 + 40 = 70, so the last gets 150 - 70 = 80.
  EXPECT_EQ(three.child(2), QRectF(0, 70, 200, 80));

  // With unbounded height nothing is left to fill: the column is 30 + 40 + 30 = 100 and the last
  // child keeps its natural 30.
  EXPECT_EQ(three.column.layout(BoxConstraints::tightForWidth(200)), QSizeF(200, 100));
  EXPECT_EQ(three.child(2), QRectF(0, 70, 200, 30));

  // Taller together than the limit: the last child gets nothing, and the
  // column holds at the limit without clipping the others.
  Column tall({100, 80, 30});
  EXPECT_EQ(tall.column.layout({0, 200, 0, 150}), QSizeF(200, 150));
  EXPECT_EQ(tall.child(1), QRectF(0, 100, 200, 80));
  EXPECT_EQ(tall.child(2), QRectF(0, 180, 200, 0));
  EXPECT_FALSE(tall.column.flags() & QGraphicsItem::ItemClipsChildrenToShape);

  Column none({});
  // With no children the column takes its least height, 10.
  EXPECT_EQ(none.column.layout({0, 200, 10, 150}), QSizeF(200, 10));
}

TEST(StretchedColumn, LastChildCountsOnlyItsLeastHeightTowardsTheGreatest) {
  RenderStretchedColumn column;
  column.setChildren({new Leaf(30, 30, 50, &column), new Leaf(20, 20, 60, &column), new Leaf(30, 30, 90, &column)});
  // The first two count their greatest heights, 50 and 60, and the last counts only its least, 30.
  EXPECT_EQ(column.maxIntrinsicHeight(100), 50 + 60 + 30);
  // The sum of all least heights: 30 + 20 + 30.
  EXPECT_EQ(column.minIntrinsicHeight(100), 80);
  RenderStretchedColumn empty;
  EXPECT_EQ(empty.maxIntrinsicHeight(100), 0);
  EXPECT_EQ(empty.minIntrinsicWidth(100), 0);
}

struct Branches {
  Branches(double trueHeight, double falseHeight, std::optional<double> custom) {
    trueBranch = new Leaf(trueHeight, &layout);
    falseBranch = new Leaf(falseHeight, &layout);
    layout.setChildren(trueBranch, falseBranch);
    layout.setCustomTrueWidth(custom);
  }
  RenderBranchLayout layout;
  Leaf* trueBranch;
  Leaf* falseBranch;
};

TEST(BranchLayout, SplitsAtTheClampedCustomWidthAndEvensTheHeights) {
  const struct {
    double width;
    std::optional<double> custom;
    double trueWidth;
  } cases[] = {{300, std::nullopt, 150}, {300, 20, 40}, {300, 290, 260}, {300, 100, 100},
               {80, 70, 40}, {60, 10, 30}};
  // The rows read as follows. At width 300 with no custom point, the split is in half. A custom 20
  // is raised to 40 and 290 is lowered to 300 - 40 = 260, so each side keeps 40. At 80 only 40
  // fits. At 60 two sides of 40 cannot fit, and the split falls in the middle, at 30.
  for (const auto& c : cases) {
    // The true branch is 60 high and the false one 150, so both must come out at 150, the taller.
    Branches b(60, 150, c.custom);
    EXPECT_EQ(b.layout.tw(c.width), c.trueWidth) << c.width;
    EXPECT_EQ(b.layout.layout(BoxConstraints::tightForWidth(c.width)), QSizeF(c.width, 150));
    EXPECT_EQ(b.trueBranch->size(), QSizeF(c.trueWidth, 150));
    EXPECT_EQ(b.falseBranch->pos(), QPointF(c.trueWidth, 0));
    // The false branch takes the width the true one leaves.
    EXPECT_EQ(b.falseBranch->size(), QSizeF(c.width - c.trueWidth, 150));
  }
}

TEST(BranchLayout, MinimumHeightRaisesBothBranchesAndUnboundedWidthCountsAs800) {
  Branches b(60, 150, 500);
  // The 200 minimum height exceeds both branches, so both are raised to it.
  b.layout.layout({300, 300, 200, kInfinity});
  EXPECT_EQ(b.trueBranch->size().height(), 200);
  EXPECT_EQ(b.falseBranch->size().height(), 200);
  // The intrinsic height is the taller branch, 150, without the 200 minimum.
  EXPECT_EQ(b.layout.intrinsicHeight(kInfinity), 150);
  // 500 lies within 800 less 40 on each side, so it is kept as given.
  EXPECT_EQ(b.layout.tw(800), 500);
  // Twice the 40 each branch keeps.
  EXPECT_EQ(b.layout.minIntrinsicWidth(100), 80);
}

TEST(AltHeaderView, OnlyTheHoveredBranchChangesWithoutANewLayout) {
  RenderAltHeader header;
  header.setConfig({QStringLiteral("x > 0"), std::nullopt, std::nullopt, 1.0});
  header.layout(BoxConstraints::tightForWidth(300));
  header.setHoveredBranch(InsertBranch::trueBranch);
  // Changing the hovered branch alone asks for no new layout.
  EXPECT_FALSE(header.needsLayout());
  const std::function<void(RenderAltHeader&)> changes[] = {
      [](RenderAltHeader& h) { h.setCondition(QStringLiteral("y")); },
      [](RenderAltHeader& h) { h.setTrueBranchWidth(100); },
      [](RenderAltHeader& h) { h.setTextScale(1.5); },
  };
  for (const auto& change : changes) {
    // Laid out before each change so that needsLayout reflects that change alone.
    header.layout(BoxConstraints::tightForWidth(300));
    change(header);
    EXPECT_TRUE(header.needsLayout());
  }
  header.layout(BoxConstraints::tightForWidth(300));
  // The width set by the second change still holds after the text-scale change.
  EXPECT_EQ(header.splitX(), 100);
  EXPECT_EQ(header.minIntrinsicWidth(0), 80);
  EXPECT_EQ(header.maxIntrinsicWidth(0), 800);
  // The same 42 the renderer tests expect of an alternative's header.
  EXPECT_EQ(header.maxIntrinsicHeight(kInfinity), 42);
}

}  // namespace
}  // namespace korvi
