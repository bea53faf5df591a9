/*
 * Builds a document nested to kMaxElementDepth and runs each tree walk over it: writing, reading,
 * deep copy, insert, delete, text and width updates, measuring and the canvas notifier. Each walk
 * runs once on the test thread and once on a thread with a stack of kSmallStack bytes. The bytes
 * it used are recorded as a test property and must stay within kStackBudget. Freeing a deep tree
 * through its last reference is measured the same way.
 */
#include <gtest/gtest.h>

#include <functional>

#include "providers/canvas_provider.h"
#include "providers/element_tree_ops.h"
#include "deep_document.h"
#include "stack_probe.h"
#include "test_support.h"

namespace korvi {
namespace {

using namespace korvi::testing;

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
         // A document this deep holds more blocks than the editor's own limit.
         EXPECT_TRUE(canvas.addElement({diagramId, std::nullopt, InsertBranch::root, 0},
                                       doc.top->deepCopy(), 2 * kMaxElementDepth + 1));
         canvas.pasteDiagrams({doc.diagram()}, {0, 0});
         canvas.resizeDiagram(diagramId, 500);
       }},
  };
  for (const auto& [name, walk] : walks) {
    SCOPED_TRACE(name);
    walk();  // the main thread's own stack
    // The probe fills the thread stack with a pattern and counts the bytes overwritten, thread
    // start-up included. The budget is three quarters of the stack in optimised builds and the
    // whole stack in sanitizer or unoptimised builds, whose stack is also eight times larger.
    const std::size_t used = stackBytesUsed(kSmallStack, walk);
    RecordProperty(name, std::to_string(used));  // bytes, in the test report
    EXPECT_LE(used, kStackBudget);
  }
  // The last reference to a deep tree frees it level by level.
  ElementPtr copy = doc.top->deepCopy();
  // Only the reset runs on the small stack, so the measured bytes are those of the chain of frees.
  const std::size_t used = stackBytesUsed(kSmallStack, [&] { copy.reset(); });
  RecordProperty("free", std::to_string(used));
  EXPECT_LE(used, kStackBudget);
}

}  // namespace
}  // namespace korvi
