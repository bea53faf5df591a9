// The canvas view: its menu, pan and zoom limits, edge scrolling, taps on the
// empty canvas, drawing order and selection upkeep.
#include "build_phase_test_access.h"
#include "canvas_fixture.h"
#include "canvas_test_access.h"

#include "toolkit/animation.h"
#include "toolkit/build_phase.h"

#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace korvi::testing {
namespace {

using CanvasMenuTest = CanvasFixture;

// Below the initial diagram, in an empty part of the canvas.
constexpr QPointF kEmptySpot(500, 400);

TEST_F(CanvasMenuTest, NewDiagramLandsAtThePointerInCanvasUnitsAndIsSelected) {
  transformation.setMatrix(QTransform(2, 0, 0, 2, 100, 50));
  settle();
  click(QPointF(500, 300), Qt::RightButton);
  ContextMenuOverlay* menu = openMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->cardRect().topLeft(), QPointF(500, 300));  // at the pointer's window position
  choose(menu, kNewDiagram);

  ASSERT_EQ(diagrams().size(), 2u);
  const auto& added = *diagrams().back();
  EXPECT_DOUBLE_EQ(added.position().x, 200);
  EXPECT_DOUBLE_EQ(added.position().y, 125);
  EXPECT_EQ(ui().state()->selectedDiagramId(), added.id());
  EXPECT_EQ(openMenu(), nullptr);  // the item closed the menu
}

TEST_F(CanvasMenuTest, NewDiagramAtTheLimitChangesNothing) {
  loadDiagrams(kMaxDiagrams);
  const auto before = document().state();
  const auto selection = ui().state()->selectedDiagramId();
  canvas->showCanvasContextMenu(QPointF(10, 10), QPointF(10, 10));
  choose(openMenu(), kNewDiagram);
  EXPECT_EQ(document().state(), before);
  EXPECT_EQ(ui().state()->selectedDiagramId(), selection);
}

TEST_F(CanvasMenuTest, DeleteAllOnAnEmptyDocumentAddsNoUndoStepAndClearsTheSelection) {
  const auto initial = document().state();
  document().loadState(CanvasState::create());  // one undo step back to `initial`
  ui().selectDiagram("gone");
  const auto empty = document().state();

  canvas->showCanvasContextMenu(QPointF(10, 10), QPointF(10, 10));
  choose(openMenu(), kDeleteAll);
  EXPECT_EQ(document().state(), empty);
  EXPECT_FALSE(ui().state()->selectedDiagramId().has_value());
  document().undo();
  EXPECT_EQ(document().state(), initial);
  EXPECT_FALSE(document().canUndo());
}

TEST_F(CanvasMenuTest, DeleteAllRemovesEveryDiagramInOneUndoStep) {
  loadDiagrams(3);
  canvas->showCanvasContextMenu(QPointF(10, 10), QPointF(10, 10));
  choose(openMenu(), kDeleteAll);
  EXPECT_TRUE(diagrams().empty());
  EXPECT_FALSE(ui().state()->selectedDiagramId().has_value());
  document().undo();
  EXPECT_EQ(diagrams().size(), 3u);
}

TEST_F(CanvasMenuTest, PasteWorksOnlyWhileTheClipboardHoldsADiagram) {
  const auto source = diagrams().front();
  struct Case {
    const char* name;
    std::function<void()> fill;
    bool enabled;
  };
  const Case cases[] = {
      {"empty clipboard", [&] { clipboard().clear(); }, false},
      {"a block", [&] { clipboard().copy(KorviElement::create("a", KorviElementType::instruction), source->id()); }, false},
      {"a diagram", [&] { clipboard().copyDiagram(source); }, true},
  };
  for (const auto& c : cases) {
    c.fill();
    const std::size_t before = diagrams().size();
    choose(canvas->showCanvasContextMenu(QPointF(10, 10), QPointF(10, 10)), kPaste);
    EXPECT_EQ(diagrams().size(), before + (c.enabled ? 1 : 0)) << c.name;
    // A disabled item has no action: the tap on it leaves the menu open.
    ContextMenuOverlay* menu = openMenu();
    EXPECT_EQ(menu != nullptr, !c.enabled) << c.name;
    if (menu) {
      // The divider (one pixel high) is not outside the items either.
      const QRectF divider = menu->rowRect(menu->rowOf(kDeleteAll) - 1);
      const QPointF on = menu->mapFrom(canvas->window(), QPoint(int(divider.center().x()), int(divider.top())));
      send(menu, QEvent::MouseButtonPress, on, Qt::LeftButton, Qt::LeftButton);
      send(menu, QEvent::MouseButtonRelease, on, Qt::LeftButton, Qt::NoButton);
      EXPECT_EQ(openMenu(), menu) << c.name;
      EXPECT_FALSE(diagrams().empty()) << c.name;
      menu->close();
    }
  }
}

