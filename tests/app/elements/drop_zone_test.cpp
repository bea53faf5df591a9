/*
 * Tests for the drop zones that element lists show between blocks. They cover when zones appear
 * (paste mode or a sidebar drag), the insert position of each zone, inserting from the palette and
 * from the clipboard, the block limit, pointer hover, and the animated look. The fixture loads two
 * diagrams into Frames, one with three instructions and one empty, and selects the first. State
 * changes go through the ui and clipboard notifiers read from the scope, and the lists react to
 * them. Tests that need a real scene wrap a list in ShownScene and drive the mouse with QTest; the
 * animation test replaces the clock with `now`.
 */
#include "fixture.h"

#include "widgets/elements/drop_zone.h"
#include "widgets/elements/element_renderer.h"

#include <QCursor>
#include <QTest>
#include <gtest/gtest.h>

namespace korvi {
namespace {

using namespace korvi::testing;
using Type = KorviElementType;
using Kind = ElementListWidget::EntryKind;

class DropZones : public ::testing::Test {
 protected:
  void SetUp() override {
    frames.load({diagramOf({block(Type::instruction, "a"), block(Type::instruction, "b"),
                            block(Type::instruction, "c")}),
                 diagramOf({})});
    // The selection decides which diagram's list shows zones; the first test relies on diagram 0
    // being selected.
    ui().selectDiagram(frames.diagram(0)->id());
  }
  UIStateNotifier& ui() { return scope.read(uiStateProvider); }
  ClipboardNotifier& clipboard() { return scope.read(clipboardProvider); }
  // Returns the children as they are at the moment of the call, so reading them after an edit sees
  // the new blocks.
  const ElementList& blocksOf(std::size_t diagram) { return frames.diagram(diagram)->children(); }

  // One frame of the animations at the test clock's time.
  static void settle() { AnimationClock::tickAll(); }

