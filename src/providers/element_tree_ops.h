#pragma once

#include <optional>
#include <string>

#include "models/insert_position.h"
#include "models/korvi_element.h"
#include "state/platform.h"

namespace korvi {

// Pure rewrites of a diagram's block tree. Each returns a new list; every block the
// rewrite walks is rebuilt (same id, type and customTrueWidth), and what it does not
// walk stays the same object.
struct ElementTreeOps {
  // An index outside 0..length is clamped to that range.
  static ElementList insertInto(const ElementList& list, const InsertPosition& position,
                                const ElementPtr& element);
  // Removes every block of that id, at any depth, with its subtree.
  static ElementList deleteFrom(const ElementList& list, const std::string& id);
  static ElementList updateText(const ElementList& list, const std::string& id,
                                const std::string& text);
  static ElementList updateTrueWidth(const ElementList& list, const std::string& id, double width);
};

// Blocks in the list: an alternative counts its two branches, every other kind its
// children (the lists a kind does not use are not counted).
int countAllElements(const ElementList& list);

// Levels of blocks in the list: 0 when empty, 1 when no block holds blocks; all
// three lists of every kind count. Walks without recursion, so it takes any depth.
int nestingDepth(const ElementList& list);
// The deepest level (1: in the list itself) at which a block of `id` sits, or
// none. Without recursion, as nestingDepth.
std::optional<int> deepestLevelOf(const ElementList& list, const std::string& id);

// The narrowest width, in logical pixels, that the list's texts and nested lists fit in.
double minContentWidth(const ElementList& list, const WordMeasurer& measureWord);

// Width of a new diagram in canvas units, from the first view's logical width.
double defaultDiagramWidth(const ViewMetrics& viewMetrics);

}  // namespace korvi