TEST_F(CanvasMenuTest, PastePlacesTheCopyAtTheMenuPointAndSelectsIt) {
  clipboard().copyDiagram(diagrams().front());
  canvas->showCanvasContextMenu(QPointF(10, 10), QPointF(300, 200));
  choose(openMenu(), kPaste);
  ASSERT_EQ(diagrams().size(), 2u);
  EXPECT_EQ(diagrams().back()->position(), (Point{300, 200}));
  EXPECT_EQ(ui().state()->selectedDiagramId(), diagrams().back()->id());
}

TEST_F(CanvasMenuTest, APressOutsideTheMenuOnlyClosesIt) {
  ui().enterPasteMode();
  click(QPointF(500, 300), Qt::RightButton);
  ASSERT_NE(openMenu(), nullptr);
  click(QPointF(100, 500));
  QCoreApplication::processEvents();
  EXPECT_EQ(openMenu(), nullptr);
  EXPECT_TRUE(ui().state()->isPasteMode());  // the tap did nothing else
}

TEST_F(CanvasMenuTest, SecondaryClickWhileEditingOpensNoMenuButALongPressDoes) {
  ui().startEditingElement();
  click(kEmptySpot, Qt::RightButton);
  EXPECT_EQ(openMenu(), nullptr);
  double now = 0;
  AnimationClock::setForTesting([&] { return now; });
  press(kEmptySpot);
  now += GestureRecognizer::kLongPressDuration.count();
  GestureRecognizer::tickLongPresses();
  AnimationClock::setForTesting({});
  EXPECT_NE(openMenu(), nullptr);
  release(kEmptySpot);
}

TEST_F(CanvasMenuTest, NewDiagramShowsTheOutlinedSquareWithAPlus) {
  click(QPointF(300.0, 300.0), Qt::RightButton);
  ContextMenuOverlay* menu = openMenu();
  ASSERT_NE(menu, nullptr);
  const QImage shot = canvas->window()->grab().toImage();
  const QRectF row = menu->rowRect(menu->rowOf(kNewDiagram));
  const QPointF icon(row.left() + ContextMenuOverlay::kPaddingH,
                     row.center().y() - ContextMenuOverlay::kIconSize / 2);
  // The icon paints, but between its edge and its plus the card shows through.
  int darkest = 255;
  for (int y = 0; y < 18; ++y)
    for (int x = 0; x < 18; ++x)
      darkest = std::min(darkest, qGray(shot.pixel((icon + QPointF(x, y)).toPoint())));
  EXPECT_LT(darkest, 100);
  const QColor hollow(shot.pixel((icon + QPointF(4, 4)).toPoint()));
  // Right of the widest label, below the first row's text: the card itself.
  EXPECT_EQ(hollow, QColor(shot.pixel((menu->cardRect().topRight() + QPointF(-6, 20)).toPoint())));
}

using CanvasTapTest = CanvasFixture;

