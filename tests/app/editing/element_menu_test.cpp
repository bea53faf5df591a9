/*
 * Tests the block context menu. A secondary click or a long press on a block opens a
 * ContextMenuOverlay card at the pointer, in window coordinates. Its rows copy, cut, paste or
 * delete, and Paste turns on paste mode, whose drop zones then take the tap that places the block.
 * menuOf finds the card it opened by matching the card's top-left corner to the click's window
 * point, because more than one menu can be open at a time. The last test calls
 * pasteLandsInCutBlock directly on model states, without the scene.
 */
#include "editing_fixture.h"

#include "toolkit/animation.h"
#include "toolkit/gesture_recognizer.h"
#include "widgets/elements/drop_zone.h"
#include "widgets/elements/element_context_menu.h"
#include "widgets/elements/loop_widgets.h"

#include <QPointer>

namespace korvi {
namespace {

using namespace korvi::testing;

class ElementMenuTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    // Diagram 0 has z-index 2 and diagram 1 has z-index 1, so bringing diagram 1 to the front can
    // be seen.
    load({diagramAt({block(Type::instruction, "eins"),
                     block(Type::loopWhile, "solange", {block(Type::instruction, "innen")})},
                    {20, 20}, 300, 2),
          diagramAt({block(Type::instruction, "drüben")}, {500, 20}, 300, 1)});
  }
  // Opens the block's menu with a secondary click at a point of the block.
  ContextMenuOverlay* menuOf(std::size_t d, int index, QPointF at = {10, 10}) {
    ElementRendererState& view = blockView(d, index);
    // The expected corner is computed from the block's point before the click.
    const QPoint windowPos = windowPoint(view, at);
    click(view, at, Qt::RightButton);
    // Among all overlays in the window, the one opened by this click is the open card whose
    // top-left equals the click point.
    auto menus = window.findChildren<ContextMenuOverlay*>();
    for (ContextMenuOverlay* menu : menus) {
      if (menu->isOpen() && menu->cardRect().topLeft() == QPointF(windowPos)) return menu;
    }
    return nullptr;
  }
  // Clicks the row's centre through the window handle, as a real tap would, so the overlay
  // receives it rather than the view.
  void choose(ContextMenuOverlay* menu, int row) { clickAt(menu->rowRect(row).center().toPoint()); }
  int openMenus() {
    int n = 0;
    // Each open menu adds one, since the bool converts to 0 or 1.
    for (ContextMenuOverlay* menu : window.findChildren<ContextMenuOverlay*>()) n += menu->isOpen();
    return n;
  }
  // Row indexes in menu order; row 3 is the divider.
  static constexpr int kCopy = 0, kCut = 1, kPaste = 2, kDivider = 3, kDelete = 4;
};

TEST_F(ElementMenuTest, ItemsAndWhereTheCardOpens) {
  // The menu is built with empty and no-op arguments only to read its items.
  const std::vector<MenuItem> items = ElementContextMenu{{}, {}, [] {}, [] {}, {}, [] {}}.items();
  ASSERT_EQ(items.size(), 5u);
  const char* labels[] = {"Kopieren", "Ausschneiden", "Einfügen", "", "Löschen"};
  const char* icons[] = {"content_copy", "content_cut", "content_paste", "", "outlined:delete"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(items[i].label, QString::fromUtf8(labels[i]));
    EXPECT_EQ(items[i].icon, QString::fromUtf8(icons[i]));
  }
  EXPECT_TRUE(items[kDivider].isDivider);
  EXPECT_FALSE(items[kPaste].enabled());
  EXPECT_EQ(items[kDelete].color, kMenuRed);

  // At the pointer, in window coordinates, whatever the view's zoom.
  view->setTransform(QTransform::fromScale(2, 2));
  settle();
  ElementRendererState& target = blockView(1, 0);
  ContextMenuOverlay* menu = menuOf(1, 0, {20, 12});
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->cardRect().topLeft(), QPointF(windowPoint(target, {20, 12})));
  TextStyle label;
  label.pixelSize = 14;
  // The card's width comes from its widest label, "Ausschneiden", measured at 14 px, plus the
  // fixed parts of the sum.
  EXPECT_DOUBLE_EQ(menu->cardRect().width(), 16 + 18 + 12 + measureTextWidth("Ausschneiden", label) + 16);
  // Opening selected the diagram and brought it to the front.
  EXPECT_EQ(uiState().selectedDiagramId(), diagram(1)->id());
  EXPECT_GT(diagram(1)->zIndex(), diagram(0)->zIndex());
}

TEST_F(ElementMenuTest, PasteIsDisabledWithoutACopiedBlockAndATapOnItOnlyCloses) {
  for (bool withDiagram : {false, true}) {
    // The second pass copies a whole diagram, which still is not a block, so Paste stays disabled.
    if (withDiagram) clipboard().copyDiagram(diagram(1));
    ContextMenuOverlay* menu = menuOf(0, 0);
    ASSERT_NE(menu, nullptr);
    const CanvasStatePtr before = canvas().state();
    choose(menu, kPaste);
    EXPECT_EQ(openMenus(), 0);
    EXPECT_FALSE(uiState().isPasteMode());
    // Tapping the disabled row closes the menu and changes neither the mode nor the canvas.
    EXPECT_EQ(canvas().state(), before);
  }
}

