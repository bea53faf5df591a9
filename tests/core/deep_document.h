/*
 * Builds a document with one diagram that holds a chain of blocks nested as deep as requested. The
 * chain cycles through a while-loop body, an alternative's false branch and an alternative's true
 * branch. The builder records the innermost instruction, the block whose list holds it and which
 * branch that list is, plus the document's JSON text indented by two spaces. deepDocument() builds
 * the default-depth document once and shares it.
 */
#pragma once

#include <string>

#include "models/canvas_state.h"
#include "models/insert_position.h"
#include "test_support.h"

namespace korvi::testing {

// A chain as deep as documents may nest (or `levels` deep), through loop bodies and
// both branches.
struct DeepDocument {
  ElementPtr top, deepest;
  // The list the deepest block stands in.
  std::string deepestParentId;
  InsertBranch deepestBranch = InsertBranch::root;
  CanvasStatePtr state;
  std::string text;

  explicit DeepDocument(int levels = kMaxElementDepth) {
    deepest = instruction("unten angekommen");
    ElementPtr chain = deepest;
    // Counting down from levels - 1 to 1 wraps levels - 1 blocks around the instruction. For
    // levels = 3, level 2 (2 % 3 = 2) puts it in an alternative's true branch, and level 1 wraps
    // that alternative in another alternative's false branch.
    for (int level = levels - 1; level >= 1; --level) {
      const auto inner = list({chain});
      InsertBranch branch = InsertBranch::loopBody;
      switch (level % 3) {
        case 0:
          chain = block(T::loopWhile, "solange x", {.children = inner});
          break;
        case 1:
          chain = block(T::alternative, "wenn y", {.falseBranch = inner, .customTrueWidth = 90.0});
          branch = InsertBranch::falseBranch;
          break;
        default:
          chain = block(T::alternative, "wenn z", {.trueBranch = inner});
          branch = InsertBranch::trueBranch;
      }
      // Only the first pass wraps the instruction itself, so this block and its branch are the
      // ones recorded.
      if (level == levels - 1) {
        deepestParentId = chain->id();
        deepestBranch = branch;
      }
    }
    top = chain;
    state = CanvasState::create(
        makeDiagramList({DiagramModel::create({0, 0}, 1, 400, {.children = list({top})})}));
    text = state->toJson().dump(2);
  }
  const DiagramPtr& diagram() const { return state->diagrams()->at(0); }
};

inline const DeepDocument& deepDocument() {
  // This function-local static is built on the first call, and every later caller gets the same
  // object.
  static const DeepDocument document;
  return document;
}

}  // namespace korvi::testing
