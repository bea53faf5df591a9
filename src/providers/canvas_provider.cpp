/*
 * Keeps the diagram document as an immutable CanvasState published through StateNotifier and
 * rebuilds it on every edit: changeDiagrams copies the diagram list with one diagram swapped for a
 * changed copy, and publish wraps that list in a new state. Operations that are undo steps call
 * saveHistory first, which pushes the current state onto a bounded undo deque and empties the redo
 * deque; moves, width changes, split changes and z-index raises skip it. undo and redo move single
 * snapshots between the two deques through stepHistory. Limits on block count, nesting depth,
 * diagram count and finite inputs are checked before saveHistory, so a refused call leaves both
 * history and document untouched.
 */
#include "providers/canvas_provider.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "providers/element_tree_ops.h"

namespace korvi {
namespace {

// Starts from the smallest int64, so an empty list yields that minimum; addDiagram, pasteDiagrams
// and bringToFrontOnSelect check for an empty list before relying on the result.
std::int64_t highestZIndex(const DiagramList& diagrams) {
  std::int64_t highest = std::numeric_limits<std::int64_t>::min();
  for (const auto& diagram : *diagrams) highest = std::max(highest, diagram->zIndex());
  return highest;
}

// a + b, held at the top of the range: a file may carry the largest zIndex there is.
std::int64_t addZ(std::int64_t a, std::int64_t b) {
  // For the non-negative b passed here (1, or 1 + i), kMax - b cannot overflow; a = kMax - 1 with
  // b = 1 gives kMax, and a = kMax with b = 1 stays at kMax.
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  return a > kMax - b ? kMax : a + b;
}

// The deepest level the document would reach with `element` inserted at `position`
// (0 when the position names no list, so nothing would be inserted).
int depthAfterInsert(const CanvasState& state, const InsertPosition& position,
                     const ElementPtr& element) {
  // The element's own height, taken as the depth of a one-element list holding it.
  const int height = nestingDepth(makeElementList({element}));
  // Without a parent only a root insert places anything, and the element then starts at the top,
  // so its own height is the answer.
  if (!position.parentId) return position.branch == InsertBranch::root ? height : 0;
  // A root branch combined with a parent names no list.
  if (position.branch == InsertBranch::root) return 0;
  int deepest = 0;
  for (const auto& diagram : *state.diagrams()) {
    if (diagram->id() != position.diagramId) continue;
    // The element hangs under the parent, so its height adds to the parent's level: a parent at
    // level 3 and an element of height 2 give 5. A parent that is not found leaves the result at
    // 0.
    if (const auto level = deepestLevelOf(diagram->children(), *position.parentId))
      deepest = std::max(deepest, *level + height);
  }
  return deepest;
}

// Positions and widths that are not finite numbers are ignored wherever they come
// in: clamping would let NaN through, and the save file has no way to write one.
bool isFinite(Point point) { return std::isfinite(point.x) && std::isfinite(point.y); }

}  // namespace

// Starts with one diagram at (40, 40) with zIndex 1 and a width taken from the view metrics.
CanvasNotifier::CanvasNotifier(WordMeasurer measureWord, ViewMetrics viewMetrics)
    : StateNotifier(CanvasState::create(
          makeDiagramList({DiagramModel::create({40, 40}, 1, defaultDiagramWidth(viewMetrics))}))),
      measureWord_(std::move(measureWord)),
      viewMetrics_(std::move(viewMetrics)) {}

// The 51st snapshot pushes out the oldest one, so at most kMaxUndoSteps stay; any new undo step
// empties the redo deque.
void CanvasNotifier::saveHistory() {
  undoStack_.push_back(state());
  if (undoStack_.size() > kMaxUndoSteps) undoStack_.pop_front();
  redoStack_.clear();
}

// copyWith builds a new state from the current one with only the diagram list replaced.
void CanvasNotifier::publish(DiagramList diagrams) {
  setState(state()->copyWith(std::move(diagrams)));
}

template <class Change>
void CanvasNotifier::changeDiagrams(const std::string& diagramId, const Change& change) {
  const auto& current = *state()->diagrams();
  std::vector<DiagramPtr> diagrams;
  diagrams.reserve(current.size());
  for (const auto& diagram : current) {
    // A diagram whose id matches is replaced by the change's result; all others are pushed as the
    // same pointers. An unknown id still publishes a new list with the same diagrams.
    diagrams.push_back(diagram->id() == diagramId ? change(*diagram) : diagram);
  }
  publish(makeDiagramList(std::move(diagrams)));
}

bool CanvasNotifier::addElement(const InsertPosition& position, ElementPtr element, int limit) {
  int total = 0;
  for (const auto& diagram : *state()->diagrams()) total += countAllElements(diagram->children());
  // The count covers the blocks already present in every diagram, so with limit 999 and 999 blocks
  // present the add is refused.
  if (total >= limit) return false;
  // Every document must open again, and every walk over it must fit the stack.
  if (depthAfterInsert(*state(), position, element) > kMaxElementDepth) return false;
  saveHistory();
  changeDiagrams(position.diagramId, [&](const DiagramModel& diagram) {
    return diagram.copyWith(
        {.children = ElementTreeOps::insertInto(diagram.children(), position, element)});
  });
  return true;
}

void CanvasNotifier::deleteElement(const std::string& diagramId, const std::string& elementId) {
  // History is saved before the delete whether or not the id is found.
  saveHistory();
  changeDiagrams(diagramId, [&](const DiagramModel& diagram) {
    return diagram.copyWith(
        {.children = ElementTreeOps::deleteFrom(diagram.children(), elementId)});
  });
}

void CanvasNotifier::updateElementText(const std::string& diagramId, const std::string& elementId,
                                       const std::string& text) {
  saveHistory();
  changeDiagrams(diagramId, [&](const DiagramModel& diagram) {
    return diagram.copyWith(
        {.children = ElementTreeOps::updateText(diagram.children(), elementId, text)});
  });
}

void CanvasNotifier::setAlternativeSplit(const std::string& diagramId, const std::string& elementId,
                                         double width) {
  if (!std::isfinite(width)) return;
  // Not an undo step: no history is saved.
  changeDiagrams(diagramId, [&](const DiagramModel& diagram) {
    return diagram.copyWith(
        {.children = ElementTreeOps::updateTrueWidth(diagram.children(), elementId, width)});
  });
}

std::optional<std::string> CanvasNotifier::addDiagram(Point position, int limit) {
  const auto& current = *state()->diagrams();
  if (static_cast<std::int64_t>(current.size()) >= limit || !isFinite(position))
    return std::nullopt;
  saveHistory();
  // An empty canvas starts at zIndex 1; otherwise the new diagram goes one above the highest, e.g.
  // 7 gives 8.
  const std::int64_t zIndex = current.empty() ? 1 : addZ(highestZIndex(state()->diagrams()), 1);
  auto diagram = DiagramModel::create(position, zIndex, defaultDiagramWidth(viewMetrics_));
  std::string id = diagram->id();
  std::vector<DiagramPtr> diagrams = current;
  diagrams.push_back(std::move(diagram));
  publish(makeDiagramList(std::move(diagrams)));
  return id;
}

void CanvasNotifier::pasteDiagrams(const std::vector<DiagramPtr>& pasted, Point base) {
  if (pasted.empty() || !isFinite(base)) return;
  for (const auto& diagram : pasted) {
    // Every pasted diagram is checked before anything changes, so either all are added or none
    // are.
    if (nestingDepth(diagram->children()) > kMaxElementDepth) return;
  }
  saveHistory();
  const auto& current = *state()->diagrams();
  // Pasted diagrams take zIndex highest + 1, + 2, and so on: with a highest of 5, three pasted
  // diagrams get 6, 7 and 8; on an empty canvas they get 1, 2 and 3.
  const std::int64_t highest = current.empty() ? 0 : highestZIndex(state()->diagrams());
  std::vector<DiagramPtr> diagrams = current;
  diagrams.reserve(current.size() + pasted.size());
  for (std::size_t i = 0; i < pasted.size(); ++i) {
    const DiagramModel& source = *pasted[i];
    std::vector<ElementPtr> blocks;
    blocks.reserve(source.children()->size());
    for (const auto& element : *source.children()) blocks.push_back(element->deepCopy());
    // Each diagram is offset 24 units further on both axes: 0, 24 and 48 for three pasted
    // diagrams.
    const double offset = 24.0 * static_cast<double>(i);
    diagrams.push_back(DiagramModel::create(
        {base.x + offset, base.y + offset}, addZ(highest, 1 + static_cast<std::int64_t>(i)),
        source.width(), {.title = source.title(), .children = makeElementList(std::move(blocks))}));
  }
  publish(makeDiagramList(std::move(diagrams)));
}

void CanvasNotifier::deleteDiagram(const std::string& diagramId) {
  saveHistory();
  std::vector<DiagramPtr> diagrams;
  // Removes every diagram carrying the id; an unknown id still saves history and publishes the
  // same diagrams.
  for (const auto& diagram : *state()->diagrams()) {
    if (diagram->id() != diagramId) diagrams.push_back(diagram);
  }
  publish(makeDiagramList(std::move(diagrams)));
}

void CanvasNotifier::deleteAllDiagrams() {
  // An empty canvas returns before saveHistory, so no undo step is recorded that changes nothing.
  if (state()->diagrams()->empty()) return;
  saveHistory();
  publish(makeDiagramList());
}

void CanvasNotifier::moveDiagram(const std::string& diagramId, Point position) {
  if (!isFinite(position)) return;
  // Both axes are held to [0, 12000], e.g. (-5, 13000) becomes (0, 12000); moving is not an undo
  // step.
  const Point clamped{std::clamp(position.x, 0.0, kCanvasSize),
                      std::clamp(position.y, 0.0, kCanvasSize)};
  changeDiagrams(diagramId, [&](const DiagramModel& diagram) {
    return diagram.copyWith({.position = clamped});
  });
}

void CanvasNotifier::renameDiagram(const std::string& diagramId, const std::string& title) {
  saveHistory();
  changeDiagrams(diagramId,
                 [&](const DiagramModel& diagram) { return diagram.copyWith({.title = title}); });
}

void CanvasNotifier::resizeDiagram(const std::string& diagramId, double width) {
  if (!std::isfinite(width)) return;
  changeDiagrams(diagramId, [&](const DiagramModel& diagram) {
    // The lower bound is the larger of 150 and the width the content needs as measured with
    // measureWord_: a request of 100 with content needing 180 gives 180, and a request of 3000
    // gives 2000.
    const double lower =
        std::max(kMinDiagramWidth, minContentWidth(diagram.children(), measureWord_));
    // Content wider than the largest width: the upper bound wins, so a diagram never
    // grows past 2000 (its blocks then overflow, as they would at any narrower width).
    const double clamped =
        lower > kMaxDiagramWidth ? kMaxDiagramWidth : std::clamp(width, lower, kMaxDiagramWidth);
    return diagram.copyWith({.width = clamped});
  });
}

void CanvasNotifier::setDiagramWidth(const std::string& diagramId, double width) {
  if (!std::isfinite(width)) return;
  // Unlike resizeDiagram, the content's width is not consulted, only [150, 2000]; this is not an
  // undo step.
  const double clamped = std::clamp(width, kMinDiagramWidth, kMaxDiagramWidth);
  changeDiagrams(diagramId,
                 [&](const DiagramModel& diagram) { return diagram.copyWith({.width = clamped}); });
}

void CanvasNotifier::bringToFrontOnSelect(const std::string& diagramId) {
  const auto& diagrams = state()->diagrams();
  if (diagrams->empty()) return;
  const std::int64_t highest = highestZIndex(diagrams);
  const auto found = std::find_if(diagrams->begin(), diagrams->end(),
                                  [&](const DiagramPtr& d) { return d->id() == diagramId; });
  // An unknown id, or a diagram already at the highest zIndex (ties included), publishes nothing.
  if (found == diagrams->end() || (*found)->zIndex() == highest) return;
  const std::int64_t raised = addZ(highest, 1);
  changeDiagrams(diagramId,
                 [&](const DiagramModel& diagram) { return diagram.copyWith({.zIndex = raised}); });
}

void CanvasNotifier::loadState(CanvasStatePtr loaded) {
  // A null state is ignored before any history is saved.
  if (!loaded) return;
  saveHistory();
  setState(std::move(loaded));
}

void CanvasNotifier::undo() { stepHistory(undoStack_, redoStack_); }

void CanvasNotifier::redo() { stepHistory(redoStack_, undoStack_); }

// No trim needed on the way back: undo and redo only move one snapshot between the
// lists, and saveHistory leaves at most kMaxUndoSteps in both together.
void CanvasNotifier::stepHistory(std::deque<CanvasStatePtr>& from, std::deque<CanvasStatePtr>& to) {
  if (from.empty()) return;
  // The current state goes onto the opposite deque before it is replaced, so the reverse step can
  // return to it.
  to.push_back(state());
  auto target = std::move(from.back());
  from.pop_back();
  setState(std::move(target));
}

// Each scope's notifier takes its word measurer and view metrics from that scope's platform.
const Provider<CanvasNotifier> canvasProvider([](ProviderScope& scope) {
  return std::make_unique<CanvasNotifier>(scope.platform().measureWord,
                                          scope.platform().viewMetrics);
});

}  // namespace korvi