TEST_F(CanvasTapTest, TapOnTheEmptyCanvas) {
  struct Case {
    const char* name;
    bool pasteMode;
    bool editing;
    bool emptyDocument;
    bool expectPasteMode;
    bool expectSelection;
  };
  const Case cases[] = {
      {"with diagrams: selection stays", false, false, false, false, true},
      {"paste mode: only ends it", true, false, false, false, true},
      {"paste mode, empty document: only ends it", true, false, true, false, true},
      {"empty document: clears a left-over selection", false, false, true, false, false},
      {"editing: ends the edit", false, true, false, false, true},
  };
  for (const auto& c : cases) {
    loadDiagrams(c.emptyDocument ? 0 : 1);
    ui().selectDiagram("left-over");
    if (c.pasteMode) ui().enterPasteMode();
    if (c.editing) ui().startEditingElement();
    click(kEmptySpot);
    EXPECT_EQ(ui().state()->isPasteMode(), c.expectPasteMode) << c.name;
    EXPECT_FALSE(ui().state()->isEditingElement()) << c.name;
    EXPECT_EQ(ui().state()->selectedDiagramId().has_value(), c.expectSelection) << c.name;
    ui().exitPasteMode();
  }
}

using CanvasPanZoomTest = CanvasFixture;

void wheel(QWidget* viewport, QPointF at, int angleY, QPoint pixelDelta = {},
           Qt::ScrollPhase phase = Qt::NoScrollPhase) {
  QWheelEvent event(at, viewport->mapToGlobal(at), pixelDelta, QPoint(0, angleY), Qt::NoButton,
                    Qt::NoModifier, phase, false);
  QApplication::sendEvent(viewport, &event);
}

TEST_F(CanvasPanZoomTest, ZoomStopsAtTheBoundaryAndAtFour) {
  EXPECT_DOUBLE_EQ(canvas->minimumScale(), 1000.0 / 1600.0);
  for (int i = 0; i < 40; ++i) wheel(viewport(), QPointF(500, 300), -120);
  EXPECT_DOUBLE_EQ(transformation.scale(), 0.625);
  for (int i = 0; i < 80; ++i) wheel(viewport(), QPointF(500, 300), 120);
  EXPECT_DOUBLE_EQ(transformation.scale(), 4.0);
}

// A wheel notch (120 eighths of a degree) scrolls 100 logical pixels; a delta d
// zooms by e^(-d/200), d positive when the wheel turns down.
TEST_F(CanvasPanZoomTest, WheelZoomsAboutThePointerByTheExponentialFactor) {
  const struct {
    int angle;
    double d;
  } cases[] = {{-120, 100}, {120, -100}, {-240, 200}, {-60, 50}, {30, -25}};
  // Near the top-left corner, so that no zoom of the table meets the boundary.
  const QPointF pointer(100, 60);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angle);
    transformation.setMatrix(QTransform(2, 0, 0, 2, -300, -200));
    const QPointF under = transformation.toCanvas(pointer);
    wheel(viewport(), pointer, c.angle);
    EXPECT_NEAR(transformation.scale(), 2 * std::exp(-c.d / 200), 1e-9);
    const QPointF after = transformation.toCanvas(pointer);
    EXPECT_NEAR(after.x(), under.x(), 1e-9);
    EXPECT_NEAR(after.y(), under.y(), 1e-9);
  }
  const double scale = transformation.scale();
  wheel(viewport(), pointer, 0);  // horizontal-only movement: nothing
  EXPECT_DOUBLE_EQ(transformation.scale(), scale);
}

TEST_F(CanvasPanZoomTest, TrackpadPinchZoomsAboutItsCentre) {
  const QPointF centre(400, 250);
  const QPointF under = transformation.toCanvas(centre);
  QNativeGestureEvent pinch(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2,
                            centre, centre, viewport()->mapToGlobal(centre), 0.5, QPointF());
  QApplication::sendEvent(viewport(), &pinch);
  EXPECT_DOUBLE_EQ(transformation.scale(), 1.5);
  EXPECT_NEAR(transformation.toCanvas(centre).x(), under.x(), 1e-9);
  EXPECT_NEAR(transformation.toCanvas(centre).y(), under.y(), 1e-9);
}

