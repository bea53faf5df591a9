// The main screen's two layouts, its minimum height, the tour layer and the tour keys.
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include "app/korvi_app.h"
#include "canvas_test_access.h"
#include "shell_fixture.h"
#include "toolkit/layout_item.h"
#include "widgets/canvas/korvi_canvas.h"
#include "widgets/elements/drop_zone.h"
#include "widgets/sidebar/sidebar_widget.h"
#include "widgets/tutorial/tutorial_keys.h"

namespace korvi {
namespace {

// Each test gets a fresh state scope from makeScope and a main screen built on it; screen is
// declared after scope, so it is destroyed first and never outlives the state it watches.
class MainScreenLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    scope = testing::makeScope();
    screen = std::make_unique<MainScreenState>(*scope);
  }
  // Resizes, shows and then drains the event queue so the layout has settled before any geometry
  // is read; calling it again with another width is how tests cross the form threshold.
  void showAt(int w, int h) {
    screen->resize(w, h);
    screen->show();
    QApplication::processEvents();
  }
  // Returns the box of the view the key currently finds, in screen coordinates, or an empty rect
  // when it finds none, so a missing view fails the comparison instead of throwing.
  QRect boxOf(GlobalViewKey& key) const { return key.currentBox(screen.get()).value_or(QRect()); }

  std::unique_ptr<ProviderScope> scope;
  std::unique_ptr<MainScreenState> screen;
};

