// Editing on the real canvas: frames, pan-and-zoom and the canvas's own input.
#include "editing_fixture.h"

#include "toolkit/transformation.h"
#include "widgets/canvas/korvi_canvas.h"
#include "widgets/diagram/diagram_widget.h"
#include "widgets/diagram/title_bar.h"
#include "widgets/elements/drop_zone.h"

namespace korvi {
namespace {

using namespace korvi::testing;

class CanvasEditingTest : public ::testing::Test, protected ViewInput {
 protected:
  void SetUp() override {
    canvas = new KorviCanvasState(scope, KorviCanvas{&transformation});
    view = canvas;
    screen = showScreen(window, {1000, 600}, canvas);
    ASSERT_NE(screen, nullptr);
    document().loadState(CanvasState::create(makeDiagramList(
        {diagramAt({block(Type::instruction, "Anweisung"), block(Type::instruction, "zwei")}, {40, 40}, 300, 2),
         diagramAt({block(Type::instruction, "drüben")}, {450, 40}, 300, 1)})));
    settle();
  }
  void TearDown() override {
    delete canvas;
    QCoreApplication::processEvents();
  }

  CanvasNotifier& document() { return scope.read(canvasProvider); }
  UIStateNotifier& ui() { return scope.read(uiStateProvider); }
  DiagramPtr diagram(std::size_t i) { return document().state()->diagrams()->at(i); }
  ElementListWidget& list(std::size_t i) { return *canvas->frame(diagram(i)->id())->elementList(); }
  ElementRendererState& blockView(std::size_t d, int i) { return *list(d).blockView(i); }

  QPoint at(const QGraphicsItem& item, QPointF local) {
    return canvas->mapFromScene(item.mapToScene(local));
  }
  ContextMenuOverlay* topMenu() {
    ContextMenuOverlay* found = nullptr;
    for (auto* menu : window.findChildren<ContextMenuOverlay*>()) {
      if (menu->isOpen()) found = menu;
    }
    return found;
  }
  void choose(ContextMenuOverlay* menu, const char* label) {
    const int row = menu->rowOf(QString::fromUtf8(label));
    ASSERT_GE(row, 0) << label;
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, menu->rowRect(row).center().toPoint());
    settle();
  }

  ProviderScope scope{fakePlatform()};
  Transformation transformation;
  QWidget window;
  QWidget* screen = nullptr;
  KorviCanvasState* canvas = nullptr;
};

TEST_F(CanvasEditingTest, ClickTypeEnterAndUndoAtAZoom) {
  transformation.setMatrix(QTransform(2, 0, 0, 2, -20, -10));
  settle();
  ElementRendererState& view = blockView(0, 1);
  clickViewport(at(view, {20, 10}));
  ElementEditing& e = view.editing();
  ASSERT_TRUE(e.isEditing());
  // The editor lies in the scene under the zoom: twice as wide on screen.
  const QRectF onScreen = canvas->mapFromScene(e.editor()->sceneBoundingRect()).boundingRect();
  EXPECT_NEAR(onScreen.width(), 2 * e.editor()->size().width(), 2);
  ASSERT_TRUE(e.editor()->textField()->hasFocus());
  type(QStringLiteral(" und eine lange Zeile, die den Rahmen sprengt"));
  EXPECT_GT(diagram(0)->width(), 300);
  key(Qt::Key_Return);
  EXPECT_FALSE(e.isEditing());
  EXPECT_EQ(diagram(0)->children()->at(1)->text(), "zwei und eine lange Zeile, die den Rahmen sprengt");
  // The shortcuts' widget holds the focus again.
  EXPECT_TRUE(screen->hasFocus());
  document().undo();
  EXPECT_EQ(diagram(0)->children()->at(1)->text(), "zwei");
}

TEST_F(CanvasEditingTest, TapsOnTheEmptyCanvasAndOnAFrameCommit) {
  ElementRendererState& view = blockView(0, 0);
  clickViewport(at(view, {20, 10}));
  type("A");
  clickViewport(QPoint(900, 550));  // the empty canvas
  EXPECT_FALSE(view.editing().isEditing());
  EXPECT_EQ(diagram(0)->children()->at(0)->text(), "A");
  EXPECT_FALSE(ui().state()->isEditingElement());

  // A tap on the other frame's title commits as well.
  ElementRendererState& again = blockView(0, 0);
  clickViewport(at(again, {20, 10}));
  type("B");
  TitleBarState* title = canvas->frame(diagram(1)->id())->titleBar();
  clickViewport(at(*title, {5, 5}));
  EXPECT_FALSE(again.editing().isEditing());
  EXPECT_EQ(diagram(0)->children()->at(0)->text(), "AB");
}

TEST_F(CanvasEditingTest, CutFromOneDiagramPasteIntoAnotherAndUndo) {
  clickViewport(at(blockView(0, 0), {20, 10}), Qt::RightButton);
  ContextMenuOverlay* menu = topMenu();
  ASSERT_NE(menu, nullptr);
  choose(menu, "Ausschneiden");
  clickViewport(at(blockView(1, 0), {20, 10}), Qt::RightButton);
  choose(topMenu(), "Einfügen");
  ASSERT_TRUE(ui().state()->isPasteMode());
  ASSERT_TRUE(list(1).showsZones());
  DropZoneState* zone = list(1).zone(1);
  clickViewport(at(*zone, {30, zone->size().height() / 2}));
  settle();
  ASSERT_EQ(diagram(1)->children()->size(), 2u);
  EXPECT_EQ(diagram(1)->children()->at(1)->text(), "Anweisung");
  ASSERT_EQ(diagram(0)->children()->size(), 1u);
  EXPECT_FALSE(ui().state()->isPasteMode());
  document().undo();  // the cut block comes back, the copy stays
  EXPECT_EQ(diagram(0)->children()->size(), 2u);
  EXPECT_EQ(diagram(1)->children()->size(), 2u);
}

}  // namespace
}  // namespace korvi