TEST_F(ElementMenuTest, CopyThenPasteFromAnotherBlocksMenuTurnsOnPasteMode) {
  choose(menuOf(0, 0), kCopy);
  EXPECT_EQ(openMenus(), 0);
  ASSERT_TRUE(clipboard().state()->hasElement());
  EXPECT_EQ(clipboard().state()->copiedElements()->front()->text(), "eins");
  const CanvasStatePtr before = canvas().state();
  choose(menuOf(1, 0), kPaste);
  EXPECT_TRUE(uiState().isPasteMode());
  EXPECT_EQ(openMenus(), 0);
  // Paste only enters paste mode; diagram 1 still holds its one block until a zone is tapped.
  EXPECT_EQ(canvas().state()->diagrams()->at(1)->children()->size(), 1u);
  // Copying leaves diagram 0's child list as the very same pointer.
  EXPECT_EQ(canvas().state()->diagrams()->at(0)->children(), before->diagrams()->at(0)->children());
}

TEST_F(ElementMenuTest, CutLeavesTheBlockAndDeleteRemovesItAsOneUndoStep) {
  choose(menuOf(0, 0), kCut);
  EXPECT_TRUE(clipboard().state()->isCut());
  // Cutting leaves the block in its place until it is pasted.
  EXPECT_EQ(diagram(0)->children()->size(), 2u);
  const CanvasStatePtr before = canvas().state();
  choose(menuOf(0, 0), kDelete);
  ASSERT_EQ(diagram(0)->children()->size(), 1u);
  EXPECT_EQ(element(0, 0)->text(), "solange");
  canvas().undo();
  // One undo brings back the same child list pointer as before the delete.
  EXPECT_EQ(canvas().state()->diagrams()->at(0)->children(), before->diagrams()->at(0)->children());
}

TEST_F(ElementMenuTest, ATapOutsideOnlyCloses) {
  ContextMenuOverlay* menu = menuOf(0, 0);
  ASSERT_NE(menu, nullptr);
  const CanvasStatePtr before = canvas().state();
  // On another block: the tap is the menu's alone.
  clickAt(windowPoint(blockView(1, 0), {10, 10}));
  EXPECT_EQ(openMenus(), 0);
  EXPECT_FALSE(editing(1, 0).isEditing());
  EXPECT_EQ(canvas().state(), before);
}

TEST_F(ElementMenuTest, ASecondaryClickBeneathAnOpenMenuOpensASecondOne) {
  ASSERT_NE(menuOf(0, 0), nullptr);
  ContextMenuOverlay* second = menuOf(1, 0);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(openMenus(), 2);
  choose(second, kCopy);
  // Choosing Copy closes only the menu it was chosen from.
  EXPECT_EQ(openMenus(), 1);
  EXPECT_EQ(clipboard().state()->copiedElements()->front()->text(), "drüben");
}

TEST_F(ElementMenuTest, ALongPressBeneathAnOpenMenuOpensASecondOne) {
  ContextMenuOverlay* first = menuOf(0, 0);
  ASSERT_NE(first, nullptr);
  double now = 0;
  // A fake clock lets the long press elapse without waiting.
  AnimationClock::setForTesting([&] { return now; });
  ElementRendererState& other = blockView(1, 0);
  QTest::mousePress(view->viewport(), Qt::LeftButton, {}, viewportPoint(other, {10, 10}));
  // Advancing the fake clock by 900 and ticking fires the long press while the button is still
  // held.
  now += 900;
  GestureRecognizer::tickLongPresses();
  EXPECT_EQ(openMenus(), 2);
  QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, viewportPoint(other, {10, 10}));
  QCoreApplication::processEvents();
  // The release is no tap: both menus stay, and the block opened no editor.
  EXPECT_EQ(openMenus(), 2);
  EXPECT_TRUE(first->isOpen());
  EXPECT_FALSE(editing(1, 0).isEditing());
  // The clock is reset so later tests use the real time.
  AnimationClock::setForTesting({});
}

TEST_F(ElementMenuTest, SecondaryClickDuringAnEdit) {
  // A focused editor commits at the press, so the menu opens.
  ElementEditing& e = openByMouse(0, 0);
  type("!");
  EXPECT_NE(menuOf(1, 0), nullptr);
  EXPECT_FALSE(e.isEditing());
  EXPECT_EQ(element(0, 0)->text(), "eins!");
  // A click near the window's corner, away from both diagrams, clears the open menu before the
  // touch part begins.
  clickAt({990, 690});

  // An editor without focus keeps the edit, and the click does nothing.
  ElementEditing& touch = openByTouch(0, 0);
  // The secondary click during an unfocused touch edit opens no menu.
  EXPECT_EQ(menuOf(1, 0), nullptr);
  EXPECT_TRUE(touch.isEditing());
  EXPECT_EQ(openMenus(), 0);
}

