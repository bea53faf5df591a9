/*
 * Checks the tree operations on element lists: inserting at a position, deleting by id, updating
 * text and true width, and the counting, depth, minimum-width and default-width helpers. Every
 * edit returns a new list and leaves its input untouched. The blocks on the walked path are
 * rebuilt, while lists off that path are shared by pointer. Results are compared either as vectors
 * of element pointers or as the JSON content string from test_support. FakeMeasurer supplies fixed
 * word widths, so each layout number can be traced by hand.
 */
#include <gtest/gtest.h>

#include "providers/element_tree_ops.h"
#include "test_support.h"

namespace korvi {
namespace {

using namespace korvi::testing;

// Builds an insert position whose first field is always "d"; only the parent, branch and index
// vary between cases.
InsertPosition at(std::optional<std::string> parent, InsertBranch branch, int index) {
  return InsertPosition{"d", std::move(parent), branch, index};
}

TEST(InsertIntoTest, TopLevelListWithClampedIndex) {
  const auto a = instruction("a");
  const auto b = instruction("b");
  const auto original = list({a, b});
  const auto n = instruction("n");
  struct Case {
    int index;
    std::vector<ElementPtr> expected;
  };
  // Indexes outside 0..size are clamped: -5 inserts at the front like 0, and 99 appends like 2, so
  // the five cases give only three orders.
  const Case cases[] = {
      {0, {n, a, b}}, {1, {a, n, b}}, {2, {a, b, n}}, {-5, {n, a, b}}, {99, {a, b, n}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    const auto result =
        ElementTreeOps::insertInto(original, at(std::nullopt, InsertBranch::root, c.index), n);
    EXPECT_EQ(*result, c.expected);  // the same block objects, only the list is new
    EXPECT_NE(result, original);
  }
  // The input still holds only a and b, so insertion builds a new list instead of editing the old
  // one.
  EXPECT_EQ(*original, (std::vector<ElementPtr>{a, b}));
  EXPECT_EQ(*ElementTreeOps::insertInto(list(), at(std::nullopt, InsertBranch::root, 0), n),
            std::vector<ElementPtr>{n});
}

TEST(InsertIntoTest, NestedBranchRebuildsTheWayAndSharesTheRest) {
  const auto kept = instruction("kept");
  const auto alt =
      block(T::alternative, "c", {.trueBranch = list({kept}), .customTrueWidth = 90.0});
  const auto loop = block(T::loopWhile, "l", {.children = list({alt})});
  const auto original = list({loop});
  const std::string before = content(original);
  const auto n = instruction("n");

  // With one block in the true branch, index 1 and index 7 both append after kept, because 7
  // clamps to the end.
  for (int index : {0, 1, 7}) {
    SCOPED_TRACE(index);
    const auto result =
        ElementTreeOps::insertInto(original, at(alt->id(), InsertBranch::trueBranch, index), n);
    const auto& newLoop = result->at(0);
    const auto& newAlt = newLoop->children()->at(0);
    // Each block on the path to the target list is a new object with the same id, and it keeps its
    // other options, such as the custom true width.
    EXPECT_NE(newLoop, loop);
    EXPECT_EQ(newLoop->id(), loop->id());
    EXPECT_NE(newAlt, alt);
    EXPECT_EQ(newAlt->id(), alt->id());
    EXPECT_EQ(newAlt->customTrueWidth(), 90.0);
    const std::vector<ElementPtr> expected =
        index == 0 ? std::vector<ElementPtr>{n, kept} : std::vector<ElementPtr>{kept, n};
    EXPECT_EQ(*newAlt->trueBranch(), expected);
    // Lists off the path are the same objects as in the input.
    EXPECT_EQ(newAlt->falseBranch(), alt->falseBranch());
    EXPECT_EQ(newAlt->children(), alt->children());
  }
  EXPECT_EQ(content(original), before);
}

TEST(InsertIntoTest, BranchChoosesTheListWhateverTheParentKind) {
  const auto loop = block(T::loopWhile, "l");
  const auto n = instruction("n");
  // The branch alone picks the list: a while loop accepts an insert into its false branch, and its
  // children list stays shared.
  const auto result =
      ElementTreeOps::insertInto(list({loop}), at(loop->id(), InsertBranch::falseBranch, 0), n);
  EXPECT_EQ(*result->at(0)->falseBranch(), std::vector<ElementPtr>{n});
  EXPECT_EQ(result->at(0)->children(), loop->children());
}

TEST(InsertIntoTest, PositionsThatNameNoListInsertNothing) {
  const auto alt = block(T::alternative, "c", {.falseBranch = list({instruction("f")})});
  const auto original = list({instruction("a"), alt});
  // Three positions name no list: an unknown parent id, a parent with the root branch, and no
  // parent with a non-root branch. Each returns content equal to the input.
  const InsertPosition cases[] = {at("missing", InsertBranch::trueBranch, 0),
                                  at(alt->id(), InsertBranch::root, 0),
                                  at(std::nullopt, InsertBranch::loopBody, 0)};
  for (const auto& position : cases) {
    const auto result = ElementTreeOps::insertInto(original, position, instruction("n"));
    EXPECT_EQ(content(result), content(original));
  }
}

TEST(DeleteFromTest, RemovesEveryBlockOfTheIdWithItsSubtree) {
  const auto alt =
      block(T::alternative, "c",
            {.trueBranch = list({instruction("t")}), .falseBranch = list({instruction("f")})});
  const auto twin = block(T::instruction, "twin", {.id = "dup"});
  const auto loop = block(T::loopWhile, "l",
                          {.children = list({block(T::instruction, "x", {.id = "dup"}), alt})});
  // The tree holds six blocks: twin, loop, x, alt and alt's two branch blocks. twin and x share
  // the id "dup".
  const auto original = list({twin, loop});

  // Removing alt removes its two branch blocks too, which leaves twin, loop and x and takes the
  // count from 6 to 3.
  const auto withoutAlt = ElementTreeOps::deleteFrom(original, alt->id());
  EXPECT_EQ(withoutAlt->size(), 2u);
  EXPECT_EQ(withoutAlt->at(1)->children()->size(), 1u);
  EXPECT_EQ(countAllElements(withoutAlt), 3);

  // Both "dup" blocks go, one at the top level and one inside the loop, so only loop remains and
  // its children hold only alt.
  const auto withoutDup = ElementTreeOps::deleteFrom(original, "dup");
  ASSERT_EQ(withoutDup->size(), 1u);
  EXPECT_EQ(withoutDup->at(0)->id(), loop->id());
  EXPECT_EQ(withoutDup->at(0)->children()->size(), 1u);

  EXPECT_EQ(content(ElementTreeOps::deleteFrom(original, "missing")), content(original));
  EXPECT_EQ(countAllElements(original), 6);  // the input is untouched
}

TEST(UpdateTest, TextAndTrueWidthChangeOnlyTheMatchingBlock) {
  const auto body = list({instruction("inner")});
  const auto loop = block(T::loopWhile, "alt", {.children = body});
  const auto original = list({instruction("a"), loop});

  // The text is stored verbatim, with its spaces and newline.
  const auto texted = ElementTreeOps::updateText(original, loop->id(), "  neu \n");
  EXPECT_EQ(texted->at(1)->text(), "  neu \n");
  EXPECT_EQ(texted->at(1)->children(), body);  // the matched block's lists are kept
  EXPECT_NE(texted->at(0), original->at(0));   // walked blocks are rebuilt
  EXPECT_EQ(texted->at(0)->text(), "a");
  EXPECT_EQ(loop->text(), "alt");

  const auto inner = body->at(0);
  // A negative width is stored as given.
  const auto widened = ElementTreeOps::updateTrueWidth(original, inner->id(), -3.5);
  EXPECT_EQ(widened->at(1)->children()->at(0)->customTrueWidth(), -3.5);
  EXPECT_EQ(widened->at(1)->children()->at(0)->id(), inner->id());
  EXPECT_EQ(inner->customTrueWidth(), std::nullopt);
}

TEST(CountAllElementsTest, CountsTheListsEachKindUses) {
  const auto alt = block(T::alternative, "c",
                         {.children = list({instruction(), instruction()}),  // not counted
                          .trueBranch = list({instruction(), instruction()}),
                          .falseBranch = list({instruction()})});
  const auto loop = block(T::loopDoWhile, "l",
                          {.children = list({instruction(), instruction(), instruction()}),
                           .trueBranch = list({instruction()})});  // not counted
  // An alternative counts its true and false branches but not its children, and a do-while counts
  // its children but not its true branch: 1 + (1 + 3) + (1 + 3) = 9.
  EXPECT_EQ(countAllElements(list({instruction(), alt, loop})), 9);
  EXPECT_EQ(countAllElements(list()), 0);
}

TEST(NestingDepthTest, CountsEveryListOfEveryKind) {
  // Lists a kind does not use count too: instruction children, a loop's true branch.
  const auto dup = instruction("dup");
  const auto deep = block(T::alternative, "a",
                          {.falseBranch = list({block(T::instruction, "i",
                                                      {.children = list({instruction()})})})});
  const auto tree = list({dup, block(T::instruction, "x",
                                     {.children = list({block(T::loopWhile, "l",
                                                              {.trueBranch = list({dup, deep})})})})});
  EXPECT_EQ(nestingDepth(list()), 0);
  EXPECT_EQ(nestingDepth(list({instruction()})), 1);
  // Depth counts nested lists from 1: the top list, x's children, l's true branch, deep's false
  // branch and i's children give 5.
  EXPECT_EQ(nestingDepth(tree), 5);
  EXPECT_EQ(deepestLevelOf(tree, dup->id()), 3);  // the deeper of its two places
  EXPECT_EQ(deepestLevelOf(tree, deep->id()), 3);
  EXPECT_EQ(deepestLevelOf(tree, "none"), std::nullopt);
}

TEST(MinContentWidthTest, WorkedCases) {
  const FakeMeasurer measure{{{"wide", 200}, {"wider", 300}}};
  struct Case {
    const char* name;
    ElementList elements;
    double expected;
  };
  // The expected values fit this rule. A block needs its widest word plus 22, and 80 is the least
  // any list needs. A loop adds 18 to its body, and an alternative sums its two branches. So
  // "wide" gives 222, an empty loop 80 + 18 = 98, a do-while over "wider" 322 + 18 = 340, and
  // empty branches 160.
  const Case cases[] = {
      {"empty list", list(), 80},
      {"empty text", list({instruction("")}), 80},
      {"short words", list({instruction("if a b")}), 80},
      {"single word", list({instruction("wide")}), 222},
      {"loop with a wide body",
       list({block(T::loopWhile, "", {.children = list({instruction("wide")})})}), 240},
      {"do-while with a wider body",
       list({block(T::loopDoWhile, "", {.children = list({instruction("wider")})})}), 340},
      {"loop with an empty body", list({block(T::loopWhile, "")}), 98},
      {"alternative with empty branches", list({block(T::alternative, "")}), 160},
      {"alternative: branches side by side",
       list({block(T::alternative, "x",
                   {.trueBranch = list({instruction("wide")}),
                    .falseBranch = list({block(T::loopWhile, "")})})}),
       222 + 98},
      {"lists a kind does not use",
       list({block(T::instruction, "", {.children = list({instruction("wider")})}),
             block(T::loopWhile, "", {.trueBranch = list({instruction("wider")})})}),
       98},
      {"widest of lines and blocks",
       list({instruction("a\nwide"), instruction("abcdefghijklmnopqrstuvwxyz")}), 282},
  };
  // The result is the widest over all lines and blocks: 26 letters at 10 each, plus 22, gives 282,
  // which beats the 222 for "wide".
  for (const auto& c : cases) {
    EXPECT_EQ(minContentWidth(c.elements, measure), c.expected) << c.name;
  }
}

TEST(MinContentWidthTest, SplitsAtLineBreaksAndSpacesOnly) {
  std::vector<std::string> seen;
  const FakeMeasurer measure{{}, &seen};
  // Runs of spaces and line breaks give no empty words, but a tab stays inside its word, so "c\td"
  // is measured as one word.
  minContentWidth(list({instruction("a  b\n\n c\td \n")}), measure);
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c\td"}));
}

TEST(DefaultDiagramWidthTest, FollowsTheFirstViewsLogicalWidth) {
  struct Case {
    ViewMetrics metrics;
    double expected;
  };
  // The cases fit this rule. With no metrics, no view info, a ratio of zero or less, or a zero
  // width, the result is 400. Otherwise it is the logical width (first field divided by ratio)
  // minus 80, kept between 150 and 400. So 800 at ratio 2 gives 320, 200 gives 120 raised to 150,
  // and 720 at ratio 1.5 gives 400.
  const Case cases[] = {
      {nullptr, 400},
      {[] { return std::optional<ViewInfo>(); }, 400},
      {[] {
         return std::optional<ViewInfo>(ViewInfo{800, 0});
       },
       400},
      {[] {
         return std::optional<ViewInfo>(ViewInfo{800, -1});
       },
       400},
      {logicalWidth(0), 400},
      {logicalWidth(400), 320},
      {logicalWidth(400, 2), 320},
      {logicalWidth(200), 150},
      {logicalWidth(230), 150},
      {logicalWidth(479.5), 399.5},
      {logicalWidth(480, 1.5), 400},
      {logicalWidth(599), 400},
      {logicalWidth(600), 400},
      {logicalWidth(2560), 400},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(defaultDiagramWidth(cases[i].metrics), cases[i].expected) << "case " << i;
  }
}

}  // namespace
}  // namespace korvi
