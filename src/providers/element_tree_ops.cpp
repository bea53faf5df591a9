/*
 * Rewrites block trees without changing them. mapElements and rebuildLists build new lists from
 * copies of the blocks they walk, passing each block's children, true branch and false branch
 * through the same rewrite. insertInto and updateWhere recurse into every block that is not their
 * target, and deleteFrom drops every match at any depth. The measures count blocks, find levels
 * with a heap stack, and turn measured words and the view's metrics into widths.
 */
#include "providers/element_tree_ops.h"

#include "models/block_widths.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace korvi {
namespace {

// A new list of the same length, each entry `rewrite(element)` in the original order; the input
// list is left as it was.
template <class Rewrite>
ElementList mapElements(const ElementList& list, Rewrite&& rewrite) {
  std::vector<ElementPtr> result;
  result.reserve(list->size());
  for (const auto& element : *list) result.push_back(rewrite(element));
  return makeElementList(std::move(result));
}

// The block with each of its three lists passed through `rewriteList`.
template <class RewriteList>
ElementPtr rebuildLists(const ElementPtr& element, RewriteList&& rewriteList) {
  // All three lists are rewritten whatever the block's kind, so an alternative's children and a
  // loop's branches pass through the rewrite too.
  return element->copyWith({.children = rewriteList(element->children()),
                            .trueBranch = rewriteList(element->trueBranch()),
                            .falseBranch = rewriteList(element->falseBranch())});
}

ElementList insertAt(const ElementList& list, int index, const ElementPtr& element) {
  const auto size = static_cast<std::ptrdiff_t>(list->size());
  // The signed clamp keeps the iterator offsets in range: with 3 blocks, index 7 gives 3
  // (appended) and index -2 gives 0 (front).
  const auto at = std::clamp<std::ptrdiff_t>(index, 0, size);
  std::vector<ElementPtr> result;
  result.reserve(list->size() + 1);
  result.insert(result.end(), list->begin(), list->begin() + at);
  result.push_back(element);
  result.insert(result.end(), list->begin() + at, list->end());
  return makeElementList(std::move(result));
}

// Replaces the block of `id` by `change(block)`; every other block is rebuilt with
// its lists searched further.
template <class Change>
ElementList updateWhere(const ElementList& list, const std::string& id, const Change& change) {
  return mapElements(list, [&](const ElementPtr& element) {
    // The matching block is replaced and not searched further, so a block of the same id inside it
    // is not changed; matches elsewhere in the tree still are.
    if (element->id() == id) return change(element);
    return rebuildLists(element,
                        [&](const ElementList& inner) { return updateWhere(inner, id, change); });
  });
}

// Calls `visit` for every non-empty word of `text`; lines break at "\n", words at " ".
template <class Visit>
void forEachWord(const std::string& text, Visit&& visit) {
  std::size_t start = 0;
  // `<=` lets the last word, which ends at text.size(), be visited. For "ab  c\nd" (size 7) the
  // words are "ab", then an empty span at 3 that is skipped, then "c", then "d"; start then
  // becomes 8 and the loop ends. Empty text visits nothing.
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find_first_of("\n ", start), text.size());
    if (end > start) visit(std::string_view(text).substr(start, end - start));
    start = end + 1;
  }
}

// Calls `visit(element, level)` for every block below `list`, its blocks at level 1,
// with a stack of lists on the heap instead of recursion.
template <class Visit>
void forEachLevel(const ElementList& list, Visit&& visit) {
  // The stack holds raw pointers into lists that `list` keeps alive for the whole walk. Popping
  // from the back visits depth-first but not in document order, so callers may only combine
  // results in an order-free way, such as a maximum.
  std::vector<std::pair<const std::vector<ElementPtr>*, int>> pending{{list.get(), 1}};
  while (!pending.empty()) {
    const auto [elements, level] = pending.back();
    pending.pop_back();
    for (const auto& element : *elements) {
      visit(*element, level);
      for (const ElementList* inner :
           {&element->children(), &element->trueBranch(), &element->falseBranch()}) {
        // Empty lists are not pushed, so a level counts only when a block sits on it: one block
        // with an empty loop body gives depth 1.
        if (!(*inner)->empty()) pending.emplace_back(inner->get(), level + 1);
      }
    }
  }
}

}  // namespace

