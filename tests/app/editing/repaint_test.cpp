// What the canvas repaints after an input is what painting the whole window
// anew shows: the repaint skips the blocks it does not reach, and must miss
// nothing that changed.
#include "editing_fixture.h"
#include "on_screen.h"

#include "toolkit/animation.h"
#include "toolkit/transformation.h"
#include "widgets/canvas/korvi_canvas.h"

#include <QGraphicsScene>

#include <string>

namespace korvi {
namespace {

using namespace korvi::testing;

class RepaintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A caret that blinks or a zone that pulses would make the screen and a
    // fresh painting differ.
    flashTime_ = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);
    AnimationClock::setForTesting([] { return 0.0; });
    canvas = new KorviCanvasState(scope, KorviCanvas{&transformation});
    screen = showScreen(window, {1000, 600}, canvas);
    ASSERT_NE(screen, nullptr);
    // Zoomed in, so that half a border is several pixels wide.
    transformation.setMatrix(QTransform(3, 0, 0, 3, -60, -60));
    document().loadState(CanvasState::create(makeDiagramList({diagramAt(
        {block(Type::instruction, "eins"),
         block(Type::loopWhile, "solange",
               {alternative("Bedingung", {block(Type::instruction, "ja")}, {block(Type::instruction, "nein")}),
                block(Type::instruction, "drin")}),
         block(Type::instruction, "zwei")},
        {40, 40}, 250)})));
    ASSERT_TRUE(shownAsPaintedAnew());
  }
  void TearDown() override {
    delete canvas;
    QCoreApplication::processEvents();
    QApplication::setCursorFlashTime(flashTime_);
    AnimationClock::setForTesting({});
  }

  CanvasNotifier& document() { return scope.read(canvasProvider); }
  // Until the window shows what a fresh painting of it shows, pixel for pixel.
  bool shownAsPaintedAnew() {
    return waitForScreen(&window, [&](const QImage& shown) {
      return shown == window.grab().toImage().convertToFormat(shown.format());
    });
  }
  ElementRendererState* blockOf(const std::string& text) {
    for (QGraphicsItem* item : canvas->scene()->items()) {
      auto* view = dynamic_cast<ElementRendererState*>(item);
      if (view && view->config().element && view->config().element->text() == text) return view;
    }
    return nullptr;
  }
  void key(Qt::Key k) { QTest::keyClick(canvas->viewport(), k); }

  ProviderScope scope{fakePlatform()};
  Transformation transformation;
  QWidget window;
  QWidget* screen = nullptr;
  KorviCanvasState* canvas = nullptr;
  int flashTime_ = 0;
};

// Typing into a nested block (narrower and wider than the diagram), committing,
// and paste mode's zones coming and going.
TEST_F(RepaintTest, EveryStepShowsWhatAFreshPaintingShows) {
  ElementRendererState* drin = blockOf("drin");
  ASSERT_NE(drin, nullptr);
  QTest::mouseClick(canvas->viewport(), Qt::LeftButton, {},
                    canvas->mapFromScene(drin->mapToScene(QPointF(10, 8))));
  EXPECT_TRUE(shownAsPaintedAnew()) << "edit opened";
  ASSERT_TRUE(drin->editing().isEditing());

  QTest::keyClicks(canvas->viewport(), QStringLiteral("x"));
  EXPECT_TRUE(shownAsPaintedAnew()) << "a letter";
  QTest::keyClicks(canvas->viewport(), QStringLiteral(" und noch ein langer Satz, der breiter ist"));
  EXPECT_TRUE(shownAsPaintedAnew()) << "the diagram widened";
  key(Qt::Key_Backspace);
  EXPECT_TRUE(shownAsPaintedAnew()) << "a letter deleted";
  key(Qt::Key_Return);
  EXPECT_TRUE(shownAsPaintedAnew()) << "committed";

  UIStateNotifier& ui = scope.read(uiStateProvider);
  ui.selectDiagram(document().state()->diagrams()->at(0)->id());
  ui.enterPasteMode();
  EXPECT_TRUE(shownAsPaintedAnew()) << "zones shown";
  ui.exitPasteMode();
  EXPECT_TRUE(shownAsPaintedAnew()) << "zones gone";
}

}  // namespace
}  // namespace korvi
