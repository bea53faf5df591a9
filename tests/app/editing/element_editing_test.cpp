/*
 * Tests a block's in-place text editing in a real, shown scene. Each test opens an edit by a mouse
 * click on the block or by the probe's touch tap, then types, presses keys, moves focus or changes
 * the canvas and UI state directly. It then checks the edit's flags, where the editor sits inside
 * the block's view, the diagram's width and text, and the undo history. A mouse open gives the
 * text field focus and a touch open does not, and several tests rely on that difference. The
 * loaded canvas state is kept so a test can check by pointer that one undo returns exactly to it.
 */
#include "editing_fixture.h"

#include <QPainter>

#include "widgets/elements/alternative_widget.h"
#include "widgets/elements/element_text_metrics.h"
#include "widgets/elements/loop_widgets.h"
#include "widgets/elements/text_blocks.h"

namespace korvi {
namespace {

using namespace korvi::testing;
using Mode = ElementEditing::InputMode;

// Diagram 0 holds two instructions and a while loop with one inner instruction, at the default
// position (20,20) and width 300. Diagram 1 holds one instruction at (500,20), so opens can move
// between diagrams.
class ElementEditingTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    load({diagramAt({block(Type::instruction, "Anweisung"), block(Type::instruction, "zweite"),
                     block(Type::loopWhile, "Wiederhole solange ...", {block(Type::instruction, "innen")})}),
          diagramAt({block(Type::instruction, "drüben")}, {500, 20})});
    // Pointer to the state right after the load. Tests compare canvas().state() against it to
    // prove that a single undo restores the start and nothing more.
    loaded = canvas().state();
  }
  // Read from the current canvas state on each call, so it shows any widening made while typing.
  double width(std::size_t d = 0) { return diagram(d)->width(); }

  CanvasStatePtr loaded;
};

TEST_F(ElementEditingTest, MouseTapOpensTheEditorInPlaceWithFocus) {
  ElementEditing& e = openByMouse(0, 0);
  ASSERT_TRUE(e.isEditing());
  EXPECT_EQ(e.inputMode(), Mode::editing);
  EXPECT_EQ(blockView(0, 0).blockView(), e.editor());
  EXPECT_TRUE(e.focusOnOpen());
  EXPECT_TRUE(e.editor()->textField()->hasFocus());
  EXPECT_EQ(uiState().focusedElementId(), element(0, 0)->id());
  EXPECT_EQ(uiState().focusedDiagramId(), diagram(0)->id());
  EXPECT_EQ(uiState().selectedDiagramId(), diagram(0)->id());
  EXPECT_TRUE(uiState().isEditingElement());
  // The width at open is recorded (300, diagramAt's default) so that a cancel can put it back.
  EXPECT_EQ(e.widthBeforeEdit(), 300);
}

TEST_F(ElementEditingTest, OnlyTheDefaultTextsOfInstructionAndAlternativeOpenSelected) {
  struct Case {
    Type type;
    const char* text;
    bool selected;
  };
  // Only the exact default text of an instruction or alternative opens with everything selected.
  // With a trailing space, or with the same "Bedingung" on a do-while loop, the caret goes to the
  // end instead.
  const Case cases[] = {
      {Type::instruction, "Anweisung", true},
      {Type::instruction, "Anweisung ", false},
      {Type::alternative, "Bedingung", true},
      {Type::functionCall, "Aufruf: funktion()", false},
      {Type::loopWhile, "Wiederhole solange ...", false},
      {Type::loopDoWhile, "Bedingung", false},
  };
  std::vector<ElementPtr> blocks;
  for (const Case& c : cases) blocks.push_back(block(c.type, c.text));
  load({diagramAt(blocks, {20, 20}, 400)});
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    ElementEditing& e = openByMouse(0, i);
    ASSERT_TRUE(e.isEditing()) << i;
    // Counted as a QString, because the expected selection is built in those units and the German
    // texts may hold non-ASCII characters.
    const int length = static_cast<int>(QString::fromUtf8(cases[i].text).size());
    EXPECT_EQ(e.selectAllOnOpen(), cases[i].selected) << i;
    EXPECT_EQ(e.controller().selection(),
              cases[i].selected ? (TextSelection{0, length}) : (TextSelection{length, length}))
        << i;
    // Escape closes each edit before the next block is clicked, so every open is checked on its
    // own.
    key(Qt::Key_Escape);
  }
}

