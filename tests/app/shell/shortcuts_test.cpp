// Ctrl+C, Ctrl+V and Escape on the main screen, with synthetic keys.
#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

#include "app/korvi_app.h"
#include "shell_fixture.h"

namespace korvi {
namespace {

using ET = KorviElementType;

// Lets a brace list of elements be passed where an ElementList is expected.
ElementList listOf(std::vector<ElementPtr> elements) { return makeElementList(std::move(elements)); }

// Every test starts from a tree three levels deep at index 0 of the first diagram, so the bindings
// are exercised on nested blocks as well as on top-level ones.
class Shortcuts : public ::testing::Test {
 protected:
  void SetUp() override {
    scope = testing::makeScope();
    screen = std::make_unique<MainScreenState>(*scope);
    screen->resize(800, 500);
    diagram = testing::firstDiagramId(*scope);
    // alternative [ true: loop [ deep ], false: [] ]
    deep = KorviElement::create("tief", ET::instruction);
    loop = KorviElement::create("Wiederhole", ET::loopWhile, {.children = listOf({deep})});
    alternative = KorviElement::create("Bedingung", ET::alternative,
                                       {.trueBranch = listOf({loop})});
    scope->read(canvasProvider)
        .addElement({diagram, std::nullopt, InsertBranch::root, 0}, alternative, kMaxElements);
  }

  // Key presses go to the content by default, since the bindings live there, or to a chosen target
  // to test how keys propagate; autoRepeat marks the event as a held-key repeat.
  void press(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat = false,
             QWidget* target = nullptr) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers, QString(), autoRepeat);
    QApplication::sendEvent(target ? target : screen->content(), &event);
  }
  UIStateNotifier& ui() { return scope->read(uiStateProvider); }
  ClipboardNotifier& clipboard() { return scope->read(clipboardProvider); }
  bool pasteMode() { return ui().state()->isPasteMode(); }
  // Yields the first id the clipboard records, or nullopt when it records none.
  std::optional<std::string> copiedSource() {
    const auto& ids = clipboard().state()->cutElementIds();
    return ids ? std::optional(ids->front()) : std::nullopt;
  }

  std::unique_ptr<ProviderScope> scope;
  std::unique_ptr<MainScreenState> screen;
  std::string diagram;
  ElementPtr deep, loop, alternative;
};

// Focus is placed at each depth in turn; every Ctrl+C must record that block's id and diagram as a
// copy, not a cut.
TEST_F(Shortcuts, CtrlCCopiesTheFocusedBlockAtAnyDepth) {
  for (const ElementPtr& block : {alternative, loop, deep}) {
    ui().setFocusedElement(block->id(), diagram);
    press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(copiedSource(), block->id());
    EXPECT_EQ(clipboard().state()->sourceDiagramId(), diagram);
    EXPECT_FALSE(clipboard().state()->isCut());
  }
}

// Copying a block replaces a diagram already on the clipboard instead of holding both.
TEST_F(Shortcuts, CtrlCReplacesACopiedDiagram) {
  clipboard().copyDiagram(scope->read(canvasProvider).state()->diagrams()->front());
  ui().setFocusedElement(deep->id(), diagram);
  press(Qt::Key_C, Qt::ControlModifier);
  EXPECT_TRUE(clipboard().state()->hasElement());
  EXPECT_FALSE(clipboard().state()->hasDiagram());
}

