// The block palette: its tiles in both forms and the in-app drag of a block kind.
#include <QApplication>
#include <QEnterEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "app_version.h"
#include "providers/tutorial_provider.h"
#include "shell_fixture.h"
#include "theme/theme_data.h"
#include "theme/theme_scope.h"
#include "widgets/sidebar/sidebar_widget.h"

namespace korvi {
namespace {

using testing::blockCount;
using testing::firstDiagramId;
using testing::sendMouse;

// A palette beside a stand-in drop zone, in one editor window.
class PaletteDrag : public ::testing::Test {
 protected:
  // Builds a column-form palette at the left of an 800 x 500 theme window, and a plain widget at
  // (400, 100, 200, 100) that stands in for a drop zone. The drag target records every move and
  // release in global coordinates. Its drop accepts only points inside the zone; when it does, it
  // adds one block of the dragged kind at index 0 of the first diagram and ends the drag itself.
  void SetUp() override {
    scope = testing::makeScope();
    window.resize(800, 500);
    sidebar = new SidebarWidget(*scope, false, &window);
    sidebar->setGeometry(0, 0, 200, 500);
    zone = new QWidget(&window);
    zone->setGeometry(400, 100, 200, 100);
    PaletteDragTarget target;
    target.pointerMove = [this](QPoint global) { moves.push_back(global); };
    target.pointerRelease = [this](QPoint global) { releases.push_back(global); };
    // Like a drop zone: takes the kind, adds the block and ends the drag.
    target.drop = [this](QPoint global, KorviElementType type) {
      // The global point is mapped into the zone before the test, so only points inside its 200 x
      // 100 rect count; returning false reports the drop as not taken.
      if (!zone->rect().contains(zone->mapFromGlobal(global))) return false;
      scope->read(canvasProvider)
          .addElement({firstDiagramId(*scope), std::nullopt, InsertBranch::root, 0},
                      KorviElement::create("Anweisung", type), kMaxElements);
      scope->read(uiStateProvider).endSidebarDrag();
      return true;
    };
    sidebar->setDragTarget(std::move(target));
    window.show();
  }

  // Tiles come in palette order: 0 Anweisung, 1 Schleife, 2 Alternative and 3 Funktionsaufruf.
  SidebarTileState* tile(int index) const { return sidebar->tiles().at(index); }
  bool dragging() const { return scope->read(uiStateProvider).state()->isDraggingFromSidebar(); }
  // A point of the window in the tile's coordinates.
  QPoint inTile(SidebarTileState* t, QPoint windowPoint) const {
    return t->mapFrom(&window, windowPoint);
  }

  // Grabs the tile near its corner and lets go at a point of the window.
  void dragAndRelease(SidebarTileState* t, QPoint windowPoint) {
    // A single move to the target point comes between press and release, so the drag has started
    // before the release is delivered.
    sendMouse(t, QEvent::MouseButtonPress, QPoint(10, 10));
    sendMouse(t, QEvent::MouseMove, inTile(t, windowPoint));
    sendMouse(t, QEvent::MouseButtonRelease, inTile(t, windowPoint));
  }