TEST_F(ElementEditingTest, TouchOpensWithoutFocusAndAPressElsewhereKeepsTheEdit) {
  ElementEditing& e = openByTouch(0, 1);
  ASSERT_TRUE(e.isEditing());
  EXPECT_FALSE(e.focusOnOpen());
  EXPECT_FALSE(e.editor()->textField()->hasFocus());
  // The point (900,600) lies right of and below both diagrams, which end at x 800. Pressing on
  // empty viewport leaves an unfocused touch edit open.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(900, 600));
  settle();
  EXPECT_TRUE(e.isEditing());
  // A secondary click on another block does nothing while the edit is open.
  click(blockView(1, 0), {10, 10}, Qt::RightButton);
  EXPECT_TRUE(e.isEditing());
  // The right click on diagram 1 did not select it; the selection stays with the diagram that
  // holds the open edit.
  EXPECT_EQ(uiState().selectedDiagramId(), diagram(0)->id());
}

TEST_F(ElementEditingTest, EnterCommitsAnUnchangedTextAsOneUndoStep) {
  openByMouse(0, 1);
  key(Qt::Key_Return);
  EXPECT_FALSE(editing(0, 1).isEditing());
  EXPECT_FALSE(uiState().isEditingElement());
  EXPECT_EQ(element(0, 1)->text(), "zweite");
  // Committing an unchanged text still makes a new canvas state, so the pointer differs from the
  // loaded one, and one undo restores it.
  EXPECT_NE(canvas().state(), loaded);
  // After the commit the block shows a fresh instruction view again, not the editor; the list's
  // view at index 1 shows that same widget.
  EXPECT_EQ(blockView(0, 1).blockView(), list(0).blockView(1)->blockView());
  EXPECT_NE(dynamic_cast<InstructionWidget*>(blockView(0, 1).blockView()), nullptr);
  // The focus goes back to the main screen, so its shortcuts work again.
  EXPECT_TRUE(screen->hasFocus());
  canvas().undo();
  EXPECT_EQ(canvas().state(), loaded);
}

TEST_F(ElementEditingTest, TypingWidensAtOnceNeverNarrowsAndEscapeRestoresTheWidth) {
  ElementEditing& e = openByMouse(0, 1);
  const QString line = QStringLiteral(" und eine sehr lange Zeile, die nicht mehr passt");
  type(line);
  const double widened = width();
  EXPECT_GT(widened, 300);
  // The diagram widens to the widest line of the whole text plus 22. For a measured line of 400
  // px, the width would become 422.
  EXPECT_DOUBLE_EQ(widened, maxLineWidth(("zweite" + line).toStdString(), 1, 1) + 22);
  // Twenty backspaces shorten the text, yet the width stays where typing pushed it.
  for (int i = 0; i < 20; ++i) key(Qt::Key_Backspace);
  EXPECT_EQ(width(), widened);
  key(Qt::Key_Escape);
  EXPECT_FALSE(e.isEditing());
  // The cancel restores the width from widthBeforeEdit and then clears that value, as the next
  // check shows.
  EXPECT_EQ(width(), 300);
  EXPECT_EQ(element(0, 1)->text(), "zweite");
  EXPECT_EQ(e.widthBeforeEdit(), std::nullopt);
}

TEST_F(ElementEditingTest, ACommitKeepsTheWidthAndUndoKeepsItToo) {
  openByMouse(0, 1);
  type(QStringLiteral(" und eine sehr lange Zeile, die nicht mehr passt"));
  const double widened = width();
  key(Qt::Key_Return);
  // The commit keeps the widened width, and undoing the text leaves that width in place as well.
  EXPECT_EQ(width(), widened);
  canvas().undo();
  EXPECT_EQ(element(0, 1)->text(), "zweite");
  EXPECT_EQ(width(), widened);
}