// Three cases leave the clipboard state object untouched: nothing focused yet; the focused block
// removed together with the root that contains it; and a focused id paired with an unknown diagram
// id.
TEST_F(Shortcuts, CtrlCWithoutAFindableFocusedBlockChangesNothing) {
  press(Qt::Key_C, Qt::ControlModifier);  // nothing edited yet
  EXPECT_EQ(clipboard().state(), ClipboardState::empty());

  ui().setFocusedElement(deep->id(), diagram);
  press(Qt::Key_C, Qt::ControlModifier);
  const ClipboardStatePtr before = clipboard().state();
  scope->read(canvasProvider).deleteElement(diagram, alternative->id());
  press(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(clipboard().state(), before);

  ui().setFocusedElement(deep->id(), "other-diagram");
  press(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(clipboard().state(), before);
}

// Ctrl combined with Shift, Alt or Meta triggers neither copy nor paste, Escape with any modifier
// held keeps paste mode on, and plain C and V do nothing.
TEST_F(Shortcuts, ExtraModifiersDisableTheBindings) {
  ui().setFocusedElement(deep->id(), diagram);
  clipboard().copy(deep, diagram);
  const ClipboardStatePtr copied = clipboard().state();
  const Qt::KeyboardModifiers extras[] = {Qt::ShiftModifier, Qt::AltModifier, Qt::MetaModifier};
  for (Qt::KeyboardModifiers extra : extras) {
    press(Qt::Key_C, Qt::ControlModifier | extra);
    press(Qt::Key_V, Qt::ControlModifier | extra);
    EXPECT_EQ(clipboard().state(), copied);
    EXPECT_FALSE(pasteMode());
  }
  ui().enterPasteMode();
  for (Qt::KeyboardModifiers held : {Qt::ControlModifier, Qt::ShiftModifier, Qt::AltModifier,
                                     Qt::MetaModifier}) {
    press(Qt::Key_Escape, held);
    EXPECT_TRUE(pasteMode());
  }
  press(Qt::Key_C, Qt::NoModifier);
  press(Qt::Key_V, Qt::NoModifier);
  EXPECT_EQ(clipboard().state(), copied);
  EXPECT_TRUE(pasteMode());
}

// With an empty clipboard, or with only a diagram on it, Ctrl+V leaves paste mode off; once a
// block is copied, each Ctrl+V toggles paste mode.
TEST_F(Shortcuts, CtrlVTogglesPasteModeOnlyWithABlockOnTheClipboard) {
  press(Qt::Key_V, Qt::ControlModifier);
  EXPECT_FALSE(pasteMode());
  clipboard().copyDiagram(scope->read(canvasProvider).state()->diagrams()->front());
  press(Qt::Key_V, Qt::ControlModifier);
  EXPECT_FALSE(pasteMode());

  clipboard().copy(deep, diagram);
  press(Qt::Key_V, Qt::ControlModifier);
  EXPECT_TRUE(pasteMode());
  press(Qt::Key_V, Qt::ControlModifier);
  EXPECT_FALSE(pasteMode());
}

// Auto-repeated presses are not filtered out: the first press turns paste mode on, the first
// repeat turns it off and the second turns it on again.
TEST_F(Shortcuts, KeyRepeatFiresAgain) {
  clipboard().copy(deep, diagram);
  press(Qt::Key_V, Qt::ControlModifier);
  press(Qt::Key_V, Qt::ControlModifier, true);
  EXPECT_FALSE(pasteMode());
  press(Qt::Key_V, Qt::ControlModifier, true);
  EXPECT_TRUE(pasteMode());
}

// Outside paste mode Escape publishes no new state, so the same state pointer is still held. In
// paste mode it only leaves paste mode and lets a running palette drag continue.
TEST_F(Shortcuts, EscapeOnlyLeavesPasteMode) {
  const UIStatePtr before = ui().state();
  press(Qt::Key_Escape, Qt::NoModifier);
  EXPECT_EQ(ui().state(), before);  // nothing published

  ui().enterPasteMode();
  ui().startSidebarDrag();
  press(Qt::Key_Escape, Qt::NoModifier);
  EXPECT_FALSE(pasteMode());
  EXPECT_TRUE(ui().state()->isDraggingFromSidebar());
}

// A widget in the content that handles Escape itself, as an inline editor does.
class EscapeTaker : public QWidget {
 public:
  using QWidget::QWidget;
  // Switches between taking Escape itself and letting it pass to its parent.
  bool handleEscape = true;

 protected:
  // An accepted key event stops there; an ignored one, which is what the base handler does with
  // it, goes on to the parent, where the content's bindings see it.
  void keyPressEvent(QKeyEvent* event) override {
    if (handleEscape && event->key() == Qt::Key_Escape)
      event->accept();
    else
      QWidget::keyPressEvent(event);
  }
};

// The first Escape is accepted by the inner widget, so paste mode stays on; the second is passed
// on, so it reaches the content and ends paste mode.
TEST_F(Shortcuts, ViewNearerTheFocusKeepsKeysItHandlesAndPassesTheRest) {
  auto* inner = new EscapeTaker(screen->content());
  ui().enterPasteMode();
  press(Qt::Key_Escape, Qt::NoModifier, false, inner);
  EXPECT_TRUE(pasteMode());
  inner->handleEscape = false;
  press(Qt::Key_Escape, Qt::NoModifier, false, inner);
  EXPECT_FALSE(pasteMode());
}

// Ctrl+V and Escape sent to the canvas must act exactly as they do when sent to the content.
TEST_F(Shortcuts, BindingsActWithTheFocusOnTheCanvas) {
  clipboard().copy(deep, diagram);
  press(Qt::Key_V, Qt::ControlModifier, false, screen->canvas());
  EXPECT_TRUE(pasteMode());
  press(Qt::Key_Escape, Qt::NoModifier, false, screen->canvas());
  EXPECT_FALSE(pasteMode());
}

}  // namespace
}  // namespace korvi
