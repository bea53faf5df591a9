/*
 * Tests that check the laid-out geometry of block views in an ElementListWidget: one-line blocks,
 * text wrapping inside padding, loops with a text part and a body, the depth at which loop bodies
 * stop showing, and the placeholder for an empty list. Each test calls layOut, which gives the
 * fixture's single list a new config and lays it out at a tight width. The test then reads
 * positions and sizes from the per-entry views. Rectangles are compared with exact equality, so
 * every half-pixel offset matters.
 */
#include "widgets/elements/element_list_widget.h"
#include "widgets/elements/element_renderer.h"
#include "widgets/elements/loop_widgets.h"
#include "widgets/elements/text_blocks.h"

#include "state/provider.h"

#include <gtest/gtest.h>

namespace korvi {
namespace {

using Type = KorviElementType;

// Wraps the children in an element list so nested blocks can be written inline; leaf blocks leave
// children empty.
ElementPtr block(Type type, std::string text, std::vector<ElementPtr> children = {}) {
  return KorviElement::create(std::move(text), type, {.children = makeElementList(std::move(children))});
}

class BlockViews : public ::testing::Test {
 protected:
  // Lays out a top-level list of `elements` at `width`.
  ElementListWidget& layOut(std::vector<ElementPtr> elements, double width = 300) {
    // The config must be set before layout so that layout sees the new elements; calling layOut
    // again in one test swaps the contents, as the placeholder test does.
    list.setConfig({makeElementList(std::move(elements)), "d1", std::nullopt, InsertBranch::root, 0});
    list.layout(BoxConstraints::tightForWidth(width));
    return list;
  }
  QRectF geometryOf(int index) const {
    const auto* view = list.blockView(index);
    // Position is relative to the list, so the y values below accumulate the heights of the
    // earlier blocks.
    return {view->pos(), view->size()};
  }

  ProviderScope scope;
  // Declared after scope because members are built in declaration order and the list is built from
  // the scope.
  ElementListWidget list{scope};
};

TEST_F(BlockViews, OneLineBlocksAreThirtyHighAndStackedBlocksShareOneLine) {
  layOut({block(Type::instruction, "Anweisung"), block(Type::functionCall, "f()"),
          block(Type::instruction, "")});
  EXPECT_EQ(geometryOf(0), QRectF(0, 0, 300, 30));
  // The next box's outline lies on the previous one's: one line between them.
  EXPECT_EQ(geometryOf(1), QRectF(0, 30, 300, 30));
  EXPECT_EQ(geometryOf(2), QRectF(0, 60, 300, 30));
  // Three 30 px blocks give 90 in total: no gap between blocks and no extra border at the end of
  // the list.
  EXPECT_EQ(list.size(), QSizeF(300, 90));
}

TEST_F(BlockViews, TextWrapsInsideItsPadding) {
  layOut({block(Type::functionCall, "Aufruf: funktion()"), block(Type::instruction, "x")}, 100);
  const auto* call = static_cast<TextBlockItem*>(list.blockView(0)->blockView());
  const auto* instruction = static_cast<TextBlockItem*>(list.blockView(1)->blockView());
  // Both kinds sit 5.5 px from the top; the function call is inset 19.5 px against 8.5 px for the
  // instruction, and 100 − 2 × 19.5 gives the 61 px checked below.
  EXPECT_EQ(call->textOrigin(), QPointF(19.5, 5.5));
  EXPECT_EQ(instruction->textOrigin(), QPointF(8.5, 5.5));
  // A 100 px function call leaves 61 px for its text, so this text wraps.
  EXPECT_GT(call->laidOutText().lineCount(), 1);
  EXPECT_LE(call->laidOutText().width(), 61.0);
  const double lines = call->laidOutText().height();
  // The 11 is 5.5 above plus 5.5 below the text; a short text still gets the 30 px minimum.
  EXPECT_DOUBLE_EQ(call->size().height(), std::max(30.0, lines + 11));
}

TEST_F(BlockViews, LoopStacksTextPartAndBodyBesideTheStrip) {
  layOut({block(Type::loopWhile, "solange", {block(Type::instruction, "a"), block(Type::instruction, "b")}),
          block(Type::loopDoWhile, "bis", {block(Type::instruction, "c")})});
  const auto* loop = static_cast<LoopWidget*>(list.blockView(0)->blockView());
  // Inside the 0.5 px outline, the text part is 300 − 1 = 299 wide. The body starts at x 18.5, so
  // it is 300 − 18.5 − 0.5 = 281 wide and 2 × 30 = 60 high. The total height is 0.5 + 30 + 60 +
  // 0.5 = 91.
  EXPECT_EQ(loop->textPartRect(), QRectF(0.5, 0.5, 299, 30));
  ASSERT_NE(loop->body(), nullptr);
  EXPECT_EQ(loop->body()->pos(), QPointF(18.5, 30.5));
  EXPECT_EQ(loop->body()->size(), QSizeF(281, 60));
  EXPECT_EQ(loop->size(), QSizeF(300, 91));

  const auto* doWhile = static_cast<LoopWidget*>(list.blockView(1)->blockView());
  // The second loop starts where the first ends, at y 91. A do-while puts its body first (y 0.5)
  // and its text part after it (y 30.5), giving 0.5 + 30 + 30 + 0.5 = 61.
  EXPECT_EQ(list.blockView(1)->pos(), QPointF(0, 91));
  EXPECT_EQ(doWhile->body()->pos(), QPointF(18.5, 0.5));
  EXPECT_EQ(doWhile->textPartRect(), QRectF(0.5, 30.5, 299, 30));
  EXPECT_EQ(doWhile->size(), QSizeF(300, 61));
}

TEST_F(BlockViews, LoopsFromDepthFiveOnShowOnlyTheirText) {
  // Six nested loops: those at depths 0 to 4 show their bodies.
  ElementPtr inner = block(Type::loopWhile, "tief", {block(Type::instruction, "x")});
  // Each pass wraps the previous loop as the only child, so five passes give six loops, with the
  // outermost at depth 0.
  for (int i = 0; i < 5; ++i) inner = block(Type::loopWhile, "L", {inner});
  layOut({inner});
  const LoopWidget* loop = static_cast<LoopWidget*>(list.blockView(0)->blockView());
  for (int depth = 0; depth < 5; ++depth) {
    ASSERT_NE(loop->body(), nullptr) << depth;
    // Descends through the first block of the body list to the next loop down.
    loop = static_cast<LoopWidget*>(loop->body()->blockView(0)->blockView());
  }
  EXPECT_EQ(loop->body(), nullptr);
  // The loop at depth 5 has only its text part plus the outline, 31 px; each of the five enclosing
  // loops adds another 31, giving 186 in all.
  EXPECT_EQ(loop->size().height(), 31.0);
  EXPECT_EQ(list.size().height(), 5 * 31.0 + 31.0);
}

TEST_F(BlockViews, EmptyListShowsThirtyPixelPlaceholder) {
  layOut({block(Type::loopWhile, "leer")});
  // A childless loop is 61 high: a 30 px text part, a 30 px placeholder in its empty body, and 1
  // px of outline.
  EXPECT_EQ(list.size().height(), 61.0);
  layOut({});
  // An empty top-level list still holds one entry, the placeholder, so the list is 300 × 30 rather
  // than zero height.
  ASSERT_EQ(list.entries().size(), 1u);
  EXPECT_EQ(list.entries()[0].kind, ElementListWidget::EntryKind::placeholder);
  EXPECT_EQ(list.size(), QSizeF(300, 30));
}

}  // namespace
}  // namespace korvi
