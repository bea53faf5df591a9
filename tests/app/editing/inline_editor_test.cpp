/*
 * Tests the inline editor that edits a block's text in place. The fixture opens one editor as a
 * root scene item at (50, 50), 200 wide, and records its submit and cancel calls in `log` and each
 * reported text in `changes`. The tests drive it with keys, clicks and focus events. They then
 * check the controller, the field's selection, the callbacks, the size and the rendered pixels.
 * The last test checks `RenderInlineEditorIntrinsicHeight` on its own against the block style's
 * line metrics.
 */
#include "editing_fixture.h"

#include "../elements/render.h"
#include "widgets/elements/text_blocks.h"

#include <QPainter>
#include <QTextDocument>

namespace korvi {
namespace {

using namespace korvi::testing;

// One editor as a root item of the scene, with its callbacks logged.
class InlineEditorTest : public SceneTest {
 protected:
  // Sets the controller's text before the editor exists, so the field starts from it. Assigning a
  // new editor destroys any earlier one. `settle()` runs pending layout and events, so size, focus
  // and selection are final when this returns.
  InlineEditorState& open(const QString& text, bool focusOnOpen, bool selectAllOnOpen) {
    controller.setText(text);
    editor = std::make_unique<InlineEditorState>();
    editor->setConfig({&controller, focusOnOpen, selectAllOnOpen, [this] { log.push_back("submit"); },
                       [this] { log.push_back("cancel"); },
                       [this](const QString& t) { changes.push_back(t); }});
    scene.addItem(editor.get());
    editor->setPos(50, 50);
    editor->setRootConstraints(BoxConstraints::tightForWidth(200));
    settle();
    return *editor;
  }
  // Dereferences without a check, so it is valid only while an editor is open.
  InlineTextField& field() { return *editor->textField(); }