ElementList ElementTreeOps::insertInto(const ElementList& list, const InsertPosition& position,
                                       const ElementPtr& element) {
  // A position with no parent and the root branch inserts into this list itself; any other
  // position searches the list for its parent.
  if (!position.parentId && position.branch == InsertBranch::root) {
    return insertAt(list, position.index, element);
  }
  // Every block is rebuilt. When no block has the parent id, including when the id is absent but
  // the branch is not root, the element goes nowhere.
  return mapElements(list, [&](const ElementPtr& block) {
    if (position.parentId && block->id() == *position.parentId) {
      switch (position.branch) {
        case InsertBranch::loopBody:
          return block->copyWith(
              {.children = insertAt(block->children(), position.index, element)});
        case InsertBranch::trueBranch:
          return block->copyWith(
              {.trueBranch = insertAt(block->trueBranch(), position.index, element)});
        case InsertBranch::falseBranch:
          return block->copyWith(
              {.falseBranch = insertAt(block->falseBranch(), position.index, element)});
        // A matching parent with the root branch falls through to the search below, like any other
        // block.
        case InsertBranch::root:
          break;
      }
    }
    return rebuildLists(
        block, [&](const ElementList& inner) { return insertInto(inner, position, element); });
  });
}

// An id that matches nothing gives a rebuilt list with the same content.
ElementList ElementTreeOps::deleteFrom(const ElementList& list, const std::string& id) {
  std::vector<ElementPtr> kept;
  kept.reserve(list->size());
  for (const auto& element : *list) {
    if (element->id() == id) continue;
    kept.push_back(
        rebuildLists(element, [&](const ElementList& inner) { return deleteFrom(inner, id); }));
  }
  return makeElementList(std::move(kept));
}

ElementList ElementTreeOps::updateText(const ElementList& list, const std::string& id,
                                       const std::string& text) {
  return updateWhere(list, id,
                     [&](const ElementPtr& element) { return element->copyWith({.text = text}); });
}

ElementList ElementTreeOps::updateTrueWidth(const ElementList& list, const std::string& id,
                                            double width) {
  return updateWhere(list, id, [&](const ElementPtr& element) {
    return element->copyWith({.customTrueWidth = width});
  });
}

// Recursive, unlike nestingDepth: a loop holding two blocks, next to an alternative with one block
// in each branch, counts 1+2 + 1+1+1 = 6.
int countAllElements(const ElementList& list) {
  int count = 0;
  for (const auto& element : *list) {
    count += 1;
    if (element->type() == KorviElementType::alternative) {
      count += countAllElements(element->trueBranch()) + countAllElements(element->falseBranch());
    } else {
      count += countAllElements(element->children());
    }
  }
  return count;
}

int nestingDepth(const ElementList& list) {
  int deepest = 0;
  forEachLevel(list, [&](const KorviElement&, int level) { deepest = std::max(deepest, level); });
  return deepest;
}

std::optional<int> deepestLevelOf(const ElementList& list, const std::string& id) {
  std::optional<int> deepest;
  forEachLevel(list, [&](const KorviElement& element, int level) {
    // value_or(0) lets the first match set the level. Because forEachLevel does not visit by
    // level, a later and deeper match must still raise it.
    if (element.id() == id) deepest = std::max(deepest.value_or(0), level);
  });
  return deepest;
}

double minContentWidth(const ElementList& list, const WordMeasurer& measureWord) {
  // The widest word of a block's text plus its padding and borders.
  struct WidestWord : PlainBlocks {
    const WordMeasurer& measureWord;
    double leaf(const KorviElement& element) const {
      double width = 0;
      if (measureWord) {
        forEachWord(element.text(), [&](std::string_view word) {
          // A word measuring 50 gives 72. Without a measurer every leaf has width 0.
          width = std::max(width, measureWord(word) + 16 + 2 + 4);
        });
      }
      return width;
    }
  } measure{{}, measureWord};
  return listWidth(list, WidthRules{80, 80, 18}, measure);
}

double defaultDiagramWidth(const ViewMetrics& viewMetrics) {
  constexpr double kWidest = 400;
  const auto view = viewMetrics ? viewMetrics() : std::nullopt;
  // `!(ratio > 0)` also rejects a NaN ratio. No metrics, no view or a bad ratio gives 400.
  if (!view || !(view->devicePixelRatio > 0)) return kWidest;
  const double logicalWidth = view->physicalWidth / view->devicePixelRatio;
  // Physical 1080 at ratio 3 is logical 360, and 360 - 80 = 280. Logical 200 gives 120, which is
  // raised to 150. Logical 600 or more gives 400.
  if (logicalWidth > 0 && logicalWidth < 600) {
    return std::clamp(logicalWidth - 80, 150.0, kWidest);
  }
  return kWidest;
}

}  // namespace korvi