TEST_F(ElementMenuTest, ALongPressOpensTheMenuEvenWhileAnEditIsOpen) {
  ElementEditing& touch = openByTouch(0, 0);
  ElementRendererState& target = blockView(1, 0);
  double now = 0;
  AnimationClock::setForTesting([&] { return now; });
  QTest::mousePress(view->viewport(), Qt::LeftButton, {}, viewportPoint(target, {10, 10}));
  // Advancing by exactly the long-press duration is enough to fire it.
  now += GestureRecognizer::kLongPressDuration.count();
  GestureRecognizer::tickLongPresses();
  AnimationClock::setForTesting({});
  EXPECT_EQ(openMenus(), 1);
  QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, viewportPoint(target, {10, 10}));
  settle();
  // The release after the long press neither commits the touch edit nor opens an edit on the
  // pressed block.
  EXPECT_TRUE(touch.isEditing());
  EXPECT_FALSE(editing(1, 0).isEditing());
}

TEST_F(ElementMenuTest, CutFromOneDiagramPastedIntoAnotherThroughAZone) {
  choose(menuOf(0, 0), kCut);
  choose(menuOf(1, 0), kPaste);
  // Paste mode shows drop zones in diagram 1's list.
  ASSERT_TRUE(list(1).showsZones());
  // Zone 1 lies after the only block, so "eins" lands at index 1.
  click(*list(1).zone(1), {20, 6});
  settle();
  ASSERT_EQ(diagram(1)->children()->size(), 2u);
  EXPECT_EQ(element(1, 1)->text(), "eins");
  ASSERT_EQ(diagram(0)->children()->size(), 1u);
  // Pasting a cut block empties the clipboard and ends paste mode.
  EXPECT_FALSE(clipboard().state()->hasElement());
  EXPECT_FALSE(uiState().isPasteMode());
}

TEST_F(ElementMenuTest, ACutBlockIsNotPastedIntoItself) {
  choose(menuOf(0, 1), kCut);  // the loop
  choose(menuOf(0, 0), kPaste);
  ASSERT_TRUE(list(0).showsZones());
  ElementListWidget* body = dynamic_cast<LoopWidget*>(blockView(0, 1).blockView())->body();
  ASSERT_NE(body, nullptr);
  ASSERT_TRUE(body->showsZones());
  const CanvasStatePtr before = canvas().state();
  // A zone inside the cut loop's own body changes nothing, and both the cut and paste mode remain.
  click(*body->zone(0), {20, 6});
  settle();
  EXPECT_EQ(canvas().state(), before);
  EXPECT_TRUE(uiState().isPasteMode());
  EXPECT_TRUE(clipboard().state()->isCut());
  // Anywhere outside the cut block the paste goes through.
  click(*list(0).zone(0), {20, 6});
  settle();
  ASSERT_EQ(diagram(0)->children()->size(), 2u);
  // The loop moves from index 1 to the root's zone 0, ahead of "eins".
  EXPECT_EQ(element(0, 0)->text(), "solange");
  EXPECT_EQ(element(0, 1)->text(), "eins");
}

TEST(PasteLandsInCutBlock, OnlyListsInsideTheCutBlockOfItsOwnDiagram) {
  const ElementPtr deep = block(Type::instruction, "tief");
  const ElementPtr inner = block(Type::loopWhile, "innen", {deep});
  const ElementPtr cut = block(Type::loopWhile, "aussen", {inner});
  const ElementPtr other = block(Type::loopWhile, "andere");
  const DiagramPtr a = diagramAt({cut, other});
  const DiagramPtr b = diagramAt({});
  const CanvasStatePtr canvas = CanvasState::create(makeDiagramList({a, b}));
  // The two clipboard states differ only in this flag. The state named copied never counts as
  // landing, as the last case shows.
  const ClipboardStatePtr clip = ClipboardState::withElement(cut->deepCopy(), true, a->id(), cut->id());
  const ClipboardStatePtr copied = ClipboardState::withElement(cut->deepCopy(), false, a->id(), cut->id());
  struct Case {
    InsertPosition position;
    const ClipboardStatePtr* clipboard;
    bool lands;
  };
  // Only a loop body inside the cut block, in the cut's own diagram and with a cut clipboard,
  // counts as landing. The root list, a sibling loop, the same ids in the other diagram, and a
  // copy do not.
  const Case cases[] = {
      {{a->id(), cut->id(), InsertBranch::loopBody, 0}, &clip, true},
      {{a->id(), inner->id(), InsertBranch::loopBody, 1}, &clip, true},
      {{a->id(), std::nullopt, InsertBranch::root, 0}, &clip, false},
      {{a->id(), other->id(), InsertBranch::loopBody, 0}, &clip, false},
      {{b->id(), cut->id(), InsertBranch::loopBody, 0}, &clip, false},
      {{a->id(), cut->id(), InsertBranch::loopBody, 0}, &copied, false},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(pasteLandsInCutBlock(*canvas, **cases[i].clipboard, cases[i].position), cases[i].lands) << i;
  }
}

}  // namespace
}  // namespace korvi