TEST_F(CanvasPanZoomTest, PanningStopsAtTheBoundary) {
  canvas->panBy(QPointF(-5000, -5000));
  EXPECT_DOUBLE_EQ(transformation.translationX(), -600);
  EXPECT_DOUBLE_EQ(transformation.translationY(), -600);
  canvas->panBy(QPointF(9000, 9000));
  EXPECT_DOUBLE_EQ(transformation.translationX(), 0);
  EXPECT_DOUBLE_EQ(transformation.translationY(), 0);
}

// A diagram that runs below the view and one far to the right: every frame stays
// reachable, panning ends 600 past the lowest and rightmost frame edge and
// zooming out stops where that area fills the view. A document that fits, and a
// view that changes, go back to the view's own numbers.
TEST_F(CanvasPanZoomTest, TheBoundaryGrowsToHoldEveryFrame) {
  std::vector<ElementPtr> blocks;
  for (int i = 1; i <= 57; ++i)
    blocks.push_back(KorviElement::create("Schritt " + std::to_string(i), KorviElementType::instruction));
  const auto tall = DiagramModel::create({40, 704}, 1, 400,
                                         {.title = "Lang", .children = makeElementList(std::move(blocks))});
  const auto wide = DiagramModel::create({2500, 40}, 2, 300, {.title = "Weit"});
  document().loadState(CanvasState::create(makeDiagramList({tall, wide})));
  settle();
  const DiagramWidgetState* tallFrame = canvas->frame(tall->id());
  ASSERT_TRUE(tallFrame);
  const double bottom = tallFrame->pos().y() + tallFrame->size().height();
  // The far diagram lies beyond what is built at first: it counts all the same.
  ASSERT_FALSE(canvas->frame(wide->id()));
  const double right = 2500 + 300 + WidthHandle::kStripWidth;
  ASSERT_GT(bottom, 2000);  // far below what the view alone allows (600 + 600)

  canvas->panBy(QPointF(-1e6, -1e6));
  EXPECT_DOUBLE_EQ(transformation.translationX(), 1000 - (right + 600));
  EXPECT_DOUBLE_EQ(transformation.translationY(), 600 - (bottom + 600));
  // The lowest block is on screen, and its frame's bottom edge 600 above the view's.
  EXPECT_DOUBLE_EQ(viewPoint(QPointF(0, bottom)).y(), 600 - 600);

  const double smallest = std::max(1000 / (right + 600), 600 / (bottom + 600));
  for (int i = 0; i < 200; ++i) wheel(viewport(), QPointF(500, 300), -120);
  EXPECT_DOUBLE_EQ(transformation.scale(), smallest);
  canvas->panBy(QPointF(-1e6, -1e6));
  EXPECT_NEAR(viewPoint(QPointF(right + 600, bottom + 600)).x(), 1000, 1e-9);
  EXPECT_NEAR(viewPoint(QPointF(right + 600, bottom + 600)).y(), 600, 1e-6);

  // The tall diagram moves up out of the way: the area shrinks with the document.
  document().moveDiagram(tall->id(), {40, 40});
  document().deleteDiagram(wide->id());
  settle();
  const double movedBottom = 40 + tallFrame->size().height();
  EXPECT_DOUBLE_EQ(canvas->minimumScale(), std::max(0.625, 600 / (movedBottom + 600)));

  document().loadState(CanvasState::create());
  settle();
  EXPECT_DOUBLE_EQ(canvas->minimumScale(), 0.625);
  transformation.setMatrix(QTransform());
  canvas->panBy(QPointF(-1e6, -1e6));
  EXPECT_DOUBLE_EQ(transformation.translationX(), -600);
  EXPECT_DOUBLE_EQ(transformation.translationY(), -600);

  canvas->resize(1400, 900);
  settle();
  EXPECT_DOUBLE_EQ(canvas->minimumScale(), 0.7);
}

TEST_F(CanvasPanZoomTest, DraggingTheEmptyCanvasAndTrackpadScrollPan) {
  transformation.setMatrix(QTransform(1, 0, 0, 1, -300, -300));
  drag(kEmptySpot, kEmptySpot + QPointF(-50, 20));
  EXPECT_DOUBLE_EQ(transformation.translationX(), -350);
  EXPECT_DOUBLE_EQ(transformation.translationY(), -280);
  wheel(viewport(), kEmptySpot, 30, QPoint(10, 30), Qt::ScrollUpdate);
  EXPECT_DOUBLE_EQ(transformation.translationX(), -340);
  EXPECT_DOUBLE_EQ(transformation.translationY(), -250);
  EXPECT_DOUBLE_EQ(transformation.scale(), 1);
}