  // scope is declared first, so it is destroyed after the window, and with it the palette that
  // reads from the scope.
  std::unique_ptr<ProviderScope> scope;
  ThemeScope window;
  SidebarWidget* sidebar = nullptr;
  QWidget* zone = nullptr;
  std::vector<QPoint> moves, releases;
};

// The column and the strip are built from the same scope and must list the same four kinds in the
// same order; only the strip's tiles carry a tooltip.
TEST(Sidebar, BothFormsOfferTheFourKindsInOrderAndNoLoopWithTestAtTheBottom) {
  auto scope = testing::makeScope();
  for (bool compact : {false, true}) {
    SidebarWidget sidebar(*scope, compact);
    ASSERT_EQ(sidebar.tiles().size(), 4u);
    const std::vector<std::pair<KorviElementType, QString>> expected = {
        {KorviElementType::instruction, "Anweisung"},
        {KorviElementType::loopWhile, "Schleife"},
        {KorviElementType::alternative, "Alternative"},
        {KorviElementType::functionCall, "Funktionsaufruf"}};
    for (size_t i = 0; i < expected.size(); ++i) {
      SidebarTileState* tile = sidebar.tiles()[i];
      EXPECT_EQ(tile->tile().elementType, expected[i].first);
      EXPECT_EQ(tile->tile().label, expected[i].second);
      // Only the strip's icon tiles show their label as a tooltip.
      EXPECT_EQ(tile->toolTip(), compact ? expected[i].second : QString());
    }
  }
}

// The column carries the version label and the tour button and is 200 wide; the strip carries
// neither and is 52 high.
TEST(Sidebar, ColumnShowsVersionAndTourButtonWhileStripShowsNeither) {
  auto scope = testing::makeScope();
  SidebarWidget column(*scope, false);
  column.resize(200, 600);
  ASSERT_NE(column.findChild<QWidget*>("sidebar-version"), nullptr);
  EXPECT_EQ(QString::fromLatin1(kAppVersion), "v1.54");
  EXPECT_NE(column.findChild<TutorialButton*>(), nullptr);
  EXPECT_EQ(column.width(), 200);

  SidebarWidget strip(*scope, true);
  EXPECT_EQ(strip.findChild<QWidget*>("sidebar-version"), nullptr);
  EXPECT_EQ(strip.findChild<TutorialButton*>(), nullptr);
  EXPECT_EQ(strip.height(), 52);
}

// 600 px minus four 52 px tiles leaves 392 px for five gaps, about 78.4 each; the tolerance of 1
// allows for rounding to whole pixels. QRect::right() is inclusive, hence the + 1.
TEST(Sidebar, StripSpreadsTilesEvenly) {
  auto scope = testing::makeScope();
  SidebarWidget strip(*scope, true);
  strip.resize(600, 52);
  strip.show();
  QApplication::processEvents();
  // 600 - 4 * 52 = 392 shared by five gaps.
  int previousRight = 0;
  for (SidebarTileState* tile : strip.tiles()) {
    EXPECT_EQ(tile->width(), 52);
    EXPECT_NEAR(tile->x() - previousRight, 392 / 5.0, 1.0);
    previousRight = tile->geometry().right() + 1;
  }
}

// Tiles are 200 - 2 * 12 = 176 wide, leaving a 12 px margin on each side. Shrinking the column to
// 160 high overflows it, so the bar appears without narrowing the tiles, and it lies inside the
// right margin.
TEST(Sidebar, ALowColumnScrollsUnderAThinBarAndKeepsItsTileWidth) {
  auto scope = testing::makeScope();
  ThemeScope window;
  window.resize(800, 600);
  auto* sidebar = new SidebarWidget(*scope, false, &window);
  sidebar->setGeometry(0, 0, 200, 600);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  SidebarTileState* tile = sidebar->tiles().front();
  const int tileWidth = tile->width();
  EXPECT_EQ(tileWidth, 200 - 2 * 12);
  auto* bar = sidebar->findChild<QScrollBar*>(QStringLiteral("sidebar-scrollbar"));
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(bar->isVisible());  // all of it fits

  sidebar->resize(200, 160);
  QCoreApplication::processEvents();
  EXPECT_EQ(tile->width(), tileWidth);
  ASSERT_TRUE(bar->isVisible());
  // 8 px along the column's right edge, over the margin beside the tiles.
  const QRect barBox(bar->mapTo(sidebar, QPoint()), bar->size());
  EXPECT_EQ(barBox.width(), 8);
  // right() is inclusive, so a bar ending at x = 198 leaves one pixel free before the column's
  // last pixel at x = 199.
  EXPECT_EQ(barBox.right(), 198);
  EXPECT_GT(barBox.left(), tile->mapTo(sidebar, QPoint(tile->width() - 1, 0)).x());
  // Its thumb shows, and moving it scrolls the column.
  const QImage shot = sidebar->grab().toImage();
  const QColor surface = ThemeData::of(sidebar).colorScheme.surface;
  int thumb = 0;
  // Counts the pixels down the bar's centre line that differ from the surface colour; more than 24
  // of them means a thumb is actually painted.
  for (int y = 0; y < barBox.height(); ++y) thumb += QColor(shot.pixel(barBox.center().x(), y)) != surface;
  EXPECT_GT(thumb, 24);
  const int top = tile->mapTo(sidebar, QPoint()).y();
  bar->setValue(bar->maximum());
  EXPECT_LT(tile->mapTo(sidebar, QPoint()).y(), top);
}

// The tour is started and advanced one step; the button must still reset it to step 0.
TEST(Sidebar, TourButtonStartsTheTourAgainEvenDuringOne) {
  auto scope = testing::makeScope();
  SidebarWidget sidebar(*scope, false);
  TutorialNotifier& tour = scope->read(tutorialProvider);
  tour.start();
  tour.advance();
  sidebar.findChild<TutorialButton*>()->click();
  EXPECT_EQ(tour.state(), 0);
}

// Enter and leave events are sent directly, so hover is tested without a real pointer.
TEST_F(PaletteDrag, HoverChangesOnlyWhileTheMouseIsOverTheTile) {
  SidebarTileState* t = tile(0);
  EXPECT_FALSE(t->isHovered());
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), t->mapToGlobal(QPointF(5, 5)));
  QApplication::sendEvent(t, &enter);
  EXPECT_TRUE(t->isHovered());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(t, &leave);
  EXPECT_FALSE(t->isHovered());
}

