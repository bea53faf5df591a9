/*
 * Tests EditorCommands, which joins the canvas, UI-state and clipboard holders into user actions:
 * palette drops, block paste with cut handling, copying the focused block, paste-mode toggles,
 * opening documents, in-place text edits, and diagram deletion and selection. The fixture listens
 * to all three holders and appends each holder's name when it publishes, so tests can check which
 * holders published and in what order. Undo-history length is read through testing::undoSteps and
 * offset by historyBase, so step counts start after setup.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "models/lookup.h"
#include "providers/canvas_provider.h"
#include "providers/clipboard_provider.h"
#include "providers/editor_commands.h"
#include "providers/element_tree_ops.h"
#include "providers/ui_state_provider.h"
#include "test_support.h"

namespace korvi {
namespace {

using namespace korvi::testing;

// Three diagrams A, B, C; B holds a loop with one instruction inside, then an
// alternative whose false branch holds one instruction.
class EditorCommandsTest : public ::testing::Test {
 protected:
  // Diagram indices 0, 1 and 2 are A, B and C in the order given here; only B has blocks, with
  // loop and alt at its root.
  EditorCommandsTest() {
    inner = instruction("innen");
    loop = block(T::loopWhile, "l", {.children = list({inner})});
    falseLeaf = instruction("f");
    alt = block(T::alternative, "c", {.falseBranch = list({falseLeaf})});
    canvas.loadState(CanvasState::create(makeDiagramList(
        {DiagramModel::create({0, 0}, 1, 300, {.title = "A"}),
         DiagramModel::create({0, 0}, 2, 300, {.title = "B", .children = list({loop, alt})}),
         DiagramModel::create({0, 0}, 3, 300, {.title = "C"})})));
    // Each listener records only the holder's name, so the log shows the publish order across all
    // three holders.
    subscriptions.push_back(canvas.listen([this](auto&&...) { log.push_back("canvas"); }));
    subscriptions.push_back(ui.listen([this](auto&&...) { log.push_back("ui"); }));
    subscriptions.push_back(clipboard.listen([this](auto&&...) { log.push_back("clipboard"); }));
    historyBase = undoSteps();
  }

  std::string id(std::size_t i) const { return canvas.state()->diagrams()->at(i)->id(); }
  const DiagramPtr& diagram(std::size_t i) const { return canvas.state()->diagrams()->at(i); }
  const UIState& uiState() const { return *ui.state(); }
  // Targets the root list of diagram i with no parent block; index 0 puts the new block at the
  // front.
  InsertPosition topOf(std::size_t i, int index = 0) const {
    return {id(i), std::nullopt, InsertBranch::root, index};
  }
  // Undo steps made since the fixture was set up.
  int stepsMade() { return undoSteps() - historyBase; }
  // Also clears the log, so any check of the log must come before a call to stepsMade().
  int undoSteps() {
    const int steps = testing::undoSteps(canvas);
    log.clear();
    return steps;
  }
  // Fills diagram A up to the block limit.
  void fillToTheLimit() {
    // Replaces A's children, which drops blocks added earlier in a test. A gets as many
    // instructions as make A plus B's nested total reach kMaxElements, and C is empty, so the
    // document sits exactly at the limit.
    std::vector<ElementPtr> many(kMaxElements - countAllElements(diagram(1)->children()));
    for (auto& e : many) e = instruction();
    canvas.loadState(canvas.state()->copyWith(makeDiagramList(
        {diagram(0)->copyWith({.children = list(many)}), diagram(1), diagram(2)})));
    // Rebasing makes stepsMade() count only the steps taken after the fill.
    historyBase = undoSteps();
  }

  CanvasNotifier canvas;
  UIStateNotifier ui;
  ClipboardNotifier clipboard;
  EditorCommands commands{canvas, ui, clipboard};
  ElementPtr inner, loop, falseLeaf, alt;
  std::vector<std::string> log;  // which holder published, in order
  std::vector<Subscription> subscriptions;
  int historyBase = 0;
};

TEST_F(EditorCommandsTest, APaletteDropAddsTheKindsDefaultBlockThenEndsTheDrag) {
  const struct {
    T kind;
    const char* text;
  } cases[] = {{T::instruction, "Anweisung"},
               {T::loopWhile, "Wiederhole solange ..."},
               {T::loopDoWhile, "Wiederhole bis ..."},
               {T::alternative, "Bedingung"},
               {T::functionCall, "Aufruf: funktion()"}};
  // Each drop goes to the front of A, so front() is always the block just added.
  for (const auto& c : cases) {
    ui.startSidebarDrag();
    log.clear();
    EXPECT_TRUE(commands.dropPaletteBlock(topOf(0), c.kind));
    const ElementPtr added = diagram(0)->children()->front();
    EXPECT_EQ(added->type(), c.kind);
    EXPECT_EQ(added->text(), c.text);
    EXPECT_FALSE(uiState().isDraggingFromSidebar());
    // The canvas publishes before the UI state: the block is inserted, then the drag ends.
    EXPECT_EQ(log, (std::vector<std::string>{"canvas", "ui"})) << c.text;
  }
  // Each of the five drops is exactly one undo step.
  EXPECT_EQ(stepsMade(), 5);

  // At the limit nothing is added, and the drag is left to the palette to end.
  fillToTheLimit();
  ui.startSidebarDrag();
  log.clear();
  // At the limit the drop into C is refused, whatever the block kind.
  EXPECT_FALSE(commands.dropPaletteBlock(topOf(2), T::instruction));
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(uiState().isDraggingFromSidebar());
}

TEST_F(EditorCommandsTest, PasteOfACopiedOrACutBlock) {
  enum class Slot { none, copied, cut, diagram };
  const struct {
    const char* name;
    Slot slot;
    bool pasted;
    int steps;
    bool clipboardEmptied;
    std::vector<std::string> publishes;
  } cases[] = {
      {"empty clipboard", Slot::none, false, 0, false, {}},
      {"a diagram on the clipboard", Slot::diagram, false, 0, false, {}},
      {"copied", Slot::copied, true, 1, false, {"canvas", "ui"}},
      {"cut: insert, then delete the source", Slot::cut, true, 2, true,
       {"canvas", "canvas", "clipboard", "ui"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing first means the "empty clipboard" case starts from an empty slot, and each other
    // case fills the slot fresh.
    clipboard.clear();
    if (c.slot == Slot::copied) clipboard.copy(loop, id(1));
    if (c.slot == Slot::cut) clipboard.cut(loop, id(1));
    if (c.slot == Slot::diagram) clipboard.copyDiagram(diagram(0));
    ui.enterPasteMode();
    // Reading the history here also empties the log, so the log afterwards holds only what
    // pasteBlock published.
    const int before = stepsMade();
    const ClipboardStatePtr slot = clipboard.state();

    EXPECT_EQ(commands.pasteBlock(topOf(2)), c.pasted);
    EXPECT_EQ(log, c.publishes);
    EXPECT_EQ(stepsMade() - before, c.steps);
    EXPECT_EQ(uiState().isPasteMode(), !c.pasted);
    // A copied slot stays the same object, so it can be pasted again; a cut slot is emptied once
    // its source is deleted.
    EXPECT_EQ(clipboard.state(), c.clipboardEmptied ? ClipboardState::empty() : slot);
    if (!c.pasted) continue;
    // A fresh copy lands in C, every id new.
    const ElementPtr copy = diagram(2)->children()->front();
    EXPECT_EQ(copy->text(), "l");
    EXPECT_NE(copy->id(), loop->id());
    // The pasted block differs even from the clipboard's own stored copy, so each paste makes
    // another deep copy.
    EXPECT_NE(copy->id(), slot->copiedElements()->front()->id());
    EXPECT_NE(copy->children()->front()->id(), inner->id());
    EXPECT_EQ(findElement(diagram(1)->children(), loop->id()) == nullptr, c.slot == Slot::cut);
    // A cut paste is two undo steps, insert then delete, so undoing the delete comes first.
    if (c.slot == Slot::cut) {
      // The first undo brings the cut block back, the copy stays.
      canvas.undo();
      EXPECT_TRUE(findElement(diagram(1)->children(), loop->id()));
      EXPECT_EQ(diagram(2)->children()->size(), 1u);
      canvas.undo();
    } else {
      canvas.undo();
    }
    // After the undos C is empty again, so the next case starts from the same document.
    EXPECT_TRUE(diagram(2)->children()->empty());
  }
}

TEST_F(EditorCommandsTest, APasteIsRefusedInsideTheCutBlockAndAtTheLimit) {
  const InsertPosition intoLoop{id(1), loop->id(), InsertBranch::loopBody, 0};
  const InsertPosition besideLoop{id(1), std::nullopt, InsertBranch::root, 2};
  const InsertPosition intoAlt{id(1), alt->id(), InsertBranch::trueBranch, 0};
  const struct {
    const char* name;
    bool cut;
    ElementPtr source;
    InsertPosition at;
    bool pasted;
  } cases[] = {
      {"cut loop into its own body", true, loop, intoLoop, false},
      {"cut alternative into its own branch", true, alt, intoAlt, false},
      {"copied loop into its own body", false, loop, intoLoop, true},
      {"cut loop beside itself", true, loop, besideLoop, true},
      {"cut loop into the alternative next to it", true, loop, intoAlt, true},
  };
  // The slot is not cleared between cases; each case's cut or copy replaces it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.cut) {
      clipboard.cut(c.source, id(1));
    } else {
      clipboard.copy(c.source, id(1));
    }
    ui.enterPasteMode();
    const CanvasStatePtr document = canvas.state();
    EXPECT_EQ(commands.pasteBlock(c.at), c.pasted);
    // A refused paste leaves the canvas state pointer untouched.
    EXPECT_EQ(canvas.state() == document, !c.pasted);
    EXPECT_EQ(uiState().isPasteMode(), !c.pasted);
    if (c.pasted) {
      // Undoing restores the fixture document: a cut needs two undos, a copy one.
      for (int i = 0; i < (c.cut ? 2 : 1); ++i) canvas.undo();
    }
  }

  fillToTheLimit();
  clipboard.copy(inner, id(1));
  ui.enterPasteMode();
  log.clear();
  // At the limit the paste is refused before anything publishes, and paste mode stays on.
  EXPECT_FALSE(commands.pasteBlock(topOf(2)));
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(uiState().isPasteMode());
}

// The position lands in the cut block only for a cut slot, in the source diagram, with the parent
// being the cut block itself or a block nested in it (inner). The root list of a, another loop,
// the same parent id in diagram b and a copied slot all give false.
TEST(PasteLandsInCutBlock, OnlyListsInsideTheCutBlockOfItsOwnDiagram) {
  const ElementPtr deep = instruction("tief");
  const ElementPtr inner = block(T::loopWhile, "innen", {.children = list({deep})});
  const ElementPtr cut = block(T::loopWhile, "aussen", {.children = list({inner})});
  const ElementPtr other = block(T::loopWhile, "andere");
  const DiagramPtr a = DiagramModel::create({0, 0}, 1, 300, {.children = list({cut, other})});
  const DiagramPtr b = DiagramModel::create({0, 0}, 2, 300, {});
  const CanvasStatePtr canvas = CanvasState::create(makeDiagramList({a, b}));
  const ClipboardStatePtr clip = ClipboardState::withElement(cut->deepCopy(), true, a->id(), cut->id());
  const ClipboardStatePtr copied = ClipboardState::withElement(cut->deepCopy(), false, a->id(), cut->id());
  struct Case {
    InsertPosition position;
    // Points at one of the two local clipboard states, so each case can pick the cut or the copied
    // one.
    const ClipboardStatePtr* clipboard;
    bool lands;
  };
  const Case cases[] = {
      {{a->id(), cut->id(), InsertBranch::loopBody, 0}, &clip, true},
      {{a->id(), inner->id(), InsertBranch::loopBody, 1}, &clip, true},
      {{a->id(), std::nullopt, InsertBranch::root, 0}, &clip, false},
      {{a->id(), other->id(), InsertBranch::loopBody, 0}, &clip, false},
      {{b->id(), cut->id(), InsertBranch::loopBody, 0}, &clip, false},
      {{a->id(), cut->id(), InsertBranch::loopBody, 0}, &copied, false},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // Called statically on plain states, with no holders involved.
    EXPECT_EQ(EditorCommands::pasteLandsInCutBlock(*canvas, **cases[i].clipboard, cases[i].position),
              cases[i].lands)
        << i;
  }
}

TEST_F(EditorCommandsTest, CopyFocusedBlockFindsItAtAnyDepthOfItsDiagram) {
  const auto focusAndCopy = [&](std::optional<std::string> element,
                                std::optional<std::string> inDiagram) {
    ui.setFocusedElement(element, inDiagram);
    log.clear();
    commands.copyFocusedBlock();
  };
  // With no focused element the command publishes nothing.
  focusAndCopy(std::nullopt, std::nullopt);  // nothing was edited yet
  EXPECT_TRUE(log.empty());

  // A diagram is put in the slot first, so the next assertions show that copying a block replaces
  // it.
  clipboard.copyDiagram(diagram(0));
  focusAndCopy(falseLeaf->id(), id(1));  // in an alternative's false branch
  EXPECT_EQ(log, std::vector<std::string>{"clipboard"});
  ASSERT_TRUE(clipboard.state()->hasElement());
  EXPECT_FALSE(clipboard.state()->hasDiagram());
  // Even for a copy, the source element's id is kept in cutElementIds.
  EXPECT_EQ(clipboard.state()->cutElementIds(), std::vector<std::string>{falseLeaf->id()});
  EXPECT_EQ(clipboard.state()->sourceDiagramId(), id(1));

  focusAndCopy(inner->id(), id(1));  // inside a loop
  EXPECT_EQ(clipboard.state()->cutElementIds(), std::vector<std::string>{inner->id()});

  // Each of the following focus cases fails to find the block, so the slot must remain this exact
  // object.
  const ClipboardStatePtr kept = clipboard.state();
  focusAndCopy(inner->id(), id(0));  // the block is not in that diagram
  focusAndCopy(inner->id(), "gone");
  canvas.deleteElement(id(1), loop->id());
  focusAndCopy(inner->id(), id(1));  // deleted with its loop
  EXPECT_EQ(clipboard.state(), kept);
}

TEST_F(EditorCommandsTest, PasteModeToggles) {
  using Action = void (EditorCommands::*)();
  const struct {
    const char* name;
    Action action;
    bool blockCopied;
    bool before;
    bool after;
    bool publishes;
  } cases[] = {
      {"Ctrl+V turns it on", &EditorCommands::togglePasteModeIfBlockCopied, true, false, true, true},
      {"Ctrl+V turns it off", &EditorCommands::togglePasteModeIfBlockCopied, true, true, false, true},
      {"Ctrl+V without a block", &EditorCommands::togglePasteModeIfBlockCopied, false, false, false,
       false},
      {"toolbar on", &EditorCommands::togglePasteMode, true, false, true, true},
      {"toolbar off", &EditorCommands::togglePasteMode, true, true, false, true},
      {"Escape ends it", &EditorCommands::leavePasteMode, true, true, false, true},
      {"Escape with it off", &EditorCommands::leavePasteMode, true, false, false, false},
      {"block menu", &EditorCommands::enterPasteMode, true, false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clipboard.clear();
    // Without a copied block the slot holds a diagram, so it is not simply empty.
    if (c.blockCopied) {
      clipboard.copy(inner, id(1));
    } else {
      clipboard.copyDiagram(diagram(0));
    }
    // Sets the starting mode before the log is cleared, so only the action's own publish is
    // counted.
    c.before ? ui.enterPasteMode() : ui.exitPasteMode();
    log.clear();
    (commands.*c.action)();
    EXPECT_EQ(uiState().isPasteMode(), c.after);
    // A case that changes the mode publishes exactly once; a case that leaves the mode as it was
    // publishes nothing.
    EXPECT_EQ(log.size(), c.publishes ? 1u : 0u);
  }
}

TEST_F(EditorCommandsTest, OpeningADocumentSelectsItsFirstDiagram) {
  const auto opened = CanvasState::create(makeDiagramList(
      {DiagramModel::create({0, 0}, 5, 300), DiagramModel::create({0, 0}, 9, 300)}));
  commands.openDocument(opened);
  EXPECT_EQ(canvas.state(), opened);
  EXPECT_EQ(uiState().selectedDiagramId(), opened->diagrams()->front()->id());
  // The new state is loaded before the UI selects its first diagram, and this counts as one undo
  // step.
  EXPECT_EQ(log, (std::vector<std::string>{"canvas", "ui"}));
  EXPECT_EQ(stepsMade(), 1);

  // An empty document leaves nothing selected but still adds a step; a null document publishes
  // nothing and adds no step, so the total is 2.
  commands.openDocument(CanvasState::create());
  EXPECT_EQ(uiState().selectedDiagramId(), std::nullopt);
  log.clear();
  commands.openDocument(nullptr);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(stepsMade(), 2);
}

TEST_F(EditorCommandsTest, EditingABlockInPlace) {
  const std::string b = id(1);
  // Returns the diagram's width, 300, which is what cancelBlockEdit later restores; an unknown
  // diagram gives nullopt.
  EXPECT_EQ(commands.beginBlockEdit(b, inner->id()), 300);
  EXPECT_EQ(uiState().selectedDiagramId(), b);
  EXPECT_EQ(uiState().focusedElementId(), inner->id());
  EXPECT_EQ(uiState().focusedDiagramId(), b);
  EXPECT_TRUE(uiState().isEditingElement());
  // The highest z-index was C's 3, so B is raised to 3 + 1 = 4.
  EXPECT_EQ(diagram(1)->zIndex(), 4);  // raised above C
  // Three UI publishes come first, then the single canvas publish for the raise.
  EXPECT_EQ(log, (std::vector<std::string>{"ui", "ui", "ui", "canvas"}));
  EXPECT_EQ(commands.beginBlockEdit("gone", inner->id()), std::nullopt);

  // Typing widens, never narrows; none of it is an undo step.
  commands.widenForTypedText(b, 250);
  EXPECT_EQ(diagram(1)->width(), 300);
  commands.widenForTypedText(b, 420);
  EXPECT_EQ(diagram(1)->width(), 420);
  // Cancelling puts back the width passed in and clears the editing flag.
  commands.cancelBlockEdit(b, 300);
  EXPECT_EQ(diagram(1)->width(), 300);
  EXPECT_FALSE(uiState().isEditingElement());
  EXPECT_EQ(stepsMade(), 0);

  // A commit is an undo step, also for an unchanged text; the flag goes off first.
  ui.startEditingElement();
  log.clear();
  // With the flag on and true passed, the UI publishes before the canvas.
  commands.commitBlockText(b, inner->id(), "innen", true);
  EXPECT_EQ(log, (std::vector<std::string>{"ui", "canvas"}));
  EXPECT_FALSE(uiState().isEditingElement());
  log.clear();
  // With the flag already off and false passed, only the canvas publishes, and the text is
  // replaced.
  commands.commitBlockText(b, inner->id(), "neu", false);
  EXPECT_EQ(log, std::vector<std::string>{"canvas"});
  EXPECT_EQ(findElement(diagram(1)->children(), inner->id())->text(), "neu");
  EXPECT_EQ(stepsMade(), 2);
}

TEST_F(EditorCommandsTest, EndingAnOpenEditReleasesTheFocusFirst) {
  std::vector<std::string> steps;
  // Records whether editing was still on when release ran, which shows that focus is released
  // before the flag clears.
  const auto release = [&] {
    steps.push_back(uiState().isEditingElement() ? "focus (editing)" : "focus (not editing)");
  };
  ui.setFocusedElement(inner->id(), id(1));
  log.clear();

  // Without an open edit, release is not called and nothing publishes.
  commands.endOpenEdit(release);  // nothing is edited
  EXPECT_TRUE(steps.empty());
  EXPECT_TRUE(log.empty());

  ui.startEditingElement();
  // A tap on the block being edited keeps the edit open and returns false.
  EXPECT_FALSE(commands.endOtherBlockEdit(inner->id(), release));  // a tap on the edited block
  EXPECT_TRUE(uiState().isEditingElement());
  EXPECT_TRUE(commands.endOtherBlockEdit(falseLeaf->id(), release));
  EXPECT_FALSE(uiState().isEditingElement());
  EXPECT_EQ(steps, std::vector<std::string>{"focus (editing)"});

  // A press on a diagram: the edit ends, then C is selected and raised; no undo step.
  ui.startEditingElement();
  log.clear();
  commands.pressDiagram(id(0), release);
  EXPECT_EQ(steps, (std::vector<std::string>{"focus (editing)", "focus (editing)"}));
  EXPECT_FALSE(uiState().isEditingElement());
  EXPECT_EQ(uiState().selectedDiagramId(), id(0));
  // B and C hold 2 and 3 here, so A is raised to 4.
  EXPECT_EQ(diagram(0)->zIndex(), 4);
  EXPECT_EQ(log, (std::vector<std::string>{"ui", "ui", "canvas"}));
  EXPECT_EQ(stepsMade(), 0);
}

TEST_F(EditorCommandsTest, DeletingADiagramSelectsTheOneBeforeIt) {
  const struct {
    std::size_t deleted;
    std::size_t selected;  // index before the delete
  } cases[] = {{0, 1}, {1, 0}, {2, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.deleted);
    const std::string deleted = id(c.deleted);
    const std::string expected = id(c.selected);
    commands.deleteDiagramAndReselect(deleted);
    EXPECT_FALSE(findDiagram(canvas.state()->diagrams(), deleted));
    EXPECT_EQ(uiState().selectedDiagramId(), expected);
    EXPECT_EQ(log, (std::vector<std::string>{"canvas", "ui"}));
    EXPECT_EQ(stepsMade(), 1);
    // Undoing restores all three diagrams, so each case starts from A, B and C.
    canvas.undo();
    log.clear();
  }
  // Deleting index 0 three times removes every diagram, leaving no selection.
  commands.deleteDiagramAndReselect(id(0));
  commands.deleteDiagramAndReselect(id(0));
  commands.deleteDiagramAndReselect(id(0));
  EXPECT_TRUE(canvas.state()->diagrams()->empty());
  EXPECT_EQ(uiState().selectedDiagramId(), std::nullopt);
}

TEST_F(EditorCommandsTest, TapsAndTheMenuOnTheCanvas) {
  // A tap in paste mode leaves it and keeps the selection; an open edit ends first.
  ui.selectDiagram(id(1));
  ui.enterPasteMode();
  ui.startEditingElement();
  bool released = false;
  // The release runs, paste mode and the edit both end, and the selection is kept.
  commands.tapCanvas([&] { released = true; });
  EXPECT_TRUE(released);
  EXPECT_FALSE(uiState().isPasteMode());
  EXPECT_FALSE(uiState().isEditingElement());
  EXPECT_EQ(uiState().selectedDiagramId(), id(1));
  log.clear();
  // An empty function is passed as the release: with diagrams present and no mode to leave, the
  // tap changes nothing.
  commands.tapCanvas({});  // diagrams there: nothing
  EXPECT_TRUE(log.empty());

  commands.newDiagram({70, 80});
  EXPECT_EQ(canvas.state()->diagrams()->size(), 4u);
  // The new diagram is appended at index 3 and selected.
  EXPECT_EQ(uiState().selectedDiagramId(), id(3));
  clipboard.copyDiagram(diagram(1));
  commands.pasteDiagram({10, 20});
  // The pasted diagram keeps B's title and is appended at index 4; together with newDiagram that
  // makes two undo steps.
  EXPECT_EQ(diagram(4)->title(), "B");
  EXPECT_EQ(uiState().selectedDiagramId(), id(4));
  EXPECT_EQ(stepsMade(), 2);

  commands.deleteAllDiagrams();
  EXPECT_TRUE(canvas.state()->diagrams()->empty());
  EXPECT_EQ(uiState().selectedDiagramId(), std::nullopt);
  ui.selectDiagram("stale");
  // With no diagrams left, a tap drops even a selection that names no diagram.
  commands.tapCanvas({});  // no diagrams: the selection goes
  EXPECT_EQ(uiState().selectedDiagramId(), std::nullopt);
  commands.selectFirstIfNoneSelected();  // nothing to select
  EXPECT_EQ(uiState().selectedDiagramId(), std::nullopt);
}

TEST_F(EditorCommandsTest, TheCanvasKeepsADiagramSelected) {
  // With nothing selected, the first diagram is proposed.
  EXPECT_EQ(commands.diagramToReselect(*canvas.state()), id(0));  // none selected
  commands.selectFirstIfNoneSelected();
  EXPECT_EQ(uiState().selectedDiagramId(), id(0));
  ui.selectDiagram(id(2));
  commands.selectFirstIfNoneSelected();  // one is selected: it stays
  EXPECT_EQ(uiState().selectedDiagramId(), id(2));
  // A selection that still exists needs no reselection.
  EXPECT_EQ(commands.diagramToReselect(*canvas.state()), std::nullopt);
  canvas.deleteDiagram(id(2));
  // Once the selected diagram is deleted, the first diagram is proposed again; an empty document
  // proposes none.
  EXPECT_EQ(commands.diagramToReselect(*canvas.state()), id(0));
  EXPECT_EQ(commands.diagramToReselect(*CanvasState::create()), std::nullopt);
}

TEST_F(EditorCommandsTest, APointerReleaseEndsOnlyARunningPaletteDrag) {
  // With no drag running, nothing publishes.
  commands.endPaletteDragIfRunning();
  EXPECT_TRUE(log.empty());
  commands.startPaletteDrag();
  commands.endPaletteDragIfRunning();
  EXPECT_FALSE(uiState().isDraggingFromSidebar());
  commands.finishPaletteDrag();  // the palette's own end publishes again
  // The start and the conditional end publish once each, and finishPaletteDrag publishes again
  // although the drag is already off.
  EXPECT_EQ(log.size(), 3u);
}

// The commands holder from the scope works on the scope's own clipboard and UI holders, so a copy
// through one is visible to the other.
TEST(EditorCommandsProviderTest, WorksOnTheScopesHolders) {
  ProviderScope scope;
  scope.read(clipboardProvider).copy(instruction("x"), "d");
  scope.read(editorCommandsProvider).togglePasteModeIfBlockCopied();
  EXPECT_TRUE(scope.read(uiStateProvider).state()->isPasteMode());
}

}  // namespace
}  // namespace korvi