// Two diagrams in view at scale 1 with room to pan: D0 empty at view (40, 40),
// D1 with one instruction at view (500, 40); both 400 wide.
class CanvasPointerTest : public CanvasFixture {
 protected:
  void SetUp() override {
    CanvasFixture::SetUp();
    arrange();
  }
  void arrange() {
    ui().clearSelection();
    transformation.setMatrix(QTransform(1, 0, 0, 1, -300, -300));
    document().loadState(CanvasState::create(makeDiagramList(
        {DiagramModel::create({340, 340}, 1, 400, {.title = "D0"}),
         DiagramModel::create({800, 340}, 1, 400,
                              {.title = "D1",
                               .children = makeElementList({KorviElement::create(
                                   "Anweisung", KorviElementType::instruction)})})})));
    settle();
  }
  void TearDown() override {
    AnimationClock::setForTesting({});
    CanvasFixture::TearDown();
  }
  QPointF translation() const {
    return {transformation.translationX(), transformation.translationY()};
  }
};

TEST_F(CanvasPointerTest, ADragThatNoInnerViewTakesPansTheCanvas) {
  struct Case {
    const char* name;
    QPointF from;
    bool pans;
  };
  const Case cases[] = {
      {"empty canvas", kEmptySpot, true},
      {"diagram body", {240, 80}, true},
      {"block", {560, 80}, true},
      {"title text", {190, 54}, true},
      {"grip", {60, 54}, false},          // moves the diagram
      {"width handle", {464, 54}, false},  // resizes it
  };
  for (const Case& c : cases) {
    arrange();
    const auto before = document().state();
    drag(c.from, c.from + QPointF(-50, 20));
    settle();
    EXPECT_EQ(translation(), c.pans ? QPointF(-350, -280) : QPointF(-300, -300)) << c.name;
    if (c.pans) {
      EXPECT_EQ(document().state(), before) << c.name;
      EXPECT_FALSE(ui().state()->isEditingElement()) << c.name;  // no tap either
    } else {
      EXPECT_NE(document().state(), before) << c.name;
    }
  }
}

TEST_F(CanvasPointerTest, ALongPressOnABodyOpensTheCanvasMenu) {
  double now = 0;
  AnimationClock::setForTesting([&] { return now; });
  press({240, 80});
  now += GestureRecognizer::kLongPressDuration.count();
  GestureRecognizer::tickLongPresses();
  release({240, 80});
  ContextMenuOverlay* menu = openMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->cardRect().topLeft(), QPointF(viewport()->mapTo(canvas->window(), QPoint(240, 80))));
  choose(menu, kNewDiagram);  // the canvas menu's first row, not the diagram menu's
  ASSERT_EQ(diagrams().size(), 3u);
  EXPECT_EQ(diagrams().back()->position(), (Point{540, 380}));
}

// Over frames built already: those near the view.
TEST_F(CanvasPanZoomTest, PanAndZoomLayNothingOutAgain) {
  loadDiagrams(3);
  const auto frames = canvas->framesInDrawingOrder();
  ASSERT_EQ(frames.size(), 3u);
  const BuildPhase& phase = BuildPhase::of(*canvas->scene());
  const std::size_t passes = BuildPhaseTestAccess::rootPasses(phase);

  for (int i = 0; i < 5; ++i) {
    wheel(viewport(), QPointF(300 + 20 * i, 200), i % 2 ? 120 : -120);
    canvas->panBy(QPointF(-15, -10));
    settle();
  }
  EXPECT_EQ(BuildPhaseTestAccess::rootPasses(phase), passes);
}

using CanvasGridTest = CanvasFixture;