// A press followed by a release at the same point publishes no UI state, adds no block and
// forwards no release to the drag target.
TEST_F(PaletteDrag, ClickOnTileAddsNothingAndStartsNoDrag) {
  int published = 0;
  auto sub = scope->read(uiStateProvider).listen([&](auto&, auto&) { ++published; });
  sendMouse(tile(0), QEvent::MouseButtonPress, QPoint(20, 20));
  sendMouse(tile(0), QEvent::MouseButtonRelease, QPoint(20, 20));
  EXPECT_EQ(published, 0);
  EXPECT_EQ(blockCount(*scope), 0);
  EXPECT_TRUE(releases.empty());
}

// The press alone sets no flag; a 40 px move starts the drag. The card then keeps the grab offset:
// for window point (300, 250) its top-left corner is (300 - 30, 250 - 12) = (270, 238), and every
// move is forwarded to the target as a global point.
TEST_F(PaletteDrag, DragStartSetsTheFlagAndTheCardKeepsTheGrabOffset) {
  SidebarTileState* t = tile(1);
  const QPoint grab(30, 12);
  sendMouse(t, QEvent::MouseButtonPress, grab);
  EXPECT_FALSE(dragging());
  sendMouse(t, QEvent::MouseMove, grab + QPoint(40, 0));
  ASSERT_TRUE(dragging());
  ASSERT_TRUE(t->isDragging());
  SidebarDragFeedback* card = t->feedback();
  ASSERT_NE(card, nullptr);
  EXPECT_TRUE(card->isVisible());

  for (QPoint windowPoint : {QPoint(300, 250), QPoint(650, 20)}) {
    sendMouse(t, QEvent::MouseMove, inTile(t, windowPoint));
    // The tile's grabbed point stays under the pointer.
    EXPECT_EQ(card->cardGeometry().topLeft(), windowPoint - grab);
    EXPECT_EQ(moves.back(), window.mapToGlobal(windowPoint));
  }
}

// The card is rendered over a flat 0xF0 grey and sampled right of its label and inside the shadow
// margin. Each channel should be 0.55 * card + 0.45 * background; red, for example, gives 0.55 *
// 227 + 0.45 * 240 = 232.85. The tolerance of 1.5 absorbs rounding.
TEST_F(PaletteDrag, TheCardIsLaidOverTheCanvasAtOpacityFiftyFiveAsAWhole) {
  SidebarTileState* t = tile(0);
  sendMouse(t, QEvent::MouseButtonPress, QPoint(10, 10));
  sendMouse(t, QEvent::MouseMove, inTile(t, QPoint(400, 300)));
  SidebarDragFeedback* card = t->feedback();
  ASSERT_NE(card, nullptr);
  const QColor under(0xF0, 0xF0, 0xF0);
  QImage image(card->size(), QImage::Format_ARGB32);
  image.fill(under);
  card->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  // The fill, right of the label: 0xFFE3F2FD at 0.55 over what lies beneath,
  // with nothing of the shadow beneath it.
  const QColor fill = image.pixelColor(card->width() - SidebarDragFeedback::kShadowMargin - 12, card->height() / 2);
  const QColor card55(0xE3, 0xF2, 0xFD);
  const auto blend = [&](int c, int u) { return 0.55 * c + 0.45 * u; };
  EXPECT_NEAR(fill.red(), blend(card55.red(), under.red()), 1.5);
  EXPECT_NEAR(fill.green(), blend(card55.green(), under.green()), 1.5);
  EXPECT_NEAR(fill.blue(), blend(card55.blue(), under.blue()), 1.5);
  // The shadow still falls below the card.
  EXPECT_LT(qGray(image.pixel(card->width() / 2, card->height() - 3)), qGray(under.rgb()));
  // Releasing ends the drag so that no feedback card remains when the fixture is torn down.
  sendMouse(t, QEvent::MouseButtonRelease, inTile(t, QPoint(400, 300)));
}

