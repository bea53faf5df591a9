/*
 * Checks that the element renderer picks a block view by element kind and swaps an inline editor
 * in and out of that view. Each test sets a config through show(), which lays the renderer out at
 * a tight width of 300. It then hands the editor over with buildElement and lays out again before
 * reading sizes. Passing nullptr gives the editor back and leaves it with no parent.
 */
#include "fixture.h"

#include "widgets/elements/alternative_widget.h"
#include "widgets/elements/element_renderer.h"
#include "widgets/elements/loop_widgets.h"
#include "widgets/elements/text_blocks.h"

#include <gtest/gtest.h>

#include <memory>

namespace korvi {
namespace {

using namespace korvi::testing;
using Type = KorviElementType;

// Stands in for the inline editor: as high as it is told.
class FakeEditor : public LayoutItem {
 public:
  // Layout and both intrinsic queries all read this as the editor's height, so every 50 below
  // comes from here.
  double height = 50;

 protected:
  QSizeF performLayout(const BoxConstraints& c) override { return c.constrain({c.maxWidth, height}); }
  double computeMaxIntrinsicHeight(double) const override { return height; }
  double computeMinIntrinsicHeight(double) const override { return height; }
};

class ElementViews : public ::testing::Test {
 protected:
  ElementRendererState& show(ElementPtr element, int depth = 0) {
    renderer.setConfig({std::move(element), "d", depth});
    relayout();
    return renderer;
  }
  void relayout() { renderer.layout(BoxConstraints::tightForWidth(300)); }

  ProviderScope scope{fakePlatform()};
  // scope is declared before renderer because renderer is built from it, and members are
  // initialised in declaration order.
  ElementRendererState renderer{scope};
  // Declared last, so it is destroyed before renderer; every test that hands it over also takes it
  // back with buildElement(nullptr).
  std::unique_ptr<FakeEditor> editor = std::make_unique<FakeEditor>();
};

TEST_F(ElementViews, ChooseTheBlockViewByKind) {
  const struct {
    Type type;
    bool (*is)(LayoutItem*);
  } cases[] = {
      {Type::instruction, [](LayoutItem* v) { return dynamic_cast<InstructionWidget*>(v) != nullptr; }},
      {Type::functionCall, [](LayoutItem* v) { return dynamic_cast<FunctionCallWidget*>(v) != nullptr; }},
      {Type::loopWhile, [](LayoutItem* v) { return dynamic_cast<LoopWhileWidget*>(v) != nullptr; }},
      {Type::loopDoWhile, [](LayoutItem* v) { return dynamic_cast<LoopDoWhileWidget*>(v) != nullptr; }},
      {Type::alternative, [](LayoutItem* v) { return dynamic_cast<AlternativeWidgetState*>(v) != nullptr; }},
  };
  for (const auto& c : cases) {
    show(block(c.type, "t"));
    // The kind is streamed as a number so a failing row names its type.
    EXPECT_TRUE(c.is(renderer.blockView())) << static_cast<int>(c.type);
  }
}

TEST_F(ElementViews, EditorReplacesInstructionAndFunctionCallAndIsGivenBack) {
  for (Type type : {Type::instruction, Type::functionCall}) {
    show(block(type, "t"));
    renderer.buildElement(editor.get());
    // The swapped view only shows in the sizes after a new layout.
    relayout();
    EXPECT_EQ(renderer.blockView(), editor.get());
    EXPECT_EQ(renderer.size().height(), 50);
    renderer.buildElement(nullptr);
    relayout();
    EXPECT_EQ(editor->parentItem(), nullptr);
    // 30 is the height of the block view the editor had displaced.
    EXPECT_EQ(renderer.size().height(), 30);
  }
}

TEST_F(ElementViews, LoopEditorTakesTheTextPartAndTheBodyStays) {
  show(block(Type::loopWhile, "solange", {block(Type::instruction, "a")}));
  renderer.buildElement(editor.get());
  relayout();
  const auto* loop = static_cast<LoopWidget*>(renderer.blockView());
  EXPECT_EQ(editor->parentItem(), loop);
  // Half a pixel in from the outline on each side, so the width is 300 - 2 × 0.5 = 299.
  EXPECT_EQ(editor->pos(), QPointF(0.5, 0.5));
  EXPECT_EQ(editor->size(), QSizeF(299, 50));
  // The body starts right under the editor, at 0.5 + 50 = 50.5, and 18 px further in than the
  // editor.
  EXPECT_EQ(loop->body()->pos(), QPointF(18.5, 50.5));
  // The editor's 50, the body block's 30 and the two half-pixel insets.
  EXPECT_EQ(loop->size().height(), 50 + 30 + 1);
  renderer.buildElement(nullptr);
  relayout();
  EXPECT_EQ(editor->parentItem(), nullptr);
  // With the text part back at 30 high: 30 + 30 + 1 = 61.
  EXPECT_EQ(loop->size().height(), 61);
}

TEST_F(ElementViews, AlternativeEditorStandsInTheHeadersPlace) {
  show(alternative("Bedingung", {block(Type::instruction, "a")}, {}));
  renderer.buildElement(editor.get());
  relayout();
  const auto* alt = static_cast<AlternativeWidgetState*>(renderer.blockView());
  EXPECT_EQ(alt->header(), nullptr);
  ASSERT_NE(alt->editorBox(), nullptr);
  // The box takes the header's height, 42, not the editor's 50, and the branch row starts directly
  // below it at y = 42.
  EXPECT_EQ(alt->editorBox()->size(), QSizeF(300, alt->headerHeight()));
  EXPECT_EQ(alt->headerHeight(), 42);
  EXPECT_EQ(alt->branches()->pos().y(), 42);
  EXPECT_NE(alt->trueList(), nullptr);
  renderer.buildElement(nullptr);
  relayout();
  EXPECT_NE(alt->header(), nullptr);
  EXPECT_EQ(editor->parentItem(), nullptr);

  // The deepest level holds the editor in a 42 px bordered box.
  show(alternative("tief"), 5);
  renderer.buildElement(editor.get());
  relayout();
  const auto* deep = static_cast<AlternativeWidgetState*>(renderer.blockView());
  ASSERT_NE(deep->editorBox(), nullptr);
  // The whole view is only as high as the box, so nothing below it takes room at this depth.
  EXPECT_EQ(deep->size(), QSizeF(300, 42));
  EXPECT_EQ(editor->pos(), QPointF(0.5, 0.5));
  renderer.buildElement(nullptr);
}

}  // namespace
}  // namespace korvi