// The grid's dots stand on the multiples of 20 canvas units, radius 1 unit, in
// 0xFFCCCCCC, through the pan and zoom; between them the background shows.
TEST_F(CanvasGridTest, DotsEveryTwentyUnitsFollowPanAndZoom) {
  loadDiagrams(0);
  const struct {
    double scale, tx, ty;
  } cases[] = {{1, 0, 0}, {1, -7, -13}, {2, -30, -50}, {0.5, 3, 8}, {4, -1001, -998}};
  const QRgb dot = 0xFFCCCCCC;
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.scale << " " << c.tx << " " << c.ty);
    transformation.setMatrix(QTransform(c.scale, 0, 0, c.scale, c.tx, c.ty));
    settle();
    QImage shot(viewport()->size(), QImage::Format_ARGB32);
    viewport()->render(&shot);
    const double radius = 1 * c.scale;
    // The view position of the dot nearest to a view position, along one axis.
    const auto nearest = [&](double view, double t) {
      return std::round((view - t) / c.scale / 20) * 20 * c.scale + t;
    };
    std::optional<QRgb> background;
    int strays = 0;
    int solid = 0;
    int wrongSolid = 0;
    for (int y = 0; y < shot.height(); ++y) {
      for (int x = 0; x < shot.width(); ++x) {
        const QPointF centre(x + 0.5, y + 0.5);
        const QPointF dotCentre(nearest(centre.x(), c.tx), nearest(centre.y(), c.ty));
        const double distance = std::hypot(centre.x() - dotCentre.x(), centre.y() - dotCentre.y());
        const QRgb pixel = shot.pixel(x, y);
        if (distance > radius + 1) {  // wholly outside every dot, with room for smoothing
          if (!background) background = pixel;
          strays += pixel != *background;
        } else if (distance < radius - 1 && dotCentre.x() <= shot.width() &&
                   dotCentre.y() <= shot.height()) {  // wholly inside a dot of the visible area
          ++solid;
          wrongSolid += pixel != dot;
        }
      }
    }
    ASSERT_TRUE(background.has_value());
    EXPECT_NE(*background, dot);
    EXPECT_EQ(strays, 0);
    EXPECT_EQ(wrongSolid, 0) << "of " << solid;
    // Every dot whose centre lies in the view is drawn, small ones too.
    int dots = 0;
    int missing = 0;
    for (double vy = nearest(2, c.ty); vy < shot.height() - 2; vy += 20 * c.scale) {
      for (double vx = nearest(2, c.tx); vx < shot.width() - 2; vx += 20 * c.scale) {
        if (vx < 2 || vy < 2) continue;
        ++dots;
        const QPoint pixel(int(std::floor(vx)), int(std::floor(vy)));
        int darkest = 255;
        for (int dy = -1; dy <= 0; ++dy)
          for (int dx = -1; dx <= 0; ++dx)
            darkest = std::min(darkest, qGray(shot.pixel(pixel + QPoint(dx, dy))));
        missing += darkest >= qGray(*background);
      }
    }
    EXPECT_GT(dots, 0);
    EXPECT_EQ(missing, 0) << "of " << dots;
  }
}

using EdgeScrollTest = CanvasFixture;

TEST_F(EdgeScrollTest, EachTickMovesInProportionToTheDepthInTheBand) {
  struct Case {
    QPointF pointer;
    double dx, dy;  // change of the translation per tick
  };
  const Case cases[] = {
      {{40, 300}, 5, 0},      {{980, 300}, -7.5, 0}, {{500, 300}, 0, 0},
      {{500, 20}, 0, 7.5},    {{500, 590}, 0, -8.75}, {{0, 0}, 10, 10},
      {{-40, 300}, 15, 0},  // outside the view the same linear rule goes on
  };
  ui().startSidebarDrag();
  for (const auto& c : cases) {
    transformation.setMatrix(QTransform(1.5, 0, 0, 1.5, -100, -100));
    canvas->onPaletteDragMove(c.pointer);
    canvas->tick();
    EXPECT_DOUBLE_EQ(transformation.translationX(), -100 + c.dx) << c.pointer.x();
    EXPECT_DOUBLE_EQ(transformation.translationY(), -100 + c.dy) << c.pointer.y();
    EXPECT_DOUBLE_EQ(transformation.scale(), 1.5);
  }
}