// At 500 high the toolbar takes the top 56 rows, leaving 444. From 600 wide the palette is a 200
// wide column and the canvas gets the rest (600 - 200 = 400). At 599 it becomes a 52 high strip,
// so the canvas starts at 56 + 52 = 108 and is 500 - 108 = 392 high.
TEST_F(MainScreenLayout, PaletteIsColumnFrom600AndStripBelow) {
  struct Case {
    int width;
    bool compact;
    QRect sidebar, canvas;
  } cases[] = {
      {600, false, QRect(0, 56, 200, 444), QRect(200, 56, 400, 444)},
      {599, true, QRect(0, 56, 599, 52), QRect(0, 108, 599, 392)},
      {1280, false, QRect(0, 56, 200, 444), QRect(200, 56, 1080, 444)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    showAt(c.width, 500);
    EXPECT_EQ(screen->sidebar()->compact(), c.compact);
    EXPECT_EQ(boxOf(TutorialKeys::sidebar()), c.sidebar);
    EXPECT_EQ(boxOf(TutorialKeys::canvas()), c.canvas);
    EXPECT_EQ(screen->toolbar()->geometry(), QRect(0, 0, c.width, 56));
  }
}

// Going 800, then 500, then back to 800 switches the palette form twice; the same sidebar and
// canvas objects and the pan/zoom matrix must survive both switches.
TEST_F(MainScreenLayout, CrossingTheThresholdKeepsTheViewsAndTheTransformation) {
  showAt(800, 500);
  QWidget* sidebar = screen->sidebar();
  QWidget* canvas = screen->canvas();
  QTransform panned;
  // Any matrix other than the identity works here; it only has to differ from a freshly reset
  // transformation.
  panned.translate(-120, -40).scale(2, 2);
  screen->transformation().setMatrix(panned);
  showAt(500, 500);
  showAt(800, 500);
  EXPECT_EQ(screen->sidebar(), sidebar);
  EXPECT_EQ(screen->canvas(), canvas);
  EXPECT_EQ(screen->transformation().matrix(), panned);
}

// At 40 high the content still takes its 56 px minimum and stays anchored at the top.
TEST_F(MainScreenLayout, LowBodyIsLaidOut56HighAndClippedAtTheBottom) {
  showAt(800, 40);
  EXPECT_EQ(screen->content()->geometry(), QRect(0, 0, 800, 56));
  // Only the top 40 pixels of the 56 px toolbar are on screen.
  EXPECT_EQ(screen->toolbar()->height(), 56);
  // The screen shows the content's top 40 pixels: it is not moved up to fit.
  EXPECT_EQ(screen->content()->mapTo(screen.get(), QPoint()), QPoint(0, 0));
  EXPECT_EQ(screen->content()->rect().intersected(screen->rect()), QRect(0, 0, 800, 40));
}

// Being the last child puts the layer above every sibling; childAt returning the tile shows that
// pointer lookups pass through the layer.
TEST_F(MainScreenLayout, TourLayerCoversEverythingAndLetsThePointerThrough) {
  showAt(800, 500);
  QWidget* layer = screen->tourLayer();
  EXPECT_EQ(layer->geometry(), screen->rect());
  EXPECT_EQ(screen->children().last(), layer);
  // A press over a tile reaches the tile, not the layer above it.
  QWidget* tile = screen->sidebar()->tiles().front();
  const QPoint centre = tile->mapTo(screen.get(), tile->rect().center());
  EXPECT_EQ(screen->childAt(centre), tile);
}

// Both widths are checked because the column and the strip each wrap the palette and the canvas in
// views with these object names; the keys must find those wrappers, sized like what they wrap.
TEST_F(MainScreenLayout, KeysFindPaletteAndCanvasByNameInBothForms) {
  for (int width : {800, 500}) {
    showAt(width, 500);
    QWidget* sidebarView = screen->findChild<QWidget*>("tutorial-sidebar");
    QWidget* canvasView = screen->findChild<QWidget*>("tutorial-canvas");
    ASSERT_NE(sidebarView, nullptr);
    ASSERT_NE(canvasView, nullptr);
    EXPECT_EQ(TutorialKeys::sidebar().currentView(), sidebarView);
    EXPECT_EQ(TutorialKeys::canvas().currentView(), canvasView);
    EXPECT_TRUE(sidebarView->isAncestorOf(screen->sidebar()));
    EXPECT_EQ(sidebarView->size(), screen->sidebar()->size());
    EXPECT_EQ(canvasView->size(), screen->canvas()->size());
  }
  EXPECT_EQ(TutorialKeys::sidebar().debugLabel(), "tutorial-sidebar");
  EXPECT_EQ(TutorialKeys::zoom().debugLabel(), "tutorial-zoom");
  EXPECT_EQ(TutorialKeys::undoRedo().debugLabel(), "tutorial-undo-redo");
  EXPECT_EQ(TutorialKeys::fileActions().debugLabel(), "tutorial-file-actions");
}

// Once the screen is destroyed, the keys must report nothing rather than a view that no longer
// exists.
TEST_F(MainScreenLayout, KeyOfAGoneViewFindsNothing) {
  showAt(800, 500);
  screen.reset();
  EXPECT_EQ(TutorialKeys::sidebar().currentView(), nullptr);
  EXPECT_FALSE(TutorialKeys::canvas().currentBox(nullptr).has_value());
}

// The window is made active and waited on first, because focus only counts inside the active
// window.
TEST_F(MainScreenLayout, ContentTakesTheFocusWhenFirstShown) {
  showAt(800, 500);
  QApplication::setActiveWindow(screen.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
  EXPECT_TRUE(screen->content()->hasFocus());
}

// All events go to the tile, as they would while the tile holds the mouse grab. Screen point (210,
// 300) lies 10 px right of the canvas's left edge at x = 200, and 300 - 56 = 244 rows below the
// toolbar, which gives the canvas point (10, 244).
TEST_F(MainScreenLayout, PaletteDragDrivesTheCanvasEdgeScrollUntilReleasedAnywhere) {
  showAt(800, 500);
  auto* canvas = static_cast<KorviCanvasState*>(screen->canvas());
  SidebarTileState* tile = screen->sidebar()->tiles().front();
  auto at = [&](QPoint screenPoint) { return tile->mapFrom(screen.get(), screenPoint); };
  testing::sendMouse(tile, QEvent::MouseButtonPress, QPoint(10, 10));
  // Over the palette the canvas hears nothing.
  testing::sendMouse(tile, QEvent::MouseMove, at(QPoint(100, 300)));
  ASSERT_TRUE(scope->read(uiStateProvider).state()->isDraggingFromSidebar());
  EXPECT_FALSE(KorviCanvasTestAccess::isEdgeScrolling(*canvas));
  // 10 px inside the canvas's left edge: deep in the band.
  testing::sendMouse(tile, QEvent::MouseMove, at(QPoint(210, 300)));
  EXPECT_TRUE(KorviCanvasTestAccess::isEdgeScrolling(*canvas));
  EXPECT_EQ(canvas->lastPointerPosition(), QPointF(10, 244));
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->transformation().translationX() > 0; }));
  // Released back over the palette: the scrolling stops and the drag is over.
  testing::sendMouse(tile, QEvent::MouseButtonRelease, at(QPoint(100, 300)));
  EXPECT_FALSE(KorviCanvasTestAccess::isEdgeScrolling(*canvas));
  EXPECT_FALSE(scope->read(uiStateProvider).state()->isDraggingFromSidebar());
  // Releasing over the palette must add no block.
  EXPECT_EQ(testing::blockCount(*scope), 0);
}

