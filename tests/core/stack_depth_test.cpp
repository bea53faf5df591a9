#include <gtest/gtest.h>

#include <functional>

#include "providers/canvas_provider.h"
#include "providers/element_tree_ops.h"
#include "stack_probe.h"
#include "test_support.h"

namespace korvi {
namespace {

using namespace korvi::testing;

// What a Windows main thread may have; the walks must leave most of it to their
// callers. Sanitized and unoptimised builds get proportionally more.
constexpr std::size_t kSmallStack = (kLargeFrames ? 8 : 1) << 20;
constexpr std::size_t kBudget = kLargeFrames ? kSmallStack : kSmallStack / 3;

// A chain as deep as documents may nest, through loop bodies and both branches.
struct DeepDocument {
  ElementPtr top, deepest;
  CanvasStatePtr state;
  std::string text;

  DeepDocument() {
    deepest = instruction("unten angekommen");
    ElementPtr chain = deepest;
    for (int level = kMaxElementDepth - 1; level >= 1; --level) {
      const auto inner = list({chain});
      switch (level % 3) {
        case 0:
          chain = block(T::loopWhile, "solange x", {.children = inner});
          break;
        case 1:
          chain = block(T::alternative, "wenn y", {.falseBranch = inner, .customTrueWidth = 90.0});
          break;
        default:
          chain = block(T::alternative, "wenn z", {.trueBranch = inner});
      }
    }
    top = chain;
    state = CanvasState::create(
        makeDiagramList({DiagramModel::create({0, 0}, 1, 400, {.children = list({top})})}));
    text = state->toJson().dump(2);
  }
  const DiagramPtr& diagram() const { return state->diagrams()->at(0); }
};

const DeepDocument& deepDocument() {
  static const DeepDocument document;
  return document;
}

TEST(DeepDocumentTest, EveryWalkAtTheDepthBoundFitsASmallStack) {
  const DeepDocument& doc = deepDocument();
  ASSERT_EQ(nestingDepth(doc.diagram()->children()), kMaxElementDepth);
  const ElementList& blocks = doc.diagram()->children();
  const std::string& id = doc.deepest->id();
  const std::pair<const char*, std::function<void()>> walks[] = {
      {"write", [&] { (void)doc.state->toJson().dump(2); }},
      {"read", [&] { (void)CanvasState::fromJson(Json::parse(doc.text)); }},
      {"deep copy and free", [&] { (void)doc.top->deepCopy(); }},
      {"insert", [&] {
         (void)ElementTreeOps::insertInto(blocks, {"d", id, InsertBranch::loopBody, 0},
                                          instruction());
       }},
      {"delete", [&] { (void)ElementTreeOps::deleteFrom(blocks, id); }},
      {"text", [&] { (void)ElementTreeOps::updateText(blocks, id, "neu"); }},
      {"split", [&] { (void)ElementTreeOps::updateTrueWidth(blocks, id, 100); }},
      {"measure", [&] {
         (void)countAllElements(blocks);
         (void)minContentWidth(blocks, FakeMeasurer{});
       }},
      {"notifier", [&] {
         CanvasNotifier canvas;
         canvas.loadState(doc.state);
         const std::string diagramId = doc.diagram()->id();
         EXPECT_FALSE(canvas.addElement({diagramId, id, InsertBranch::loopBody, 0}, instruction(),
                                        kMaxElements));
         EXPECT_TRUE(canvas.addElement({diagramId, std::nullopt, InsertBranch::root, 0},
                                       doc.top->deepCopy(), kMaxElements));
         canvas.pasteDiagrams({doc.diagram()}, {0, 0});
         canvas.resizeDiagram(diagramId, 500);
       }},
  };
  for (const auto& [name, walk] : walks) {
    SCOPED_TRACE(name);
    walk();  // the main thread's own stack
    const std::size_t used = stackBytesUsed(kSmallStack, walk);
    RecordProperty(name, std::to_string(used));  // bytes, in the test report
    EXPECT_LE(used, kBudget);
  }
  // The last reference to a deep tree frees it level by level.
  ElementPtr copy = doc.top->deepCopy();
  const std::size_t used = stackBytesUsed(kSmallStack, [&] { copy.reset(); });
  RecordProperty("free", std::to_string(used));
  EXPECT_LE(used, kBudget);
}

}  // namespace
}  // namespace korvi