TEST_F(EdgeScrollTest, TimerRunsFromTheFirstPaletteMoveToTheRelease) {
  moveTo(QPointF(40, 300), Qt::NoButton);
  EXPECT_FALSE(KorviCanvasTestAccess::isEdgeScrolling(*canvas));  // no palette drag: nothing
  ui().startSidebarDrag();
  canvas->onPaletteDragMove(QPointF(40, 300));
  EXPECT_TRUE(KorviCanvasTestAccess::isEdgeScrolling(*canvas));
  const double before = transformation.translationX();
  EXPECT_TRUE(QTest::qWaitFor([&] { return transformation.translationX() > before; }));
  canvas->onPaletteDragRelease();
  EXPECT_FALSE(KorviCanvasTestAccess::isEdgeScrolling(*canvas));
  EXPECT_FALSE(ui().state()->isDraggingFromSidebar());
}

using SelectionUpkeepTest = CanvasFixture;

TEST_F(SelectionUpkeepTest, TheFirstFrameSelectsTheFirstDiagram) {
  ASSERT_EQ(diagrams().size(), 1u);
  EXPECT_EQ(ui().state()->selectedDiagramId(), diagrams().front()->id());
}

TEST_F(SelectionUpkeepTest, DeletingTheSelectedDiagramSelectsTheFirstAfterTheNextFrame) {
  loadDiagrams(3);
  settle();
  ui().selectDiagram(diagrams()[1]->id());
  document().deleteDiagram(diagrams()[1]->id());
  ui().selectDiagram(diagrams()[1]->id());  // selected in between: overridden
  settle();
  EXPECT_EQ(ui().state()->selectedDiagramId(), diagrams().front()->id());
}

TEST_F(SelectionUpkeepTest, ADocumentWithoutDiagramsLeavesTheSelection) {
  const std::string id = diagrams().front()->id();
  document().deleteAllDiagrams();
  settle();
  EXPECT_EQ(ui().state()->selectedDiagramId(), id);
}

using DrawingOrderTest = CanvasFixture;

TEST_F(DrawingOrderTest, EqualZIndexKeepsDocumentOrderAndFramesKeepTheirIdentity) {
  loadDiagrams(3, 4);  // all at zIndex 4
  auto order = canvas->framesInDrawingOrder();
  ASSERT_EQ(order.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(order[i]->diagram().id(), diagrams()[i]->id());

  loadDiagrams({3, 2, 1});
  order = canvas->framesInDrawingOrder();
  EXPECT_EQ(order.front()->diagram().id(), diagrams()[2]->id());
  auto* bottom = order.front();
  document().bringToFrontOnSelect(bottom->diagram().id());
  settle();
  order = canvas->framesInDrawingOrder();
  EXPECT_EQ(order.back(), bottom);  // the same frame, now on top
  EXPECT_EQ(order.back()->diagram().zIndex(), 4);
}

// Whatever paints the canvas (a frame, or a capture of the view before the
// event loop runs) finds the frames built for the newest document.
TEST_F(DrawingOrderTest, APaintRightAfterAChangeShowsIt) {
  loadDiagrams(2);
  // Where the first frame stands; the other one may get the selection later.
  const QRect first(0, 0, 460, viewport()->height());
  const auto shot = [&] { return viewport()->grab().toImage().copy(first); };
  const QImage before = shot();
  document().deleteDiagram(diagrams()[0]->id());
  const QImage immediate = shot();
  settle();
  const QImage settled = shot();
  ASSERT_NE(before, settled);
  EXPECT_EQ(immediate, settled);
}

TEST_F(DrawingOrderTest, FramesFollowTheDocument) {
  loadDiagrams(2);
  const std::string gone = diagrams()[0]->id();
  ASSERT_NE(canvas->frame(gone), nullptr);
  document().deleteDiagram(gone);
  // Not inside the publish: the frame goes when the scene builds.
  EXPECT_NE(canvas->frame(gone), nullptr);
  settle();
  EXPECT_EQ(canvas->frame(gone), nullptr);
  EXPECT_EQ(DiagramRenderRegistry::instance().get(gone), nullptr);
  EXPECT_NE(DiagramRenderRegistry::instance().get(diagrams()[0]->id()), nullptr);
}

}  // namespace
}  // namespace korvi::testing