// A palette drag from the main screen's palette onto its canvas.
class MainScreenDrop : public MainScreenLayout {
 protected:
  // Selects the first diagram, then presses tile 1 and moves over the palette so that a drag is
  // already running when each test begins; flushing the canvas applies pending work before zones
  // are added.
  void SetUp() override {
    MainScreenLayout::SetUp();
    showAt(800, 500);
    scope->read(uiStateProvider).selectDiagram(testing::firstDiagramId(*scope));
    tile = screen->sidebar()->tiles().at(1);  // "Schleife"
    testing::sendMouse(tile, QEvent::MouseButtonPress, QPoint(10, 10));
    moveTo(QPoint(100, 300));
    ASSERT_TRUE(dragging());
    canvas()->flush();
  }
  KorviCanvasState* canvas() const { return static_cast<KorviCanvasState*>(screen->canvas()); }
  bool dragging() const { return scope->read(uiStateProvider).state()->isDraggingFromSidebar(); }
  void moveTo(QPoint screenPoint) {
    testing::sendMouse(tile, QEvent::MouseMove, tile->mapFrom(screen.get(), screenPoint));
  }
  void releaseAt(QPoint screenPoint) {
    testing::sendMouse(tile, QEvent::MouseButtonRelease, tile->mapFrom(screen.get(), screenPoint));
  }
  // A drop zone for the diagram's top-level list on the canvas, as the selected
  // diagram shows them during a palette drag; its centre in screen coordinates.
  QPoint addZone() {
    zone = new DropZoneState(*scope);
    DropZone config;
    // Inserts at index 0 of the diagram's top-level list; isDraggingFromSidebar is set so the zone
    // behaves as it does during a palette drag.
    config.insertPosition = {testing::firstDiagramId(*scope), std::nullopt, InsertBranch::root, 0};
    config.isDraggingFromSidebar = true;
    zone->setConfig(config);
    canvas()->scene()->addItem(zone);
    // The zone sits at scene point (300, 200) with a tight 200 x 16 size; flushing applies that
    // size before its bounding rect is read.
    zone->setPos(300, 200);
    zone->setRootConstraints(BoxConstraints::tightFor(200, 16));
    canvas()->flush();
    // The centre is mapped from scene to viewport, then to global and finally to screen
    // coordinates, because moveTo and releaseAt take screen points.
    const QPoint view = canvas()->mapFromScene(zone->sceneBoundingRect().center());
    return screen->mapFromGlobal(canvas()->viewport()->mapToGlobal(view));
  }

  SidebarTileState* tile = nullptr;
  DropZoneState* zone = nullptr;
};

// Hover follows the pointer on and off the zone, and a release on the zone inserts the kind of
// tile 1 with that kind's default text, then ends the drag and any edge scrolling.
TEST_F(MainScreenDrop, ZoneUnderThePointerIsHoveredAndTakesTheDropAsTheTileKind) {
  const QPoint centre = addZone();
  moveTo(centre);
  EXPECT_TRUE(zone->isHovered());
  moveTo(QPoint(600, 400));
  EXPECT_FALSE(zone->isHovered());
  moveTo(centre);
  releaseAt(centre);
  ASSERT_EQ(testing::blockCount(*scope), 1);
  const ElementPtr block =
      scope->read(canvasProvider).state()->diagrams()->front()->children()->front();
  EXPECT_EQ(block->type(), KorviElementType::loopWhile);
  EXPECT_EQ(block->text(), "Wiederhole solange ...");
  EXPECT_FALSE(dragging());
  EXPECT_FALSE(KorviCanvasTestAccess::isEdgeScrolling(*canvas()));
}

// Lists rebuild while a drag runs: the router forgets a hovered zone that goes (a
// stale zone would be told that the pointer left it), and the next zone takes the drop.
TEST_F(MainScreenDrop, AHoveredZoneThatGoesDuringTheDragIsForgotten) {
  // The hovered zone is deleted before the next move, so that move must not reach it; a new zone
  // added afterwards must still be hovered and take the drop.
  const QPoint centre = addZone();
  moveTo(centre);
  ASSERT_TRUE(zone->isHovered());
  delete zone;
  zone = nullptr;
  moveTo(QPoint(600, 400));
  const QPoint again = addZone();
  moveTo(again);
  EXPECT_TRUE(zone->isHovered());
  releaseAt(again);
  EXPECT_EQ(testing::blockCount(*scope), 1);
  EXPECT_FALSE(dragging());
}

// Resizing to 500 wide switches the palette to its strip form mid-drag; the drag flag, the edge
// scrolling and the feedback card must all end, and no block is added.
TEST_F(MainScreenDrop, SwitchingThePaletteFormDuringADragEndsIt) {
  moveTo(QPoint(400, 300));
  showAt(500, 500);
  EXPECT_FALSE(dragging());
  EXPECT_FALSE(KorviCanvasTestAccess::isEdgeScrolling(*canvas()));
  EXPECT_EQ(screen->findChild<SidebarDragFeedback*>(), nullptr);
  EXPECT_EQ(testing::blockCount(*scope), 0);
}

// The release point lies on the canvas but away from the zone placed at scene (300, 200), so
// nothing is inserted, yet the drag still ends.
TEST_F(MainScreenDrop, DropOnTheCanvasAwayFromZonesAddsNothing) {
  addZone();
  moveTo(QPoint(600, 400));
  releaseAt(QPoint(600, 400));
  EXPECT_EQ(testing::blockCount(*scope), 0);
  EXPECT_FALSE(dragging());
}

}  // namespace
}  // namespace korvi