// The card moves a pixel at a time over a window that paints beneath it: its
// layer's mask keeps up with every move, and no pixel of it stays behind.
TEST_F(PaletteDrag, TheCardLeavesNothingBehindWhereItWas) {
  // The card moves 60 steps, one pixel down each time and one pixel right every third step. After
  // each move its layer's mask must cover the whole card, and the window repaints beneath it. A
  // screen grab taken while dragging must show, at the card's first position, the same pixels as a
  // clean grab taken after release.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  SidebarTileState* t = tile(0);
  sendMouse(t, QEvent::MouseButtonPress, QPoint(10, 10));
  sendMouse(t, QEvent::MouseMove, inTile(t, QPoint(300, 300)));
  SidebarDragFeedback* card = t->feedback();
  ASSERT_NE(card, nullptr);
  QCoreApplication::processEvents();
  const QRect first(card->parentWidget()->mapTo(&window, card->pos()), card->size());
  for (int step = 1; step <= 60; ++step) {
    sendMouse(t, QEvent::MouseMove, inTile(t, QPoint(300 + step / 3, 300 + step)));
    QWidget* layer = card->parentWidget();
    EXPECT_TRUE((QRegion(card->geometry()) - layer->mask()).isEmpty()) << step;
    window.update();  // the canvas beneath repaints as it scrolls
    QCoreApplication::processEvents();
  }
  const QImage shown = window.screen()->grabWindow(window.winId()).toImage();
  sendMouse(t, QEvent::MouseButtonRelease, inTile(t, QPoint(320, 360)));
  window.repaint();
  QCoreApplication::processEvents();
  const QImage clean = window.screen()->grabWindow(window.winId()).toImage();
  // The card ended below where it started.
  EXPECT_EQ(shown.copy(first), clean.copy(first));
}

// (450, 150) lies inside the zone spanning 400 to 600 by 100 to 200, so tile 2 inserts one
// Alternative block, and the drag flag, the tile's drag state and its card are all cleared.
TEST_F(PaletteDrag, DropOnZoneInsertsOneBlockOfTheTileKindAndEndsTheDrag) {
  SidebarTileState* t = tile(2);
  dragAndRelease(t, QPoint(450, 150));
  ASSERT_EQ(blockCount(*scope), 1);
  const auto& blocks = *scope->read(canvasProvider).state()->diagrams()->front()->children();
  EXPECT_EQ(blocks.front()->type(), KorviElementType::alternative);
  EXPECT_FALSE(dragging());
  EXPECT_FALSE(t->isDragging());
  EXPECT_EQ(t->feedback(), nullptr);
}

// (300, 400) is outside the zone, so no block is added; the drag still ends, and the target
// receives exactly one release, at that point's global position.
TEST_F(PaletteDrag, DropElsewhereAddsNothingButStillEndsTheDragAndReachesTheCanvas) {
  SidebarTileState* t = tile(0);
  dragAndRelease(t, QPoint(300, 400));
  EXPECT_EQ(blockCount(*scope), 0);
  EXPECT_FALSE(dragging());
  EXPECT_EQ(t->feedback(), nullptr);
  ASSERT_EQ(releases.size(), 1u);
  EXPECT_EQ(releases.front(), window.mapToGlobal(QPoint(300, 400)));
}

// The diagram is first filled to kMaxElements. The drop then passes that same limit to addElement,
// so the count does not grow, while the drop still ends the drag.
TEST_F(PaletteDrag, DropAtTheBlockLimitAddsNothingAndEndsTheDrag) {
  const std::string diagram = firstDiagramId(*scope);
  for (int i = 0; i < kMaxElements; ++i)
    scope->read(canvasProvider)
        .addElement({diagram, std::nullopt, InsertBranch::root, 0},
                    KorviElement::create("x", KorviElementType::instruction), kMaxElements);
  SidebarTileState* t = tile(3);
  dragAndRelease(t, QPoint(450, 150));
  EXPECT_EQ(blockCount(*scope), kMaxElements);
  EXPECT_FALSE(dragging());
}

}  // namespace
}  // namespace korvi
