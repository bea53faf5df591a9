// Renders a canvas with several diagrams for review when KORVI_CANVAS_IMAGE
// names the output file; skipped otherwise.
#include "canvas_fixture.h"

namespace korvi::testing {
namespace {

using ReviewImageTest = CanvasFixture;

// make builds one element from its text and type. Options default to empty, so plain instructions
// need two arguments, while loops and alternatives pass their children or branches through it.
ElementPtr make(KorviElementType type, const char* text, KorviElement::Options options = {}) {
  return KorviElement::create(text, type, std::move(options));
}
ElementList items(std::vector<ElementPtr> elements) { return makeElementList(std::move(elements)); }

TEST_F(ReviewImageTest, RendersASampleCanvas) {
  // The test writes an image only when this variable names a file. When it is unset or empty, the
  // test skips, so ordinary runs neither write a file nor fail.
  const QString path = qEnvironmentVariable("KORVI_CANVAS_IMAGE");
  if (path.isEmpty()) GTEST_SKIP() << "set KORVI_CANVAS_IMAGE to write the image";
  using T = KorviElementType;
  // Three diagrams of different shapes: a while loop inside a sequence, an alternative with both
  // branches followed by a do-while, and one with a title but no blocks.
  auto first = DiagramModel::create(
      {40, 40}, 1, 420,
      {.title = "Summe berechnen",
       .children = items({make(T::instruction, "summe = 0"),
                          make(T::loopWhile, "Wiederhole solange i < n",
                               {.children = items({make(T::instruction, "summe = summe + a[i]"),
                                                   make(T::instruction, "i = i + 1")})}),
                          make(T::functionCall, "Aufruf: ausgeben(summe)")})});
  auto second = DiagramModel::create(
      {500, 60}, 2, 380,
      {.title = "Maximum",
       .children = items({make(T::alternative, "a > b",
                               {.trueBranch = items({make(T::instruction, "max = a")}),
                                .falseBranch = items({make(T::instruction, "max = b")})}),
                          make(T::loopDoWhile, "Wiederhole bis fertig",
                               {.children = items({make(T::instruction, "Anweisung")})})})});
  auto third = DiagramModel::create({120, 330}, 3, 300, {.title = "Leer"});
  document().loadState(CanvasState::create(makeDiagramList({first, second, third})));
  settle();  // the upkeep selects the first diagram of the new document
  // Selecting the second diagram after the upkeep has run replaces that default selection, so the
  // image shows a selection away from the first diagram.
  ui().selectDiagram(second->id());
  settle();
  // The assertion makes a failed save fail the test instead of passing silently.
  ASSERT_TRUE(viewport()->grab().save(path));
}

}  // namespace
}  // namespace korvi::testing
