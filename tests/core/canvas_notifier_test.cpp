/*
 * Tests the canvas notifier, which holds a document of diagrams with undo and redo, and the limits
 * its edits keep. A fixture builds the notifier with a fake word measurer and a view callback that
 * reads the fixture's view member, and counts each published state through a listener. The tests
 * check which operations record an undo step and which leave the state, the publish count and the
 * history untouched, how positions, widths and z-indices are clamped, and that an edit keeps
 * unchanged diagrams and subtrees as the same pointers. Undo depth is counted by undoing
 * everything and redoing it back.
 */
#include <gtest/gtest.h>

#include <limits>

#include "providers/canvas_provider.h"
#include "providers/element_tree_ops.h"
#include "test_support.h"

namespace korvi {
namespace {

using namespace korvi::testing;

// view is declared before canvas, so it is already set when the notifier is built; the first
// diagram's width of 320 comes from it.
class CanvasNotifierTest : public ::testing::Test {
 protected:
  CanvasNotifierTest()
      : canvas(FakeMeasurer{{{"wide", 300}, {"huge", 3000}}}, [this] { return view; }) {
    // Tests compare published before and after a call to prove that it published nothing, or
    // exactly once.
    subscription =
        canvas.listen([this](const CanvasStatePtr&, const CanvasStatePtr&) { ++published; });
  }

  // Index 0 is the diagram created with the notifier, unless a test has loaded other diagrams.
  const DiagramPtr& diagram(std::size_t i) const { return canvas.state()->diagrams()->at(i); }
  std::string firstId() const { return diagram(0)->id(); }
  InsertPosition top(int index = 0) const {
    // The root list of the first diagram at the given index; top(42) and top(-1) test how an
    // out-of-range index is clamped.
    return {firstId(), std::nullopt, InsertBranch::root, index};
  }
  // Loads a document of the given diagrams (an undo step, like opening a file).
  void load(std::vector<DiagramPtr> diagrams) {
    canvas.loadState(CanvasState::create(makeDiagramList(std::move(diagrams))));
  }
  // undo and redo publish, so a test that takes both counts reads published after calling this.
  int undoSteps() {
    // Counts by undoing everything and redoing it again.
    int steps = 0;
    while (canvas.canUndo()) {
      canvas.undo();
      ++steps;
    }
    for (int i = 0; i < steps; ++i) canvas.redo();
    return steps;
  }