  // Fake time read by the animation clock; it is used only once a test installs it through
  // setForTesting.
  double now = 1000;
  // Must be declared before frames, which is built from this scope.
  ProviderScope scope{fakePlatform()};
  Frames frames{scope};
};

TEST_F(DropZones, ShowBeforeAndAfterEveryBlockOfTheSelectedDiagramOnly) {
  EXPECT_FALSE(frames.list(0).showsZones());
  ui().enterPasteMode();
  ElementListWidget& list = frames.list(0);
  // Three blocks give seven entries alternating zone and block, with the zones at indexes 0, 2, 4
  // and 6.
  ASSERT_EQ(list.entries().size(), 7u);
  for (std::size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(list.entries()[i].kind, i % 2 == 0 ? Kind::zone : Kind::block) << i;
  }
  for (int i = 0; i < 4; ++i) {
    // Zone i inserts at index i in the root of diagram 0, so zone 0 goes before "a" and zone 3
    // after "c".
    EXPECT_EQ(list.zone(i)->config().insertPosition,
              (InsertPosition{frames.diagram(0)->id(), std::nullopt, InsertBranch::root, i}));
  }
  list.flushLayout();
  list.layout(BoxConstraints::tightForWidth(300));
  // With 12 px per zone band, 4 × 12 + 3 × 30 = 138.
  EXPECT_EQ(list.size().height(), 4 * 12 + 3 * 30);
  EXPECT_FALSE(frames.list(1).showsZones());

  // Changing the selection moves the zones from list 0 to list 1.
  ui().selectDiagram(frames.diagram(1)->id());
  EXPECT_FALSE(frames.list(0).showsZones());
  ASSERT_TRUE(frames.list(1).showsZones());
  // An empty list is one 24 px zone.
  ASSERT_EQ(frames.list(1).entries().size(), 1u);
  DropZoneState* alone = frames.list(1).zone(0);
  EXPECT_TRUE(alone->config().isEmptyList);
  frames.list(1).layout(BoxConstraints::tightForWidth(300));
  EXPECT_EQ(frames.list(1).size().height(), 24);
}

TEST_F(DropZones, ElementViewsKeepTheirStateWhenZonesComeAndGo) {
  std::vector<ElementRendererState*> views;
  // Keeps the view pointers so the test can check that the same objects come back after zones
  // appear and disappear, rather than rebuilt views.
  for (int i = 0; i < 3; ++i) views.push_back(frames.list(0).blockView(i));
  ui().startSidebarDrag();
  ui().endSidebarDrag();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(frames.list(0).blockView(i), views[static_cast<std::size_t>(i)]) << i;
  EXPECT_EQ(frames.list(0).entries().size(), 3u);
  // zone() returns nullptr while the list shows no zones.
  EXPECT_EQ(frames.list(0).zone(0), nullptr);
}

TEST_F(DropZones, PaletteDropInsertsANewBlockWithTheDefaultTextAndEndsTheDrag) {
  struct Case {
    Type type;
    const char* text;
  };
  const Case cases[] = {{Type::instruction, "Anweisung"},
                        {Type::loopWhile, "Wiederhole solange ..."},
                        {Type::loopDoWhile, "Wiederhole bis ..."},
                        {Type::alternative, "Bedingung"},
                        {Type::functionCall, "Aufruf: funktion()"}};
  int index = 0;
  for (const Case& c : cases) {
    ui().startSidebarDrag();
    DropZoneState* zone = frames.list(0).zone(index);
    ASSERT_NE(zone, nullptr);
    ASSERT_TRUE(zone->acceptsPaletteDrag());
    EXPECT_TRUE(zone->paletteDrop(c.type));
    EXPECT_FALSE(ui().state()->isDraggingFromSidebar());
    // The new block lands at the zone's own index.
    const ElementPtr& added = blocksOf(0)->at(static_cast<std::size_t>(index));
    EXPECT_EQ(added->type(), c.type);
    EXPECT_EQ(added->text(), c.text);
    ++index;  // right after the block just added
  }
  // Three original blocks plus five dropped ones make eight, and the drops leave an undo step.
  EXPECT_EQ(blocksOf(0)->size(), 8u);
  EXPECT_TRUE(frames.canvas().canUndo());
}

TEST_F(DropZones, PaletteDropAtTheBlockLimitChangesNothing) {
  std::vector<ElementPtr> many;
  // A list of 999 blocks sits at the limit, so a further drop must be refused.
  for (int i = 0; i < 999; ++i) many.push_back(block(Type::instruction, "x"));
  frames.load({diagramOf(std::move(many))});
  ui().selectDiagram(frames.diagram(0)->id());
  ui().startSidebarDrag();
  const CanvasStatePtr before = frames.canvas().state();
  EXPECT_FALSE(frames.list(0).zone(0)->paletteDrop(Type::instruction));
  // The same state pointer means no new canvas state was published.
  EXPECT_EQ(frames.canvas().state(), before);
  // The palette's own end of the drag ends it.
  EXPECT_TRUE(ui().state()->isDraggingFromSidebar());
}

TEST_F(DropZones, PasteInsertsAFreshDeepCopyEachTimeAndEndsPasteMode) {
  const ElementPtr source = alternative("wenn", {block(Type::instruction, "ja")});
  frames.load({diagramOf({source}), diagramOf({})});
  ui().selectDiagram(frames.diagram(0)->id());
  // Copies from diagram 0; both pastes go through zone 1, right after the source.
  clipboard().copy(source, frames.diagram(0)->id());
  for (int round = 0; round < 2; ++round) {
    ui().enterPasteMode();
    frames.list(0).zone(1)->paste();
    EXPECT_FALSE(ui().state()->isPasteMode());
  }
  ASSERT_EQ(blocksOf(0)->size(), 3u);
  // All four ids must differ: each paste makes its own copy, and the clipboard keeps a copy of its
  // own.
  const std::string ids[] = {blocksOf(0)->at(0)->id(), blocksOf(0)->at(1)->id(), blocksOf(0)->at(2)->id(),
                             clipboard().state()->copiedElements()->front()->id()};
  for (int i = 0; i < 4; ++i) {
    for (int j = i + 1; j < 4; ++j) EXPECT_NE(ids[i], ids[j]);
  }
  EXPECT_EQ(blocksOf(0)->at(1)->trueBranch()->at(0)->text(), "ja");
  // The nested child gets a new id too, which shows the copy is deep.
  EXPECT_NE(blocksOf(0)->at(1)->trueBranch()->at(0)->id(), source->trueBranch()->at(0)->id());
  // A copied element stays on the clipboard after pasting, unlike a cut one.
  EXPECT_TRUE(clipboard().state()->hasElement());
}

TEST_F(DropZones, PastingACutBlockMovesItAndClearsTheClipboard) {
  const ElementPtr cut = block(Type::instruction, "weg");
  frames.load({diagramOf({block(Type::instruction, "bleibt"), cut}), diagramOf({})});
  clipboard().cut(cut, frames.diagram(0)->id());
  ui().selectDiagram(frames.diagram(1)->id());
  ui().enterPasteMode();
  frames.list(1).zone(0)->paste();
  ASSERT_EQ(blocksOf(1)->size(), 1u);
  EXPECT_EQ(blocksOf(1)->at(0)->text(), "weg");
  ASSERT_EQ(blocksOf(0)->size(), 1u);
  EXPECT_EQ(blocksOf(0)->at(0)->text(), "bleibt");
  EXPECT_FALSE(clipboard().state()->hasElement());
  EXPECT_FALSE(ui().state()->isPasteMode());
  // Two undo steps: the deletion first, then the insertion.
  frames.canvas().undo();
  // After one undo, diagram 0 has the cut block back while diagram 1 still holds the pasted one,
  // so the deletion is undone first.
  EXPECT_EQ(blocksOf(0)->size(), 2u);
  EXPECT_EQ(blocksOf(1)->size(), 1u);
}

TEST_F(DropZones, PasteWithAnEmptyClipboardOrAtTheLimitKeepsPasteMode) {
  ui().enterPasteMode();
  const CanvasStatePtr before = frames.canvas().state();
  // The clipboard is still empty here, so the paste does nothing.
  frames.list(0).zone(0)->paste();
  EXPECT_EQ(frames.canvas().state(), before);
  EXPECT_TRUE(ui().state()->isPasteMode());

  std::vector<ElementPtr> many;
  for (int i = 0; i < 999; ++i) many.push_back(block(Type::instruction, "x"));
  frames.load({diagramOf(std::move(many))});
  ui().selectDiagram(frames.diagram(0)->id());
  clipboard().copy(blocksOf(0)->at(0), frames.diagram(0)->id());
  // The clipboard now holds a block, but at 999 blocks the paste is refused and paste mode stays
  // on.
  frames.list(0).zone(0)->paste();
  EXPECT_EQ(blocksOf(0)->size(), 999u);
  EXPECT_TRUE(ui().state()->isPasteMode());
}

TEST_F(DropZones, PasteModeZoneHoversAndPastesOnAClick) {
  clipboard().copy(blocksOf(0)->at(0), frames.diagram(0)->id());
  ui().enterPasteMode();
  ShownScene window(frames.list(0));
  ASSERT_TRUE(window.exposed());
  frames.sync();
  DropZoneState* last = frames.list(0).zone(3);
  // 150 px across and 6 px down is the middle of zone 3's 12 px band.
  const QPoint over = window.toView(last->scenePos() + QPointF(150, 6));
  // Starting 40 px above the target makes the second move an entry into the zone.
  QTest::mouseMove(window.viewport(), over - QPoint(0, 40));
  QTest::mouseMove(window.viewport(), over);
  EXPECT_TRUE(last->isHovered());
  EXPECT_EQ(last->cursor().shape(), Qt::PointingHandCursor);
  QTest::mouseClick(window.viewport(), Qt::LeftButton, {}, over);
  // Lets the work queued by the click run before the result is checked.
  QCoreApplication::processEvents();
  ASSERT_EQ(blocksOf(0)->size(), 4u);
  // Zone 3 is after "c", so the copy of "a" becomes the fourth block.
  EXPECT_EQ(blocksOf(0)->at(3)->text(), "a");
  EXPECT_FALSE(ui().state()->isPasteMode());
}

// A list in a scene builds in the scene's build phase, never inside the
// publish: a zone that hands on a tap is still there when the tap returns.
TEST_F(DropZones, ListsInASceneBuildAfterThePublishNotInsideIt) {
  ShownScene window(frames.list(0));
  ASSERT_TRUE(window.exposed());
  ElementListWidget& list = frames.list(0);
  ui().enterPasteMode();
  // Entering paste mode only publishes the change; the zones appear once the list's layout is
  // flushed.
  EXPECT_FALSE(list.showsZones());
  list.flushLayout();
  EXPECT_TRUE(list.showsZones());
}

TEST_F(DropZones, AZoneThatAppearsUnderAStillPointerIsHovered) {
  clipboard().copy(blocksOf(0)->at(0), frames.diagram(0)->id());
  ShownScene window(frames.list(0));
  ASSERT_TRUE(window.exposed());
  // With zones, zone 1 stands at 42 to 54, where block "b" is now.
  const QPoint over = window.toView(frames.list(0).scenePos() + QPointF(150, 48));
  // Places the real cursor before the zones exist, and no mouse move follows.
  QCursor::setPos(window.viewport()->mapToGlobal(over));
  QCoreApplication::processEvents();
  ui().enterPasteMode();
  frames.flushLayout();
  frames.sync();
  // The repaint and the event pass let the scene notice the still pointer over the new zone before
  // hover is checked.
  window.viewport()->repaint();
  QCoreApplication::processEvents();
  DropZoneState* zone = frames.list(0).zone(1);
  // Zone 0 spans y 0 to 12 and block "a" spans 12 to 42, so zone 1 spans 42 to 54 and y 48 lies
  // inside it.
  ASSERT_TRUE(zone->sceneBoundingRect().contains(window.toScene(over)));
  EXPECT_TRUE(zone->isHovered());
  EXPECT_FALSE(frames.list(0).zone(0)->isHovered());
  // The scene tracks it as its own: moving off leaves it.
  QTest::mouseMove(window.viewport(), over + QPoint(0, 60));
  EXPECT_FALSE(zone->isHovered());
}

TEST_F(DropZones, LookFollowsPulseAndHover) {
  // The clock now reads the fixture's `now`; the empty function passed at the end of the test
  // restores the normal clock.
  AnimationClock::setForTesting([this] { return now; });
  ui().startSidebarDrag();
  DropZoneState* zone = frames.list(0).zone(1);
  EXPECT_TRUE(zone->isPulsing());
  now += 400;
  settle();
  EXPECT_NEAR(zone->pulse(), 0.5, 1e-9);
  // At a pulse of 0.5, the line is 2.5 + 0.75 = 3.25 px high with an alpha of 0.45 + 0.225 =
  // 0.675.
  EXPECT_NEAR(zone->lineHeight(), 2.5 + 1.5 * 0.5, 1e-9);
  EXPECT_NEAR(zone->lineAlpha(), 0.45 + 0.45 * 0.5, 1e-9);
  EXPECT_EQ(zone->bandHeight(), 12);

  zone->paletteDragMove();
  EXPECT_TRUE(zone->isHovered());
  // Hovering sets the line to its full 6 px and alpha 1 at once, with no animation.
  EXPECT_EQ(zone->lineHeight(), 6);
  EXPECT_EQ(zone->lineAlpha(), 1.0);
  now += 100;
  settle();
  // The band grows from 12 to 32 only after the clock advances and a frame is ticked.
  EXPECT_EQ(zone->bandHeight(), 32);
  EXPECT_NEAR(zone->bandAlpha(), 0.25, 1e-9);

  ui().endSidebarDrag();
  // Ending the drag hides the zones of the list.
  EXPECT_FALSE(frames.list(0).showsZones());
  AnimationClock::setForTesting({});
}

}  // namespace
}  // namespace korvi