TEST_F(ElementEditingTest, TappingAnotherBlockCommitsTheFirstThenOpensTheSecond) {
  ElementEditing& a = openByMouse(0, 1);
  type("!");
  // Clicking the second block commits the first block's "!" before the second edit opens, so the
  // UI flag stays set throughout.
  ElementEditing& b = openByMouse(1, 0);
  EXPECT_FALSE(a.isEditing());
  EXPECT_EQ(element(0, 1)->text(), "zweite!");
  EXPECT_TRUE(b.isEditing());
  EXPECT_TRUE(b.editor()->textField()->hasFocus());
  EXPECT_EQ(uiState().focusedElementId(), element(1, 0)->id());
  EXPECT_TRUE(uiState().isEditingElement());
  // One undo step for the commit (after the load).
  canvas().undo();
  // One undo returns to the loaded state, so the commit of the first block was a single undo step.
  EXPECT_EQ(canvas().state(), loaded);
}

TEST_F(ElementEditingTest, TouchEditIsCommittedWhenAnotherBlockIsTapped) {
  ElementEditing& a = openByTouch(0, 1);
  // The text is set on the controller directly, because an unfocused touch edit does not receive
  // the typed keys.
  a.controller().setText("getippt");
  ElementEditing& b = openByTouch(1, 0);
  EXPECT_FALSE(a.isEditing());
  EXPECT_EQ(element(0, 1)->text(), "getippt");
  EXPECT_TRUE(b.isEditing());
}

TEST_F(ElementEditingTest, FocusLossCommitsExactlyOnce) {
  ElementEditing& e = openByMouse(0, 0);
  type("x");
  // Taking focus from the text field is enough to commit.
  e.editor()->textField()->clearFocus();
  settle();
  EXPECT_FALSE(e.isEditing());
  // The default "Anweisung" opened fully selected, so typing "x" replaced it instead of appending
  // to it.
  EXPECT_EQ(element(0, 0)->text(), "x");
  EXPECT_FALSE(uiState().isEditingElement());
  // Later closes from either side change nothing.
  const CanvasStatePtr after = canvas().state();
  // Each of these close paths runs on an edit that is already closed; the state pointer must not
  // change and no extra undo step may appear.
  e.submit();
  e.cancel();
  ElementEditingProbe::submitText(e, false);
  ui().endEditingElement();
  EXPECT_EQ(canvas().state(), after);
  canvas().undo();
  EXPECT_EQ(canvas().state(), loaded);
}

TEST_F(ElementEditingTest, TheUiStateMovingTheEditElsewhereCommitsAndLeavesTheFlag) {
  ElementEditing& e = openByTouch(0, 1);
  e.controller().setText("neu");
  // Moving the focused element in the UI state to diagram 1's block commits the open touch edit
  // from outside.
  ui().setFocusedElement(element(1, 0)->id(), diagram(1)->id());
  EXPECT_FALSE(e.isEditing());
  EXPECT_EQ(element(0, 1)->text(), "neu");
  EXPECT_TRUE(uiState().isEditingElement());  // as the other side set it

  ElementEditing& again = openByTouch(0, 1);
  // Ending the editing flag in the UI state closes the reopened edit from that side too.
  ui().endEditingElement();
  EXPECT_FALSE(again.isEditing());
  ui().selectDiagram(diagram(1)->id());
  // The "neu" committed earlier is still in the canvas after the second edit is closed and another
  // diagram is selected.
  EXPECT_EQ(canvas().state()->diagrams()->at(0)->children()->at(1)->text(), "neu");
}

TEST_F(ElementEditingTest, PasteModeTurnsTheBlocksPointerInputOff) {
  ui().selectDiagram(diagram(1)->id());  // zones show in the other diagram only
  ui().enterPasteMode();
  // A flush is needed so the blocks rebuild with the new mode before their input mode is read.
  BuildPhase::flush(&scene);
  EXPECT_EQ(editing(0, 0).inputMode(), Mode::pasteMode);
  // In paste mode a click on the block opens no edit and leaves the UI flag clear.
  click(blockView(0, 0), {10, 10});
  EXPECT_FALSE(editing(0, 0).isEditing());
  EXPECT_FALSE(uiState().isEditingElement());
  ui().exitPasteMode();
  BuildPhase::flush(&scene);
  // Leaving paste mode returns the block's input mode to idle after the next flush.
  EXPECT_EQ(editing(0, 0).inputMode(), Mode::idle);
}

