// Block views: first layout of a large diagram, the relayout after one text
// change in it, and painting it into an image.

#include "fixture.h"
#include "render.h"

#include "providers/element_tree_ops.h"

#include <QApplication>
#include <QGraphicsScene>
#include <benchmark/benchmark.h>

#include <functional>

namespace korvi {
namespace {

using namespace korvi::testing;
using Type = KorviElementType;

constexpr int kBlocks = 999;
constexpr double kWidth = 800;

// Loops and alternatives nested down to lists of depth 5, mixed with simple
// blocks, until the document holds kBlocks blocks.
struct Generator {
  int made = 0;
  std::string deepId;  // an instruction at depth 5, to change

  bool full() const { return made >= kBlocks; }
  ElementPtr simple(int i) {
    ++made;
    return block(i % 3 == 0 ? Type::functionCall : Type::instruction,
                 i % 3 == 0 ? "Aufruf: funktion(" + std::to_string(made) + ")" : "Anweisung " + std::to_string(made));
  }
  std::vector<ElementPtr> list(int depth) {
    std::vector<ElementPtr> items;
    if (full()) return items;
    items.push_back(simple(depth));
    if (depth == 5) {
      if (deepId.empty()) deepId = items.back()->id();
      if (!full()) items.push_back(simple(depth + 1));
      return items;
    }
    if (full()) return items;
    ++made;
    switch (depth % 3) {
      case 0: {
        const ElementPtr placeholder = block(Type::loopWhile, "Wiederhole solange i < " + std::to_string(made));
        items.push_back(placeholder->copyWith({.children = makeElementList(list(depth + 1))}));
        break;
      }
      case 1: {
        const std::string text = "Bedingung " + std::to_string(made) + " ist erfüllt";
        auto trueBranch = list(depth + 1);
        auto falseBranch = list(depth + 1);
        items.push_back(alternative(text, std::move(trueBranch), std::move(falseBranch)));
        break;
      }
      default: {
        const ElementPtr placeholder = block(Type::loopDoWhile, "Wiederhole bis fertig");
        items.push_back(placeholder->copyWith({.children = makeElementList(list(depth + 1))}));
        break;
      }
    }
    if (!full()) items.push_back(simple(depth + 2));
    return items;
  }
  std::vector<ElementPtr> document() {
    std::vector<ElementPtr> top;
    while (!full()) {
      for (ElementPtr& element : list(0)) top.push_back(std::move(element));
    }
    return top;
  }
};

struct Document {
  Document() {
    Generator generator;
    blocks = makeElementList(generator.document());
    deepId = generator.deepId;
  }
  ElementList blocks;
  std::string deepId;
};

const Document& document() {
  static const Document doc;
  return doc;
}

int countDirty(const QGraphicsItem* item) {
  int dirty = 0;
  if (const auto* layoutItem = dynamic_cast<const LayoutItem*>(item); layoutItem && layoutItem->needsLayout()) ++dirty;
  for (const QGraphicsItem* child : item->childItems()) dirty += countDirty(child);
  return dirty;
}

void BM_FirstLayout(benchmark::State& state) {
  ProviderScope scope{fakePlatform()};
  for (auto _ : state) {
    ElementListWidget list(scope);
    list.setConfig({document().blocks, "d"});
    list.layout(BoxConstraints::tightForWidth(kWidth));
    benchmark::DoNotOptimize(list.size());
  }
  state.counters["blocks"] = countAllElements(document().blocks);
}
BENCHMARK(BM_FirstLayout)->Unit(benchmark::kMillisecond);

void BM_RelayoutAfterTextChange(benchmark::State& state) {
  ProviderScope scope{fakePlatform()};
  Frames frames(scope);
  frames.load({diagramOf({}, kWidth)});
  const std::string diagramId = frames.diagram(0)->id();
  frames.canvas().loadState(CanvasState::create(std::make_shared<const std::vector<DiagramPtr>>(
      std::vector<DiagramPtr>{frames.diagram(0)->copyWith({.children = document().blocks})})));
  ElementListWidget& list = frames.list(diagramId);
  int round = 0;
  int dirty = 0;
  // The document after the change and back again, both rewritten as the
  // canvas does it (every block a new object); the views see a new tree each
  // round. The rewrite itself belongs to the core and is not timed.
  const ElementList versions[2] = {
      ElementTreeOps::updateText(document().blocks, document().deepId, "geändert"),
      ElementTreeOps::updateText(document().blocks, document().deepId, "Anweisung 6")};
  for (auto _ : state) {
    // The frame hands the new blocks to its list, and the list is laid out.
    list.setConfig({versions[++round % 2], diagramId});
    if (round == 1) dirty = countDirty(&list);
    list.layout(BoxConstraints::tightForWidth(kWidth));
    benchmark::DoNotOptimize(list.size());
  }
  state.counters["relaid"] = dirty;
}
BENCHMARK(BM_RelayoutAfterTextChange)->Unit(benchmark::kMicrosecond);

void BM_Paint(benchmark::State& state) {
  const double ratio = static_cast<double>(state.range(0));
  ProviderScope scope{fakePlatform()};
  ElementListWidget* list = new ElementListWidget(scope);
  QGraphicsScene scene;
  scene.addItem(list);
  list->setConfig({document().blocks, "d"});
  list->layout(BoxConstraints::tightForWidth(kWidth));
  for (auto _ : state) {
    const QImage image = renderItem(*list, ratio);
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["height"] = list->size().height();
}
BENCHMARK(BM_Paint)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvi
