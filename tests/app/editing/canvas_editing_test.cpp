// Editing on the real canvas: frames, pan-and-zoom and the canvas's own input.
#include "editing_fixture.h"

#include "toolkit/transformation.h"
#include "widgets/canvas/korvi_canvas.h"
#include "widgets/diagram/diagram_widget.h"
#include "widgets/diagram/title_bar.h"
#include "widgets/elements/drop_zone.h"
#include "models/lookup.h"

#include <cstdlib>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <string>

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

// Title and block edits in random order, with clicks and typing, sometimes
// before the next frame has been drawn: every typed word lands in the title or
// block that was clicked for it, or (typed before the field took the focus)
// nowhere, but never anywhere else. Each run takes the next six seeds
// (KORVI_TEST_SEED gives the first), so that repeated runs cover new sequences;
// a failure names its seed and lists the steps.
TEST_F(CanvasEditingTest, TypedTextLandsWhereItWasClickedForUnderRandomInput) {
  struct Target {
    int diagram;
    int block;  // -1: the title
    bool operator==(const Target&) const = default;
  };
  static unsigned nextSeed = [] {
    const char* given = std::getenv("KORVI_TEST_SEED");
    return given ? static_cast<unsigned>(std::strtoul(given, nullptr, 10)) : 1u;
  }();
  for (int run = 0; run < 6; ++run) {
    const unsigned seed = nextSeed++;
    SCOPED_TRACE("seed " + std::to_string(seed) + " (KORVI_TEST_SEED=" + std::to_string(seed) + ")");
    document().loadState(CanvasState::create(makeDiagramList(
        {diagramAt({block(Type::instruction, "eins"), block(Type::instruction, "zwei")}, {40, 40}, 300, 2),
         diagramAt({block(Type::instruction, "drei")}, {40, 300}, 300, 1)})));
    settle();
    // One above the other: a diagram widened by typing covers no other.
    const std::string ids[] = {diagram(0)->id(), diagram(1)->id()};
    std::mt19937 random(seed);
    const auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
    std::map<int, Target> typedFor;
    std::set<int> mustLand;
    std::string steps;  // what was done, shown when a word went astray
    for (int step = 0; step < 40; ++step) {
      const int d = static_cast<int>(random() % 2);
      const DiagramPtr model = findDiagram(document().state()->diagrams(), ids[d]);
      DiagramWidgetState* frame = canvas->frame(ids[d]);
      ASSERT_TRUE(model && frame);
      const int blocks = static_cast<int>(model->children()->size());
      const bool onTitle = chance(40);
      const Target target{d, onTitle ? -1 : static_cast<int>(random() % static_cast<unsigned>(blocks))};
      const QPoint where = onTitle ? at(*frame->titleBar(), {150, 14})
                                   : at(*frame->elementList()->blockView(target.block), {20, 10});
      QTest::mouseClick(canvas->viewport(), Qt::LeftButton, {}, where);
      // Typed at once, before the next frame, or after it.
      const bool framed = chance(60);
      if (framed) settle();
      const int token = step;
      QTest::keyClicks(QApplication::focusWidget() ? QApplication::focusWidget() : canvas->viewport(),
                       QString("[%1]").arg(token));
      typedFor[token] = target;
      if (framed) mustLand.insert(token);
      steps += "\n[" + std::to_string(token) + "] " + (onTitle ? "title" : "block " + std::to_string(target.block)) +
               " of diagram " + std::to_string(d) + (framed ? ", after a frame" : ", at once");
      if (chance(50)) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        steps += ", Enter";
      }
      if (chance(50)) {
        settle();
        steps += ", frame";
      }
      if (chance(15)) {
        clickViewport(QPoint(900, 550));  // the empty canvas commits
        steps += ", canvas tap";
      }
    }
    clickViewport(QPoint(900, 550));
    settle();
    ASSERT_FALSE(ui().state()->isEditingElement());

    // Where each word stands now.
    SCOPED_TRACE("steps:" + steps);
    std::map<int, std::vector<Target>> landed;
    // A click into an open field puts the caret where it hits, so a word may
    // stand inside an earlier one: the innermost words are taken out first.
    const std::regex word("\\[([0-9]+)\\]");
    const auto collect = [&](std::string text, Target target) {
      for (std::smatch found; std::regex_search(text, found, word);) {
        landed[std::stoi(found[1])].push_back(target);
        text = found.prefix().str() + found.suffix().str();
      }
    };
    for (int d = 0; d < 2; ++d) {
      const DiagramPtr model = findDiagram(document().state()->diagrams(), ids[d]);
      collect(model->title(), {d, -1});
      for (int b = 0; b < static_cast<int>(model->children()->size()); ++b)
        collect(model->children()->at(static_cast<std::size_t>(b))->text(), {d, b});
    }
    for (const auto& [token, targets] : landed) {
      ASSERT_TRUE(typedFor.count(token)) << token;
      const Target want = typedFor[token];
      for (const Target& got : targets) {
        EXPECT_EQ(got, want) << "[" << token << "] typed for diagram " << want.diagram << " block "
                             << want.block << " landed in diagram " << got.diagram << " block "
                             << got.block;
      }
      EXPECT_EQ(targets.size(), 1u) << "[" << token << "]";
    }
    for (const int token : mustLand) EXPECT_TRUE(landed.count(token)) << "[" << token << "] was lost";
  }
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