namespace korvi::testing {
namespace {

// Frames exist where the view can see them, and near it; the others are built
// as they come into view or while a capture holds their key.
class LazyFramesTest : public CanvasFixture {
 protected:
  // `count` diagrams at the given places, loaded as a file would be.
  void load(int count, const std::function<Point(int)>& at) {
    list.clear();
    for (int i = 0; i < count; ++i)
      list.push_back(DiagramModel::create(at(i), 1, 400, {.title = "D" + std::to_string(i)}));
    document().loadState(CanvasState::create(makeDiagramList(list)));
    settle();
  }
  int built() const {
    int n = 0;
    for (const DiagramPtr& diagram : list) n += canvas->frame(diagram->id()) != nullptr;
    return n;
  }
  std::vector<DiagramPtr> list;
};

TEST_F(LazyFramesTest, FramesFollowTheViewAndCapturesBuildTheOthers) {
  // A column of diagrams 200 units apart, 1000 × 600 in view at scale 1.
  load(400, [](int i) { return Point{40, 40.0 + 200 * i}; });
  const auto& registry = DiagramRenderRegistry::instance();
  EXPECT_NE(canvas->frame(list[0]->id()), nullptr);
  EXPECT_GE(built(), 3);
  EXPECT_LE(built(), 8);
  for (const DiagramPtr& diagram : list) ASSERT_NE(registry.get(diagram->id()), nullptr);

  // A capture of the last one builds its frame and keeps it while it holds the key.
  const CaptureKeyPtr last = registry.get(list.back()->id());
  EXPECT_EQ(last->item(), nullptr);
  {
    const CaptureKey::Hold hold = last->hold();
    ASSERT_NE(hold, nullptr);
    ASSERT_NE(canvas->frame(list.back()->id()), nullptr);
    EXPECT_EQ(last->item(), canvas->frame(list.back()->id())->body());
    EXPECT_GT(canvas->frame(list.back()->id())->body()->size().height(), 0);
    canvas->panBy(QPointF(-5, -5));
    settle();
    EXPECT_EQ(last->item(), canvas->frame(list.back()->id())->body());
  }
  settle();
  EXPECT_EQ(last->item(), nullptr);
  EXPECT_EQ(canvas->frame(list.back()->id()), nullptr);

  // Moving the view far down builds the frames there and lets the first ones go.
  transformation.setMatrix(QTransform::fromTranslate(0, -(40 + 200 * 300)));
  settle();
  EXPECT_NE(canvas->frame(list[300]->id()), nullptr);
  EXPECT_EQ(canvas->frame(list[0]->id()), nullptr);
  EXPECT_LE(built(), 8);

  // The keys go with their diagrams.
  document().loadState(CanvasState::create());
  settle();
  EXPECT_EQ(registry.get(list[0]->id()), nullptr);
  EXPECT_EQ(registry.get(list[300]->id()), nullptr);
}

TEST_F(LazyFramesTest, AStackOfDiagramsBuildsItsTopmostFramesOnly) {
  const int count = KorviCanvasState::kMaxFrames + 300;
  load(count, [](int) { return Point{40, 40}; });
  EXPECT_EQ(built(), KorviCanvasState::kMaxFrames);
  EXPECT_NE(canvas->frame(list.back()->id()), nullptr);
  EXPECT_EQ(canvas->frame(list.front()->id()), nullptr);
  // A held one below them is built too.
  const CaptureKey::Hold hold = DiagramRenderRegistry::instance().get(list.front()->id())->hold();
  EXPECT_NE(canvas->frame(list.front()->id()), nullptr);
}

}  // namespace
}  // namespace korvi::testing