  TextController controller;
  std::unique_ptr<InlineEditorState> editor;
  std::vector<std::string> log;
  std::vector<QString> changes;
};

TEST_F(InlineEditorTest, OpensWithFocusAndSelectionAsAsked) {
  struct Case {
    bool focusOnOpen;
    bool selectAll;
  };
  // All four combinations, each on a fresh editor. The text has 9 characters, so select-all gives
  // {0, 9}, and otherwise the caret stands at the end, {9, 9}.
  for (const Case c : {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
    open("Anweisung", c.focusOnOpen, c.selectAll);
    EXPECT_EQ(field().hasFocus(), c.focusOnOpen) << c.focusOnOpen << c.selectAll;
    const TextSelection expected = c.selectAll ? TextSelection{0, 9} : TextSelection{9, 9};
    EXPECT_EQ(controller.selection(), expected);
    EXPECT_EQ(field().selection(), expected);
    editor.reset();
  }
  // Opening an editor and destroying it call neither submit nor cancel.
  EXPECT_TRUE(log.empty());
}

// The later `clearFocus` and Return would each end the edit again if the cancel had not closed it,
// so exactly one "cancel" shows the editor ignores both.
TEST_F(InlineEditorTest, EscapeCancelsOnceAndTheFocusLossAfterItIsIgnored) {
  open("Anweisung", true, false);
  key(Qt::Key_Escape);
  field().clearFocus();
  key(Qt::Key_Return);
  EXPECT_EQ(log, std::vector<std::string>{"cancel"});
  EXPECT_TRUE(editor->isClosed());
}

// Return commits while all text is selected without replacing it. The keypad Enter after the close
// adds nothing, and the empty `changes` shows neither key edited the text.
TEST_F(InlineEditorTest, EnterCommitsEvenWithASelectionAndNeverReachesTheField) {
  open("Anweisung", true, true);
  key(Qt::Key_Return);
  key(Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(log, std::vector<std::string>{"submit"});
  EXPECT_EQ(controller.text(), "Anweisung");
  EXPECT_TRUE(changes.empty());
}

TEST_F(InlineEditorTest, ModifiedEnterInsertsALineBreakAtTheSelectionBase) {
  // Each of Shift, Alt and Control turns Return into a line break. The caret at 9 moves past the
  // new character to 10.
  for (Qt::KeyboardModifier modifier : {Qt::ShiftModifier, Qt::AltModifier, Qt::ControlModifier}) {
    changes.clear();
    open("Anweisung", true, false);
    key(Qt::Key_Return, modifier);
    EXPECT_EQ(controller.text(), "Anweisung\n") << modifier;
    EXPECT_EQ(field().plainText(), "Anweisung\n");
    EXPECT_EQ(controller.selection(), (TextSelection{10, 10}));
    EXPECT_EQ(field().selection(), (TextSelection{10, 10}));
    EXPECT_EQ(changes, std::vector<QString>{"Anweisung\n"});
    editor.reset();
  }
  // A selection is kept: the break goes in at its base.
  changes.clear();
  open("abcdef", true, false);
  // Base 4, extent 1: the break goes in at 4, "bcd" stays, and the caret lands at 5.
  field().setSelection({4, 1});
  key(Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(controller.text(), "abcd\nef");
  EXPECT_EQ(field().selection(), (TextSelection{5, 5}));
  EXPECT_EQ(changes, std::vector<QString>{"abcd\nef"});
  // Typing goes on after the break.
  type("x");
  // The typed letter goes in at the caret left at 5 by the break.
  EXPECT_EQ(controller.text(), "abcd\nxef");
  EXPECT_EQ(changes.back(), "abcd\nxef");
  EXPECT_TRUE(log.empty());
}

TEST_F(InlineEditorTest, TypingReportsEveryChangeAndTheHeightFollows) {
  open("", true, false);
  // An empty field still has one line's height, floored at 30.
  const double oneLine = editor->size().height();
  EXPECT_EQ(oneLine, 30);
  type("ab");
  EXPECT_EQ(changes, (std::vector<QString>{"a", "ab"}));
  EXPECT_EQ(controller.text(), "ab");
  key(Qt::Key_Return, Qt::ControlModifier);
  key(Qt::Key_Return, Qt::ControlModifier);
  type("c");
  // Forces the pending layout so the size reflects the three lines before it is read.
  editor->flushLayout();
  // Three lines: the field measures like the block text.
  EXPECT_DOUBLE_EQ(editor->size().height(), 3 * lineMetricsFor(TextStyle::block()).height() + 11);
  // The editor reports the same height as its minimum and natural height.
  EXPECT_DOUBLE_EQ(editor->minIntrinsicHeight(200), editor->naturalHeight(200));
}

// A focus-out for a popup, as when the field opens its own menu, does not commit. A real focus
// loss commits once, and later focus changes or Escape on the closed editor add nothing.
TEST_F(InlineEditorTest, FocusLossCommitsOnceButTheFieldsOwnMenuDoesNot) {
  open("Anweisung", true, false);
  QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
  scene.sendEvent(&field(), &popup);
  settle();
  EXPECT_TRUE(log.empty());
  field().setFocus();
  // A press anywhere outside the field takes its focus.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(600, 500));
  settle();
  EXPECT_EQ(log, std::vector<std::string>{"submit"});
  // The editor is closed here, so this focus loss and the Escape after it must not add to the log.
  field().setFocus();
  field().clearFocus();
  key(Qt::Key_Escape);
  EXPECT_EQ(log, std::vector<std::string>{"submit"});
}

TEST_F(InlineEditorTest, PressInsideTheFieldKeepsTheFocus) {
  open("Anweisung", true, false);
  // Point (5, 5) in the field's coordinates, mapped to the viewport.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, viewportPoint(field(), {5, 5}));
  settle();
  EXPECT_TRUE(field().hasFocus());
  EXPECT_TRUE(log.empty());
}

// The controller keeps its text from one edit to the next; the field's own
// undo (Ctrl+Z) goes back through the steps of its edit only, as on a new
// document, and never to a text of an earlier edit.
TEST_F(InlineEditorTest, TheFieldsUndoKeepsToItsOwnEdit) {
  // Types "x", then presses Ctrl+Z eight times, recording the field's text after each press and
  // checking the controller follows. Eight presses are more than this edit has steps, so the trail
  // ends where the edit's own history ends.
  const auto undoTrail = [&] {
    type("x");
    std::vector<QString> trail;
    for (int i = 0; i < 8; ++i) {
      key(Qt::Key_Z, Qt::ControlModifier);
      trail.push_back(field().plainText());
      EXPECT_EQ(controller.text(), trail.back());
    }
    editor.reset();
    return trail;
  };
  open("zwei", true, false);
  const std::vector<QString> first = undoTrail();
  // The first undo removes the typed "x" and gives back the opening text.
  ASSERT_EQ(first.front(), "zwei");
  // An edit of another text in between must not leak into the next edit's undo history.
  open("eins", true, false);
  type("abc");
  editor.reset();
  open("zwei", true, false);
  // Reopening "zwei" gives the same trail, so no undo reaches the text "abc" typed in the "eins"
  // edit.
  EXPECT_EQ(undoTrail(), first);
}

// The field sits 8.5 and 5.5 inside the editor's box, and it wraps at 200 − 17, which is 8.5 on
// each side.
TEST_F(InlineEditorTest, BoxPaddingAndWrapWidth) {
  open("Anweisung", false, false);
  EXPECT_EQ(editor->size(), QSizeF(200, 30));
  EXPECT_EQ(field().mapToItem(editor.get(), QPointF(0, 0)), QPointF(8.5, 5.5));
  EXPECT_DOUBLE_EQ(field().textWidth(), 200 - 17);
  QImage image(200, 30, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  // Copies the scene area the editor covers at (50, 50) into the image's origin.
  scene.render(&painter, QRectF(0, 0, 200, 30), QRectF(50, 50, 200, 30));
  painter.end();
  EXPECT_EQ(image.pixel(100, 20), 0xFFDCEEFF) << "fill";
  // Row 0 is the box's top edge, where half the border is drawn inside the box.
  EXPECT_LT(QColor(image.pixel(100, 0)).red(), 180) << "the border, half of it inside";
}

TEST_F(InlineEditorTest, AFocusedFieldShowsNoFrameOfItsOwn) {
  open("x", true, false);
  ASSERT_TRUE(field().hasFocus());
  QImage image(200, 30, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  scene.render(&painter, QRectF(0, 0, 200, 30), QRectF(50, 50, 200, 30));
  painter.end();
  // Right of the text and caret, inside the border, there is only the fill.
  int other = 0;
  for (int y = 1; y < 29; ++y) {
    // Columns 30 to 198 and rows 1 to 28 lie right of a one-letter text and inside the border, so
    // any pixel other than the fill would be a frame.
    for (int x = 30; x < 199; ++x) other += image.pixel(x, y) != InlineEditorState::kFill;
  }
  EXPECT_EQ(other, 0);
}

// Texts that start right to left sit where the block draws them: at the left,
// with the block's height, so that nothing moves when the edit ends.
TEST_F(InlineEditorTest, RightToLeftTextIsPlacedAndWrappedAsTheBlockDrawsIt) {
  // Returns the leftmost column holding a pixel darker than gray 100, skipping 3 rows at the top
  // and bottom, or −1 if none.
  const auto firstInkColumn = [](const QImage& image) {
    for (int x = 0; x < image.width(); ++x) {
      for (int y = 3; y < image.height() - 3; ++y) {
        if (qGray(image.pixel(x, y)) < 100) return x;
      }
    }
    return -1;
  };
  // Right-to-left only, long enough to wrap at 120, in two scripts, mixed with Latin at either
  // end, and across a line break.
  const char* texts[] = {"שלום", "שלום עולם ומלואו כאן", "مرحبا بالعالم", "שלום abc", "abc שלום",
                         "שלום\nabc"};
  for (const char* text : texts) {
    const QString shown = QString::fromUtf8(text);
    InstructionWidget block;
    block.setElement(KorviElement::create(text, Type::instruction));
    block.layout(BoxConstraints::tightForWidth(120));
    // The block's own drawing at width 120 and scale 1, as the reference.
    const QImage drawn = renderItem(block, 1);

    open(shown, false, false);
    // Narrows the editor to the block's width and settles before measuring.
    editor->setRootConstraints(BoxConstraints::tightForWidth(120));
    settle();
    EXPECT_EQ(editor->size().height(), block.size().height()) << text;
    QImage edited(120, static_cast<int>(editor->size().height()), QImage::Format_ARGB32);
    edited.fill(Qt::white);
    QPainter painter(&edited);
    scene.render(&painter, QRectF(QPointF(0, 0), edited.size()), QRectF(QPointF(50, 50), edited.size()));
    painter.end();
    const int blockInk = firstInkColumn(drawn);
    // At least 8 px from the left, so the block puts the text at the left, not flush right. The
    // edited text must start within 1 px of it.
    ASSERT_GE(blockInk, 8) << text;
    EXPECT_NEAR(firstInkColumn(edited), blockInk, 1) << text;
    editor.reset();
  }
}

// The render object gets a document and scale 1.0. Its height is the text's laid-out height plus
// 10, never below 30. It wraps at the width minus 16, never below 0.
TEST(InlineEditorHeight, NaturalHeight) {
  RenderInlineEditorIntrinsicHeight render;
  const double line = lineMetricsFor(TextStyle::block()).height();
  QTextDocument text;
  render.setConfig({&text, 1.0});
  EXPECT_EQ(render.naturalHeight(200), std::max(line + 10, 30.0));
  EXPECT_EQ(render.naturalHeight(200), 30);
  text.setPlainText("eins\nzwei\ndrei");
  EXPECT_DOUBLE_EQ(render.naturalHeight(200), 3 * line + 10);
  // Wrapping at width − 16; a width of 10 wraps at 0.
  text.setPlainText("Anweisung");
  EXPECT_DOUBLE_EQ(render.naturalHeight(10),
                   std::max(LaidOutText("Anweisung", TextStyle::block(), 0.0).height() + 10, 30.0));
  const double word = measureTextWidth("Anweisung");
  // At `word + 16` the wrap width equals the word's width, so it fits one line. One pixel less
  // makes it wrap and grow past 30.
  EXPECT_EQ(render.naturalHeight(word + 16), 30);
  EXPECT_GT(render.naturalHeight(word + 15), 30);
  EXPECT_EQ(render.naturalHeight(kInfinity), 30);
  EXPECT_EQ(render.minIntrinsicHeight(10), render.naturalHeight(10));
  // Minimum and maximum intrinsic heights both equal the natural height.
  EXPECT_EQ(render.maxIntrinsicHeight(10), render.naturalHeight(10));
}

}  // namespace
}  // namespace korvi