  // Worked numbers from the tests: a view 400 wide gives new diagrams 320 wide, 230 gives 150, and
  // no view gives 400.
  std::optional<ViewInfo> view = ViewInfo{400, 1};  // logical width 400: new diagrams 320 wide
  CanvasNotifier canvas;
  int published = 0;
  Subscription subscription;
};

TEST_F(CanvasNotifierTest, StartsWithOneEmptyDiagramAndNoHistory) {
  ASSERT_EQ(canvas.state()->diagrams()->size(), 1u);
  EXPECT_EQ(diagram(0)->position(), (Point{40, 40}));
  EXPECT_EQ(diagram(0)->zIndex(), 1);
  EXPECT_EQ(diagram(0)->width(), 320);
  EXPECT_EQ(diagram(0)->title(), "Struktogramm");
  EXPECT_TRUE(diagram(0)->children()->empty());
  EXPECT_FALSE(canvas.canUndo());
  EXPECT_FALSE(canvas.canRedo());
}

// Fifty-one renames but a history of fifty: the fiftieth undo stops at the first rename, and one
// more undo publishes nothing.
TEST_F(CanvasNotifierTest, FiftyOneStepsLeaveExactlyFiftyUndos) {
  std::vector<CanvasStatePtr> after;
  for (int i = 0; i < 51; ++i) {
    canvas.renameDiagram(firstId(), std::to_string(i));
    after.push_back(canvas.state());
  }
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(canvas.canUndo());
    canvas.undo();
  }
  EXPECT_FALSE(canvas.canUndo());
  EXPECT_EQ(canvas.state(), after[0]);  // not the initial document
  const int before = published;
  canvas.undo();
  EXPECT_EQ(published, before);
  for (int i = 0; i < 50; ++i) canvas.redo();
  EXPECT_EQ(canvas.state(), after[50]);
  EXPECT_FALSE(canvas.canRedo());
}

// Only the edited diagram is rebuilt; the other two diagrams and the deep loop's child list keep
// their pointers.
TEST_F(CanvasNotifierTest, AnEditSharesEverythingItDoesNotRewrite) {
  const auto deep = block(T::loopWhile, "l", {.children = list({instruction("x")})});
  const auto other = DiagramModel::create({0, 0}, 2, 400, {.children = list({deep})});
  const auto last = DiagramModel::create({0, 0}, 3, 400);
  load({diagram(0), other, last});
  const auto before = canvas.state();
  const auto target = diagram(0);

  canvas.addElement(top(), instruction("neu"), kMaxElements);
  const auto& now = *canvas.state()->diagrams();
  EXPECT_NE(canvas.state()->diagrams(), before->diagrams());
  EXPECT_NE(now[0], target);
  EXPECT_EQ(now[0]->id(), target->id());
  EXPECT_EQ(now[1], other);
  EXPECT_EQ(now[2], last);
  EXPECT_EQ(now[1]->children()->at(0)->children(), deep->children());

  canvas.undo();
  // Undo returns the very state object published before, not an equal copy.
  EXPECT_EQ(canvas.state(), before);  // the snapshot is the very object published before
}

// Moving, raising, resizing, setting a width and setting a split keep the redo history; a text
// update clears it, even for an element id that is not there.
TEST_F(CanvasNotifierTest, UndoStepsClearRedoButOtherOperationsDoNot) {
  canvas.renameDiagram(firstId(), "a");
  canvas.undo();
  const std::string id = firstId();
  canvas.moveDiagram(id, {100, 100});
  canvas.bringToFrontOnSelect(id);
  canvas.resizeDiagram(id, 500);
  canvas.setDiagramWidth(id, 500);
  canvas.setAlternativeSplit(id, "none", 10);
  EXPECT_TRUE(canvas.canRedo());
  canvas.updateElementText(id, "none", "x");
  EXPECT_FALSE(canvas.canRedo());
}

// The move after the add has no step of its own: undo reverts it with the add, and redo restores
// both.
TEST_F(CanvasNotifierTest, UndoRevertsMovesMadeSinceTheLastStepAndRedoRestoresThem) {
  const auto element = instruction("a");
  ASSERT_TRUE(canvas.addElement(top(), element, kMaxElements));
  canvas.moveDiagram(firstId(), {300, 200});
  canvas.undo();
  EXPECT_TRUE(diagram(0)->children()->empty());
  EXPECT_EQ(diagram(0)->position(), (Point{40, 40}));
  canvas.redo();
  EXPECT_EQ(*diagram(0)->children(), std::vector<ElementPtr>{element});
  EXPECT_EQ(diagram(0)->position(), (Point{300, 200}));
}

// 500 + 498 = 998 elements across two diagrams, so one more is allowed and the one after is
// refused.
TEST_F(CanvasNotifierTest, BlockLimitCountsAllDiagrams) {
  std::vector<ElementPtr> many(500);
  for (auto& e : many) e = instruction();
  std::vector<ElementPtr> more(498);
  for (auto& e : more) e = instruction();
  load({DiagramModel::create({0, 0}, 1, 400, {.children = list(many)}),
        DiagramModel::create({0, 0}, 2, 400, {.children = list(more)})});

  EXPECT_TRUE(canvas.addElement(top(), instruction(), kMaxElements));  // the 999th
  const int steps = undoSteps();
  const auto state = canvas.state();
  const int before = published;
  // A refused add returns false, publishes nothing and records no step.
  EXPECT_FALSE(canvas.addElement(top(), instruction(), kMaxElements));
  EXPECT_EQ(canvas.state(), state);
  EXPECT_EQ(published, before);
  EXPECT_EQ(undoSteps(), steps);
}

// Index 42 clamps to the end and -1 to the front, giving c, a, b, each the very object passed in.
TEST_F(CanvasNotifierTest, AddElementClampsTheIndexAndInsertsTheGivenObject) {
  const auto a = instruction("a");
  canvas.addElement(top(), a, kMaxElements);
  const auto b = instruction("b");
  canvas.addElement(top(42), b, kMaxElements);
  const auto c = instruction("c");
  canvas.addElement(top(-1), c, kMaxElements);
  EXPECT_EQ(*diagram(0)->children(), (std::vector<ElementPtr>{c, a, b}));
}

// addDiagram keeps the given position as is, takes the highest z-index plus one (7 gives 8), and
// is refused once the count reaches the limit passed in: three diagrams against a limit of 3.
TEST_F(CanvasNotifierTest, AddDiagramStacksOnTopWithTheWidthOfTheMoment) {
  load({});
  view = ViewInfo{230, 1};
  const auto first = canvas.addDiagram({5, -7}, kMaxDiagrams);
  ASSERT_TRUE(first);
  EXPECT_EQ(diagram(0)->id(), *first);
  EXPECT_EQ(diagram(0)->zIndex(), 1);
  EXPECT_EQ(diagram(0)->position(), (Point{5, -7}));  // not clamped
  EXPECT_EQ(diagram(0)->width(), 150);

  load({DiagramModel::create({0, 0}, 3, 400), DiagramModel::create({0, 0}, 7, 400)});
  view.reset();
  canvas.addDiagram({0, 0}, kMaxDiagrams);
  EXPECT_EQ(diagram(2)->zIndex(), 8);
  EXPECT_EQ(diagram(2)->width(), 400);
  EXPECT_EQ(diagram(2)->title(), "Struktogramm");

  EXPECT_FALSE(canvas.addDiagram({0, 0}, 3));
  EXPECT_EQ(canvas.state()->diagrams()->size(), 3u);
}

// z-index saturates at the largest int64 rather than wrapping, for add, raise and paste alike.
TEST_F(CanvasNotifierTest, TheLargestZIndexDoesNotOverflow) {
  constexpr auto kTop = std::numeric_limits<std::int64_t>::max();
  load({DiagramModel::create({0, 0}, 0, 400), DiagramModel::create({0, 0}, kTop, 400)});
  canvas.addDiagram({0, 0}, kMaxDiagrams);
  EXPECT_EQ(diagram(2)->zIndex(), kTop);
  canvas.bringToFrontOnSelect(firstId());
  EXPECT_EQ(diagram(0)->zIndex(), kTop);
  canvas.pasteDiagrams({diagram(0)}, {0, 0});
  EXPECT_EQ(diagram(3)->zIndex(), kTop);
}

// Pasted diagrams start at the given point and step 24 px each (100, then 124), take z-indices
// after the highest (5 gives 6 and 7), and get new ids down to nested elements. The custom branch
// width is dropped, and a paste is one undo step; an empty paste records nothing.
TEST_F(CanvasNotifierTest, PasteDiagramsMakesFreshCopies) {
  const auto alt =
      block(T::alternative, "c", {.trueBranch = list({instruction("t")}), .customTrueWidth = 99.0});
  const auto a = DiagramModel::create({7, 7}, 1, 250, {.title = "A", .children = list({alt})});
  const auto b = DiagramModel::create({8, 8}, 2, 600, {.title = "B"});
  load({DiagramModel::create({0, 0}, 5, 400)});
  const int steps = undoSteps();

  canvas.pasteDiagrams({a, b}, {100, 100});
  ASSERT_EQ(canvas.state()->diagrams()->size(), 3u);
  const auto& pa = diagram(1);
  const auto& pb = diagram(2);
  EXPECT_EQ(pa->position(), (Point{100, 100}));
  EXPECT_EQ(pb->position(), (Point{124, 124}));
  EXPECT_EQ(pa->zIndex(), 6);
  EXPECT_EQ(pb->zIndex(), 7);
  EXPECT_EQ(pa->title(), "A");
  EXPECT_EQ(pb->width(), 600);
  EXPECT_NE(pa->id(), a->id());
  EXPECT_NE(pb->id(), b->id());
  const auto& pastedAlt = pa->children()->at(0);
  EXPECT_NE(pastedAlt->id(), alt->id());
  EXPECT_NE(pastedAlt->trueBranch()->at(0)->id(), alt->trueBranch()->at(0)->id());
  EXPECT_EQ(pastedAlt->customTrueWidth(), std::nullopt);
  EXPECT_EQ(undoSteps(), steps + 1);

  const auto state = canvas.state();
  canvas.pasteDiagrams({}, {0, 0});
  EXPECT_EQ(canvas.state(), state);
  EXPECT_EQ(undoSteps(), steps + 1);
}

// Moving clamps x up to 0 and y down to 12000.
TEST_F(CanvasNotifierTest, PositionsAndWidthsAreClamped) {
  const std::string id = firstId();
  canvas.moveDiagram(id, {-5, 13000});
  EXPECT_EQ(diagram(0)->position(), (Point{0, 12000}));

  struct Case {
    double asked;
    double fixed;
    double resized;  // content: a loop around a 300 wide word needs 340
  };
  canvas.addElement(top(), block(T::loopWhile, "", {.children = list({instruction("wide")})}),
                    kMaxElements);
  // setDiagramWidth clamps to 150..2000 whatever the content; resizeDiagram also keeps at least
  // the content width, 340 here. Asked 100: fixed 150, resized 340; asked 2500: both 2000.
  const Case cases[] = {{100, 150, 340}, {339, 339, 340}, {700, 700, 700}, {2500, 2000, 2000}};
  for (const auto& c : cases) {
    canvas.setDiagramWidth(id, c.asked);
    EXPECT_EQ(diagram(0)->width(), c.fixed) << c.asked;
    canvas.resizeDiagram(id, c.asked);
    EXPECT_EQ(diagram(0)->width(), c.resized) << c.asked;
  }
  canvas.setDiagramWidth(id, 100);
  EXPECT_EQ(diagram(0)->width(), 150);  // whatever the content
}

// NaN and both infinities are ignored by every numeric operation: nothing is published, no step is
// recorded and addDiagram returns false.
TEST_F(CanvasNotifierTest, NumbersThatAreNotFiniteChangeNothing) {
  const auto alt = block(T::alternative, "a");
  canvas.addElement(top(), alt, kMaxElements);
  const auto before = canvas.state();
  const int steps = undoSteps();
  const int publishedBefore = published;
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const std::string id = firstId();
  for (double bad : {kNaN, kInf, -kInf}) {
    SCOPED_TRACE(bad);
    canvas.moveDiagram(id, {bad, 10});
    canvas.moveDiagram(id, {10, bad});
    canvas.setDiagramWidth(id, bad);
    canvas.resizeDiagram(id, bad);
    canvas.setAlternativeSplit(id, alt->id(), bad);
    EXPECT_FALSE(canvas.addDiagram({bad, 0}, kMaxDiagrams));
    canvas.pasteDiagrams({diagram(0)}, {0, bad});
  }
  EXPECT_EQ(canvas.state(), before);
  EXPECT_EQ(published, publishedBefore);
  EXPECT_EQ(undoSteps(), steps);
}

// Content needs 3000 px, over the 2000 limit, so every resize lands on 2000, records no step and
// leaves the other diagram's pointer as it was.
TEST_F(CanvasNotifierTest, ResizeOfContentWiderThanTheLargestWidthStopsAtIt) {
  load({DiagramModel::create({0, 0}, 1, 400, {.children = list({instruction("huge")})}),
        DiagramModel::create({0, 0}, 2, 400)});
  const auto other = diagram(1);
  const int steps = undoSteps();
  for (double asked : {100.0, 1800.0, 5000.0}) {
    canvas.resizeDiagram(firstId(), asked);
    EXPECT_EQ(diagram(0)->width(), 2000) << asked;
  }
  EXPECT_EQ(diagram(1), other);
  EXPECT_EQ(undoSteps(), steps);
}

// Raising a diagram that ties for the top z-index, or one with an unknown id, changes and
// publishes nothing; raising the lowest gives it 9 + 1 = 10, shares the others, and records no
// step.
TEST_F(CanvasNotifierTest, BringToFrontRaisesOnlyWhenNotAlreadyOnTop) {
  load({DiagramModel::create({0, 0}, 4, 400), DiagramModel::create({0, 0}, 9, 400),
        DiagramModel::create({0, 0}, 9, 400)});
  const auto state = canvas.state();
  const int before = published;
  canvas.bringToFrontOnSelect(diagram(2)->id());  // ties with another on top: nothing
  canvas.bringToFrontOnSelect("missing");
  EXPECT_EQ(canvas.state(), state);
  EXPECT_EQ(published, before);

  const int steps = undoSteps();
  canvas.bringToFrontOnSelect(firstId());
  EXPECT_EQ(diagram(0)->zIndex(), 10);
  EXPECT_EQ(diagram(1), state->diagrams()->at(1));
  EXPECT_EQ(diagram(2), state->diagrams()->at(2));
  EXPECT_EQ(undoSteps(), steps);

  load({});
  canvas.bringToFrontOnSelect("any");  // no diagrams: nothing
}

// Deleting all diagrams from an empty document records no step; the earlier delete still undoes to
// the full state.
TEST_F(CanvasNotifierTest, DeleteAllDiagramsRecordsAStepOnlyWhenThereWereAny) {
  canvas.addDiagram({0, 0}, kMaxDiagrams);
  const auto full = canvas.state();
  canvas.deleteAllDiagrams();
  EXPECT_TRUE(canvas.state()->diagrams()->empty());
  const auto empty = canvas.state();
  const int steps = undoSteps();
  canvas.deleteAllDiagrams();
  EXPECT_EQ(canvas.state(), empty);
  EXPECT_EQ(undoSteps(), steps);
  canvas.undo();
  EXPECT_EQ(canvas.state(), full);
}

// Unlike the cases above, these operations publish a new state object and record a step even when
// nothing visible changes.
TEST_F(CanvasNotifierTest, UnchangedValuesAndUnknownIdsStillRecordAStep) {
  const auto element = instruction("same");
  canvas.addElement(top(), element, kMaxElements);
  const std::string id = firstId();
  struct Step {
    const char* name;
    std::function<void()> run;
  };
  const Step steps[] = {
      {"rename to the same title", [&] { canvas.renameDiagram(id, "Struktogramm"); }},
      {"same text", [&] { canvas.updateElementText(id, element->id(), "same"); }},
      {"delete a missing block", [&] { canvas.deleteElement(id, "missing"); }},
      {"delete a missing diagram", [&] { canvas.deleteDiagram("missing"); }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    const auto state = canvas.state();
    const int before = undoSteps();
    const int publishedBefore = published;
    step.run();
    EXPECT_NE(canvas.state(), state);
    EXPECT_EQ(published, publishedBefore + 1);
    EXPECT_EQ(undoSteps(), before + 1);
  }
}

// Each edit goes to the first of two diagrams; the second stays empty, and the remaining one after
// the delete has a different id.
TEST_F(CanvasNotifierTest, EditsReachTheirDiagramOnly) {
  canvas.addDiagram({0, 0}, kMaxDiagrams);
  const std::string id = firstId();
  const auto alt = block(T::alternative, "c", {.trueBranch = list({instruction("t")})});
  canvas.addElement(top(), alt, kMaxElements);
  canvas.addElement({id, alt->id(), InsertBranch::falseBranch, 0}, instruction("f"), kMaxElements);
  // setAlternativeSplit keeps 5000 as given, unlike diagram widths.
  canvas.setAlternativeSplit(id, alt->id(), 5000);  // not limited here
  canvas.updateElementText(id, alt->id(), "neu");
  auto now = diagram(0)->children()->at(0);
  EXPECT_EQ(now->text(), "neu");
  EXPECT_EQ(now->customTrueWidth(), 5000);
  EXPECT_EQ(now->falseBranch()->size(), 1u);
  canvas.deleteElement(id, now->trueBranch()->at(0)->id());
  EXPECT_TRUE(diagram(0)->children()->at(0)->trueBranch()->empty());
  canvas.renameDiagram(id, "");
  EXPECT_EQ(diagram(0)->title(), "");
  EXPECT_TRUE(diagram(1)->children()->empty());

  canvas.deleteDiagram(id);
  ASSERT_EQ(canvas.state()->diagrams()->size(), 1u);
  EXPECT_NE(firstId(), id);
}

// `levels` loops, each inside the one before; `innermost` gets the deepest one.
ElementPtr loopChain(int levels, ElementPtr* innermost = nullptr) {
  ElementPtr chain = block(T::loopWhile, "l");
  if (innermost) *innermost = chain;
  // Each pass wraps the chain so far in a new loop, so the first loop built ends up deepest.
  for (int i = 1; i < levels; ++i) chain = block(T::loopWhile, "l", {.children = list({chain})});
  return chain;
}

TEST_F(CanvasNotifierTest, NothingNestsDeeperThanTheDocumentsThatOpen) {
  ElementPtr innermost;
  // kMaxElementDepth - 2 levels leaves room for a two-level chain inside the innermost loop.
  const ElementPtr chain = loopChain(kMaxElementDepth - 2, &innermost);
  load({DiagramModel::create({0, 0}, 1, 400, {.children = list({chain})}),
        DiagramModel::create({0, 0}, 2, 400)});
  const InsertPosition deepest{firstId(), innermost->id(), InsertBranch::loopBody, 0};
  // A chain of two levels at the bottom reaches the bound exactly.
  ElementPtr bottom;
  ASSERT_TRUE(canvas.addElement(deepest, loopChain(2, &bottom), kMaxElements));
  // A round trip through JSON shows that a document at this depth is one a reopened file can hold.
  const auto reopened = CanvasState::fromJson(Json::parse(canvas.state()->toJson().dump()));
  EXPECT_EQ(nestingDepth(reopened->diagrams()->at(0)->children()), kMaxElementDepth);

  // One level more is refused like a block over the limit: nothing changes.
  const auto atBound = canvas.state();
  const int steps = undoSteps();
  const int publishedBefore = published;
  EXPECT_FALSE(canvas.addElement({firstId(), bottom->id(), InsertBranch::loopBody, 0},
                                 instruction(), kMaxElements));
  // The whole chain copied into the deepest loop would nest far past the bound and is refused the
  // same way.
  EXPECT_FALSE(canvas.addElement(deepest, chain->deepCopy(), kMaxElements));
  // A diagram as deep as the bound pastes; one level deeper does not.
  canvas.pasteDiagrams({DiagramModel::create({0, 0}, 1, 400,
                                             {.children = list({loopChain(kMaxElementDepth + 1)})})},
                       {0, 0});
  EXPECT_EQ(canvas.state(), atBound);
  EXPECT_EQ(published, publishedBefore);
  EXPECT_EQ(undoSteps(), steps);
  // diagram(0) is exactly at the bound, so it pastes as a third diagram.
  canvas.pasteDiagrams({diagram(0)}, {0, 0});
  EXPECT_EQ(canvas.state()->diagrams()->size(), 3u);

  // The top level of another diagram takes the whole chain again.
  canvas.undo();
  // At the root of the empty second diagram the chain fits the depth bound; the element limit of
  // twice the bound leaves room for the chain, so only depth is tested.
  EXPECT_TRUE(canvas.addElement({diagram(1)->id(), std::nullopt, InsertBranch::root, 0},
                                chain->deepCopy(), 2 * kMaxElementDepth));
}

// loadState publishes the given object unchanged, with a width of 3 below the usual 150 minimum,
// and records a step that undo reverts.
TEST_F(CanvasNotifierTest, LoadStatePublishesTheGivenDocumentAndCanBeUndone) {
  const auto before = canvas.state();
  const auto opened = CanvasState::create(makeDiagramList({DiagramModel::create({1, 2}, 9, 3)}));
  canvas.loadState(opened);
  EXPECT_EQ(canvas.state(), opened);  // unchanged, no clamp
  canvas.undo();
  EXPECT_EQ(canvas.state(), before);
}

}  // namespace
}  // namespace korvi
