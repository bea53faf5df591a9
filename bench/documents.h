#pragma once

// The generated documents the benchmarks (and the export reference test) use:
//  (a) one diagram of mixed blocks nested down to lists of depth 5,
//  (b) many small diagrams, (c) many one-block diagrams.
// Every text is numbered, so no two blocks measure from the same string by
// accident; the same call gives the same document (ids aside).

#include "models/canvas_state.h"
#include "models/diagram_model.h"
#include "models/korvi_element.h"

#include <string>
#include <utility>
#include <vector>

namespace korvi::bench {

// Loops and alternatives nested down to lists of depth 5, mixed with
// instructions and calls, until `blocks` blocks are made.
class NestedBlocks {
 public:
  explicit NestedBlocks(int blocks) : limit_(blocks) {}

  std::vector<ElementPtr> document() {
    std::vector<ElementPtr> top;
    while (!full())
      for (ElementPtr& element : list(0)) top.push_back(std::move(element));
    return top;
  }
  // An instruction in a list of depth 5, the one a typing benchmark edits.
  const std::string& deepId() const { return deepId_; }

 private:
  using Type = KorviElementType;
  bool full() const { return made_ >= limit_; }
  static ElementPtr make(Type type, std::string text, std::vector<ElementPtr> children = {}) {
    return KorviElement::create(std::move(text), type, {.children = makeElementList(std::move(children))});
  }
  ElementPtr simple(int i) {
    ++made_;
    return i % 3 == 0 ? make(Type::functionCall, "Aufruf: funktion(" + std::to_string(made_) + ")")
                      : make(Type::instruction, "Anweisung " + std::to_string(made_));
  }
  std::vector<ElementPtr> list(int depth) {
    std::vector<ElementPtr> items;
    if (full()) return items;
    items.push_back(simple(depth));
    if (depth == 5) {
      if (deepId_.empty()) deepId_ = items.back()->id();
      if (!full()) items.push_back(simple(depth + 1));
      return items;
    }
    if (full()) return items;
    ++made_;
    switch (depth % 3) {
      case 0:
        items.push_back(make(Type::loopWhile, "Wiederhole solange i < " + std::to_string(made_),
                             list(depth + 1)));
        break;
      case 1: {
        std::string text = "Bedingung " + std::to_string(made_) + " ist erfüllt";
        auto trueBranch = list(depth + 1);
        auto falseBranch = list(depth + 1);
        items.push_back(KorviElement::create(std::move(text), Type::alternative,
                                             {.trueBranch = makeElementList(std::move(trueBranch)),
                                              .falseBranch = makeElementList(std::move(falseBranch))}));
        break;
      }
      default:
        items.push_back(make(Type::loopDoWhile, "Wiederhole bis fertig", list(depth + 1)));
        break;
    }
    if (!full()) items.push_back(simple(depth + 2));
    return items;
  }

  int limit_;
  int made_ = 0;
  std::string deepId_;
};

inline DiagramPtr nestedDiagram(int blocks, double width = 800, std::string title = "Großes Struktogramm",
                                Point position = {40, 40}) {
  return DiagramModel::create(position, 1, width,
                              {.title = std::move(title),
                               .children = makeElementList(NestedBlocks(blocks).document())});
}

// (a): one diagram of 999 blocks.
inline CanvasStatePtr documentA() { return CanvasState::create(makeDiagramList({nestedDiagram(999)})); }

// `count` diagrams of `blocks` mixed blocks each, four to a row.
inline CanvasStatePtr manyDiagrams(int count, int blocks) {
  std::vector<DiagramPtr> diagrams;
  for (int i = 0; i < count; ++i) {
    const Point at{40.0 + (i % 4) * 860, 40.0 + (i / 4) * 40.0 * blocks};
    diagrams.push_back(DiagramModel::create(
        at, i + 1, 800,
        {.title = "Struktogramm " + std::to_string(i + 1),
         .children = makeElementList(NestedBlocks(blocks).document())}));
  }
  return CanvasState::create(makeDiagramList(std::move(diagrams)));
}

// (b): 200 diagrams of 20 blocks; (c): 999 diagrams of one block.
inline CanvasStatePtr documentB() { return manyDiagrams(200, 20); }
inline CanvasStatePtr documentC() { return manyDiagrams(999, 1); }

// The baseline: one diagram of one instruction.
inline CanvasStatePtr oneBlockDocument() {
  return CanvasState::create(makeDiagramList({DiagramModel::create(
      {40, 40}, 1, 800,
      {.title = "Struktogramm",
       .children = makeElementList({KorviElement::create("Anweisung 1", KorviElementType::instruction)})})}));
}

}  // namespace korvi::bench