TEST_F(ElementEditingTest, LoopTextIsEditedInItsTextPartWithTheBodyUsable) {
  ElementEditing& loop = openByMouse(0, 2);
  ASSERT_TRUE(loop.isEditing());
  auto* widget = dynamic_cast<LoopWidget*>(blockView(0, 2).blockView());
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->editor(), loop.editor());
  ASSERT_NE(widget->body(), nullptr);
  // Two more lines make the text part, and the loop, taller; the body moves down.
  const double before = widget->size().height();
  // Shift+Return adds a line break without committing the edit.
  key(Qt::Key_Return, Qt::ShiftModifier);
  key(Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(before, 30 + 30 + 1);
  // The 30 + 1 part is the same before and after; only the text part grows, here to three lines of
  // block text.
  EXPECT_DOUBLE_EQ(widget->size().height(), 3 * lineMetricsFor(TextStyle::block()).height() + 11 + 30 + 1);
  // The body is laid out half a pixel below the editor's bottom, so it follows the editor's
  // growth.
  EXPECT_DOUBLE_EQ(widget->body()->pos().y(), 0.5 + loop.editor()->size().height());
  // A tap on the body's block commits the loop and opens that block.
  ElementRendererState& inner = *widget->body()->blockView(0);
  click(inner, {10, 10});
  EXPECT_FALSE(editing(0, 2).isEditing());
  // The two Shift+Returns leave two newline characters in the committed loop text.
  EXPECT_EQ(element(0, 2)->text(), "Wiederhole solange ...\n\n");
  EXPECT_TRUE(dynamic_cast<LoopWidget*>(blockView(0, 2).blockView())->body()->blockView(0)->editing().isEditing());
}

TEST_F(ElementEditingTest, AlternativeConditionIsEditedInTheHeaderSlotAndAtDepthFiveInAWhiteBox) {
  ElementPtr deepest = KorviElement::create("Bedingung", Type::alternative);
  // Wrapping the alternative five times in while loops puts it at depth five in the second block.
  for (int i = 0; i < 5; ++i) deepest = block(Type::loopWhile, "w", {deepest});
  const ElementPtr alt = KorviElement::create(
      "Bedingung", Type::alternative,
      {.trueBranch = makeElementList({block(Type::instruction, "ja")}),
       .falseBranch = makeElementList({block(Type::instruction, "nein")})});
  load({diagramAt({alt, deepest}, {20, 20}, 400)});

  ElementEditing& e = openByMouse(0, 0);
  auto* view = dynamic_cast<AlternativeWidgetState*>(blockView(0, 0).blockView());
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->editorBox(), nullptr);
  // While the condition is edited, the header is replaced by the editor box.
  EXPECT_EQ(view->header(), nullptr);
  EXPECT_EQ(e.editor()->parentItem(), view->editorBox());
  EXPECT_DOUBLE_EQ(view->editorBox()->size().height(), view->headerHeight());
  ASSERT_NE(view->trueList(), nullptr);  // the branches stay below the editor
  EXPECT_TRUE(e.editor()->textField()->hasFocus());
  // The selection {0,9} covers all nine characters of the default "Bedingung".
  EXPECT_EQ(e.controller().selection(), (TextSelection{0, 9}));
  type("x");
  key(Qt::Key_Return);
  EXPECT_EQ(element(0, 0)->text(), "x");
  // After the commit the header is shown again, with the new text.
  EXPECT_NE(dynamic_cast<AlternativeWidgetState*>(blockView(0, 0).blockView())->header(), nullptr);

  // Five loops down the alternative shows its header only; its editor sits in a 42 px box.
  ElementRendererState* at = &blockView(0, 1);
  // Walks down five loop bodies, taking the first block each time, to reach the nested
  // alternative.
  for (int i = 0; i < 5; ++i) at = dynamic_cast<LoopWidget*>(at->blockView())->body()->blockView(0);
  click(*at, {20, 10});
  ASSERT_TRUE(at->editing().isEditing());
  auto* deep = dynamic_cast<AlternativeWidgetState*>(at->blockView());
  ASSERT_NE(deep->editorBox(), nullptr);
  // At this depth no branch list is built while the condition is edited.
  EXPECT_EQ(deep->trueList(), nullptr);
  EXPECT_EQ(deep->editorBox()->size().height(), 42);
  EXPECT_EQ(at->editing().editor()->parentItem(), deep->editorBox());
  // The editor fills the box inside its border.
  EXPECT_EQ(at->editing().editor()->size(), deep->editorBox()->size() - QSizeF(1, 1));
}

