// Costs of the document core: edits and history in a large document, the
// save-file conversion next to the JSON library's own cost, and listeners going.
#include <benchmark/benchmark.h>

#include <chrono>
#include <climits>
#include <string>
#include <vector>

#include "models/canvas_state.h"
#include "providers/canvas_provider.h"
#include "providers/element_tree_ops.h"
#include "state/state_notifier.h"

namespace korvi {
namespace {

using T = KorviElementType;

ElementPtr make(T type, std::string text, KorviElement::Options options = {}) {
  return KorviElement::create(std::move(text), type, std::move(options));
}

// `count` blocks (as countAllElements counts them): plain instructions first, then
// groups of five, an alternative holding an instruction, a loop around an
// instruction and a call. The last alternative is the bottom of the diagram.
ElementList makeBlocks(int count) {
  std::vector<ElementPtr> blocks;
  int left = count;
  for (; left % 5 != 0; --left)
    blocks.push_back(make(T::instruction, "x = x + " + std::to_string(left)));
  for (; left > 0; left -= 5) {
    const auto loop = make(T::loopWhile, "solange i < " + std::to_string(left),
                           {.children = makeElementList({make(T::instruction, "i = i + 1")})});
    blocks.push_back(
        make(T::alternative, "Bedingung " + std::to_string(left),
             {.trueBranch = makeElementList({make(T::instruction, "Anweisung"), loop}),
              .falseBranch = makeElementList({make(T::functionCall, "Aufruf: funktion()")})}));
  }
  return makeElementList(std::move(blocks));
}

// A document of `diagrams` diagrams; the first holds `blocks` blocks, the others none
// (so that the document stays within the block limit).
CanvasStatePtr makeDocument(int diagrams, int blocks) {
  std::vector<DiagramPtr> list;
  for (int i = 0; i < diagrams; ++i) {
    list.push_back(DiagramModel::create({40.0 + i, 40.0 + i}, i + 1, 400,
                                        {.children = makeBlocks(i == 0 ? blocks : 0)}));
  }
  return CanvasState::create(makeDiagramList(std::move(list)));
}

struct Bench {
  explicit Bench(int diagrams, int blocks) {
    canvas.loadState(makeDocument(diagrams, blocks));
    const auto& first = canvas.state()->diagrams()->at(0);
    diagramId = first->id();
    bottom = first->children()->back();
  }
  CanvasNotifier canvas;
  std::string diagramId;
  ElementPtr bottom;  // the last alternative
};

// Inserting at the end of the bottom alternative's false branch; each insert is
// undone again outside the measured time so that the diagram keeps its size.
void BM_AddElementAtBottom(benchmark::State& state) {
  Bench bench(999, 998);
  const InsertPosition position{bench.diagramId, bench.bottom->id(), InsertBranch::falseBranch, 1};
  for (auto _ : state) {
    const auto element = make(T::instruction, "neu");
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(bench.canvas.addElement(position, element, kMaxElements));
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    bench.canvas.undo();
  }
}
BENCHMARK(BM_AddElementAtBottom)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_UpdateElementTextAtBottom(benchmark::State& state) {
  Bench bench(999, 999);
  for (auto _ : state) {
    bench.canvas.updateElementText(bench.diagramId, bench.bottom->id(), "neu");
  }
}
BENCHMARK(BM_UpdateElementTextAtBottom)->Unit(benchmark::kMicrosecond);

// One undo and one redo per iteration, with a full history.
void BM_UndoRedo(benchmark::State& state) {
  Bench bench(999, 999);
  for (int i = 0; i < 50; ++i)
    bench.canvas.updateElementText(bench.diagramId, bench.bottom->id(), "t");
  for (auto _ : state) {
    bench.canvas.undo();
    bench.canvas.redo();
  }
}
BENCHMARK(BM_UndoRedo)->Unit(benchmark::kMicrosecond);

// One text edit at the bottom of a diagram of range(0) blocks, in a document of
// range(1) diagrams.
void BM_EditByDiagramSize(benchmark::State& state) {
  Bench bench(static_cast<int>(state.range(1)), static_cast<int>(state.range(0)));
  for (auto _ : state) {
    bench.canvas.updateElementText(bench.diagramId, bench.bottom->id(), "neu");
  }
}
// The tree rewrite alone, without the notifier and its history.
void BM_UpdateTextRewrite(benchmark::State& state) {
  const auto blocks = makeBlocks(static_cast<int>(state.range(0)));
  const std::string id = blocks->back()->id();
  for (auto _ : state) benchmark::DoNotOptimize(ElementTreeOps::updateText(blocks, id, "neu"));
}
BENCHMARK(BM_UpdateTextRewrite)->Arg(10)->Arg(100)->Arg(999)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_EditByDiagramSize)
    ->ArgsProduct({{10, 100, 999}, {1, 999}})
    ->ArgNames({"blocks", "diagrams"})
    ->Unit(benchmark::kMicrosecond);

// The save file of a 999-block document spread over 10 diagrams.
CanvasStatePtr saveDocument() {
  std::vector<DiagramPtr> list;
  for (int i = 0; i < 10; ++i) {
    list.push_back(DiagramModel::create(
        {40.0 * i, 40}, i + 1, 400,
        {.title = "Diagramm " + std::to_string(i), .children = makeBlocks(i < 9 ? 100 : 99)}));
  }
  return CanvasState::create(makeDiagramList(std::move(list)));
}

void BM_SaveToJsonAndDump(benchmark::State& state) {
  const auto document = saveDocument();
  for (auto _ : state) benchmark::DoNotOptimize(document->toJson().dump(2));
}
BENCHMARK(BM_SaveToJsonAndDump)->Unit(benchmark::kMicrosecond);

void BM_SaveDumpOnly(benchmark::State& state) {
  const Json value = saveDocument()->toJson();
  for (auto _ : state) benchmark::DoNotOptimize(value.dump(2));
}
BENCHMARK(BM_SaveDumpOnly)->Unit(benchmark::kMicrosecond);

void BM_OpenParseAndFromJson(benchmark::State& state) {
  const std::string text = saveDocument()->toJson().dump(2);
  for (auto _ : state) benchmark::DoNotOptimize(CanvasState::fromJson(Json::parse(text)));
}
BENCHMARK(BM_OpenParseAndFromJson)->Unit(benchmark::kMicrosecond);

void BM_OpenParseOnly(benchmark::State& state) {
  const std::string text = saveDocument()->toJson().dump(2);
  for (auto _ : state) benchmark::DoNotOptimize(Json::parse(text));
}
BENCHMARK(BM_OpenParseOnly)->Unit(benchmark::kMicrosecond);

class IntNotifier : public StateNotifier<int> {
 public:
  IntNotifier() : StateNotifier<int>(0) {}
};

// `range(0)` listeners of one notifier cancelled one by one, in the order they came, as
// the views of a document go; the time per cancel must not grow with the count.
void BM_CancelSubscriptions(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    IntNotifier notifier;
    std::vector<Subscription> subscriptions;
    subscriptions.reserve(count);
    for (std::size_t i = 0; i < count; ++i) subscriptions.push_back(notifier.listen([](int, int) {}));
    state.ResumeTiming();
    for (Subscription& subscription : subscriptions) subscription.cancel();
  }
  state.counters["per_cancel"] = benchmark::Counter(
      static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate |
                                      benchmark::Counter::kInvert);
}
BENCHMARK(BM_CancelSubscriptions)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvi

BENCHMARK_MAIN();
