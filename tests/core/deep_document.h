#pragma once

#include <string>

#include "models/canvas_state.h"
#include "test_support.h"

namespace korvi::testing {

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

inline const DeepDocument& deepDocument() {
  static const DeepDocument document;
  return document;
}

}  // namespace korvi::testing