TEST_F(ElementEditingTest, TheConditionEditorFillsItsSlotAndKeepsItsLinesInside) {
  const ElementPtr alt = KorviElement::create("wenn", Type::alternative,
                                              {.trueBranch = makeElementList({block(Type::instruction, "ja")}),
                                               .falseBranch = makeElementList({block(Type::instruction, "nein")})});
  load({diagramAt({block(Type::instruction, "oben"), alt}, {20, 20}, 400)});
  // Renders the 400×200 scene area that starts at the diagram's position (20,20), so image pixels
  // are relative to the diagram's top-left.
  const auto render = [&] {
    settle();
    QImage image(400, 200, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    scene.render(&painter, QRectF(0, 0, 400, 200), QRectF(20, 20, 400, 200));
    return image;
  };
  const QImage closed = render();
  ElementEditing& e = openByMouse(0, 1);
  auto* view = dynamic_cast<AlternativeWidgetState*>(blockView(0, 1).blockView());
  ASSERT_EQ(view->headerHeight(), 42);
  EXPECT_EQ(e.editor()->size(), QSizeF(400, 42));
  const int top = 30;  // the slot spans rows 30 to 71, under the block above
  const int bottom = top + 42;
  // Three more lines than the slot has room for.
  for (int i = 0; i < 3; ++i) key(Qt::Key_Return, Qt::ShiftModifier);
  type("x");
  const QImage typed = render();
  // The editor's fill reaches the slot's bottom; what lies above and below the
  // slot and its outline is untouched.
  EXPECT_EQ(typed.pixel(390, bottom - 3), InlineEditorState::kFill);
  for (int y = 0; y < 200; ++y) {
    // Rows top-1 to bottom hold the slot and its outline and are skipped. Every other pixel must
    // match the image from before the edit.
    if (y >= top - 1 && y <= bottom) continue;
    for (int x = 0; x < 400; ++x) ASSERT_EQ(typed.pixel(x, y), closed.pixel(x, y)) << x << "," << y;
  }
  // The last line, with the caret, is in view.
  const double line = lineMetricsFor(TextStyle::block()).height();
  // The fourth line starts at 3 × line height in the text field. Mapping it into the alternative's
  // view shows whether the field scrolled so that this line lies within the 42 px slot.
  const QPointF last = e.editor()->textField()->mapToItem(view, QPointF(0, 3 * line));
  EXPECT_GE(last.y(), 0);
  EXPECT_LE(last.y() + line, 42);
}

TEST_F(ElementEditingTest, ABranchMakesRoomWhileItsBlockIsTyped) {
  const ElementPtr alt = KorviElement::create(
      "c", Type::alternative,
      {.trueBranch = makeElementList({block(Type::instruction, "ja")}),
       .falseBranch = makeElementList({block(Type::instruction, "nein")})});
  load({diagramAt({alt}, {20, 20}, 400)});
  auto* view = dynamic_cast<AlternativeWidgetState*>(blockView(0, 0).blockView());
  ASSERT_NE(view, nullptr);
  const double before = view->size().height();
  ElementRendererState& yes = *view->trueList()->blockView(0);
  const double blockBefore = yes.size().height();
  click(yes, {10, 8});
  ASSERT_TRUE(yes.editing().isEditing());
  // Two Shift+Returns give the "ja" block three lines.
  key(Qt::Key_Return, Qt::ShiftModifier);
  key(Qt::Key_Return, Qt::ShiftModifier);
  // The branch layout asks for the intrinsic height: the text's natural height.
  EXPECT_DOUBLE_EQ(yes.size().height(), 3 * lineMetricsFor(TextStyle::block()).height() + 10);
  EXPECT_GT(yes.size().height(), blockBefore);
  // The alternative grows by the same amount as its branch block, within one pixel.
  EXPECT_NEAR(view->size().height() - before, yes.size().height() - blockBefore, 1.0);
  // The other branch's last block is stretched down to the same bottom.
  ElementRendererState& no = *view->falseList()->blockView(0);
  EXPECT_NEAR(no.size().height(), yes.size().height(), 0.01);
}

TEST_F(ElementEditingTest, TheControllerFollowsANewTextOnlyWhileNoEditIsOpen) {
  canvas().updateElementText(diagram(0)->id(), element(0, 1)->id(), "von außen");
  // With no edit open, the controller takes the canvas text at once.
  EXPECT_EQ(editing(0, 1).controller().text(), "von außen");
  ElementEditing& e = openByTouch(0, 1);
  e.controller().setText("getippt");
  canvas().updateElementText(diagram(0)->id(), element(0, 1)->id(), "wieder von außen");
  // While an edit is open, a text change from outside leaves the typed text and the edit alone.
  EXPECT_EQ(e.controller().text(), "getippt");
  EXPECT_TRUE(e.isEditing());
}

TEST_F(ElementEditingTest, TheTextGoesOnlyIntoTheBlockTheEditWasOpenedOn) {
  ElementEditing& e = openByTouch(0, 1);
  const std::string edited = element(0, 1)->id();
  e.controller().setText("getippt");
  // A block inserted before it: the list pairs views by place.
  canvas().addElement({diagram(0)->id(), std::nullopt, InsertBranch::root, 0},
                      block(Type::instruction, "davor"), 999);
  settle();
  const auto& blocks = *diagram(0)->children();
  // The edited block is now at index 2, and it got the typed text: the commit followed the block's
  // id, not the view's place.
  EXPECT_EQ(blocks[2]->id(), edited);
  EXPECT_EQ(blocks[2]->text(), "getippt");
  // The block that now sits at index 1 keeps its own text.
  EXPECT_EQ(blocks[1]->text(), "Anweisung");
  // The insert closed the edit, and the UI flag with it.
  EXPECT_FALSE(uiState().isEditingElement());
}

TEST_F(ElementEditingTest, AViewThatGoesAwayWhileEditingCommitsNothing) {
  openByTouch(1, 0).controller().setText("verloren");
  const std::string id = diagram(1)->id();
  // The diagram whose block is being edited is deleted mid-edit, so its view goes away.
  canvas().deleteDiagram(id);
  settle();
  // Nothing closed the edit through the UI state, so the flag stays set.
  EXPECT_TRUE(uiState().isEditingElement());
  canvas().undo();
  // Undoing the delete brings back "drüben". Had "verloren" been committed before the delete, the
  // restored diagram would show it.
  EXPECT_EQ(element(1, 0)->text(), "drüben");
}

// The editor belongs to the block's editing, not to the view that shows it: an
// instruction (the editor is the whole view), a loop (its text part) and an
// alternative (its header slot) going with their diagram mid-edit leave it to
// its owner, which deletes it once.
TEST_F(ElementEditingTest, EveryViewThatShowsTheEditorLeavesItToItsOwnerWhenItGoes) {
  load({diagramAt({block(Type::instruction, "Anweisung"), block(Type::loopWhile, "solange", {block(Type::instruction, "a")}),
                   alternative("Bedingung", {block(Type::instruction, "ja")})})});
  for (const int index : {0, 1, 2}) {
    SCOPED_TRACE(index);
    ElementEditing& e = openByTouch(0, index);
    ASSERT_NE(e.editor(), nullptr);
    ASSERT_NE(e.editor()->parentItem(), nullptr);
    canvas().deleteDiagram(diagram(0)->id());
    settle();
    // The scene ends empty, the editor included, whichever view was showing it.
    EXPECT_TRUE(scene.items().isEmpty());
    canvas().undo();
    // The undo brings the diagram back, and ending the flag leaves a clean start for the next
    // block.
    ui().endEditingElement();
    settle();
  }
}

TEST_F(ElementEditingTest, AFittingTextWidensNothingAndCancelRestoresTheStartWidth) {
  ElementEditing& e = openByTouch(0, 1);
  // The width changes to 320 while the edit is open.
  canvas().setDiagramWidth(diagram(0)->id(), 320);
  e.editor()->textField()->setPlainTextKeepingStyle("x");
  // The short text fits, so the width stays at 320 rather than growing.
  EXPECT_EQ(width(), 320);
  // Escape restores the width from before the edit, clamped by the canvas.
  e.cancel();
  // The cancel goes back to 300, the width recorded at open, not to the 320 set during the edit.
  EXPECT_EQ(width(), 300);
}

}  // namespace
}  // namespace korvi
