#pragma once

// The one walk over a block tree that every width measure shares: a list needs
// its widest block (never less than `least`, and `emptyList` without blocks); a
// block needs its own measure, a loop at least its body plus the strip left of
// it, an alternative at least its two branches side by side.
//
// What differs on purpose: the document's least content width (tree
// operations) starts every list at 80 and counts an empty list 80; the views'
// measures (no-wrap widening, an alternative's least branch widths) start at 0
// and count an empty list 40. Each brings its own leaf measure.

#include "models/korvi_element.h"

#include <algorithm>

namespace korvi {

struct WidthRules {
  double emptyList;
  double least;
  double loopStrip;
};

// `Measure` has `double leaf(const KorviElement&)` and
// `double block(const ElementPtr&, F measure)`, which returns measure() or what
// it knows of the block already.
template <class Measure>
double listWidth(const ElementList& list, const WidthRules& rules, Measure& measure);

template <class Measure>
double blockWidth(const ElementPtr& element, const WidthRules& rules, Measure& measure) {
  double width = measure.leaf(*element);
  switch (element->type()) {
    case KorviElementType::alternative:
      width = std::max(width, listWidth(element->trueBranch(), rules, measure) +
                                  listWidth(element->falseBranch(), rules, measure));
      break;
    case KorviElementType::loopWhile:
    case KorviElementType::loopDoWhile:
      width = std::max(width, listWidth(element->children(), rules, measure) + rules.loopStrip);
      break;
    case KorviElementType::instruction:
    case KorviElementType::functionCall:
      break;
  }
  return width;
}

template <class Measure>
double listWidth(const ElementList& list, const WidthRules& rules, Measure& measure) {
  if (!list || list->empty()) return rules.emptyList;
  double width = rules.least;
  for (const ElementPtr& element : *list) {
    width = std::max(width, measure.block(element, [&] { return blockWidth(element, rules, measure); }));
  }
  return width;
}

// A measure that knows nothing in advance.
struct PlainBlocks {
  template <class F>
  double block(const ElementPtr&, F measure) {
    return measure();
  }
};

}  // namespace korvi
