#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "models/canvas_state.h"
#include "providers/canvas_provider.h"
#include "state/platform.h"

namespace korvi::testing {

using T = KorviElementType;

inline ElementPtr block(T type, std::string text, KorviElement::Options options = {}) {
  return KorviElement::create(std::move(text), type, std::move(options));
}
inline ElementPtr instruction(std::string text = "Anweisung") {
  return block(T::instruction, std::move(text));
}
inline ElementList list(std::vector<ElementPtr> elements = {}) {
  return makeElementList(std::move(elements));
}

// The content of a list, ids included, to compare lists by value.
inline std::string content(const ElementList& elements) {
  Json array = Json::array();
  for (const auto& element : *elements) array.push_back(element->toJson());
  return array.dump();
}

// Words listed in `widths` have that width; any other word 10 per character.
struct FakeMeasurer {
  std::map<std::string, double, std::less<>> widths;
  std::vector<std::string>* seen = nullptr;

  double operator()(std::string_view word) const {
    if (seen) seen->emplace_back(word);
    const auto it = widths.find(word);
    return it != widths.end() ? it->second : 10.0 * static_cast<double>(word.size());
  }
};

inline ViewMetrics logicalWidth(double width, double ratio = 1) {
  return [=] { return std::optional<ViewInfo>(ViewInfo{width * ratio, ratio}); };
}

// The undo steps the holder keeps: counted by undoing everything and redoing it again.
inline int undoSteps(CanvasNotifier& canvas) {
  int steps = 0;
  while (canvas.canUndo()) {
    canvas.undo();
    ++steps;
  }
  for (int i = 0; i < steps; ++i) canvas.redo();
  return steps;
}

}  // namespace korvi::testing
