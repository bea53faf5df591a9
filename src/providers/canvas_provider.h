#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "models/canvas_state.h"
#include "models/insert_position.h"
#include "state/platform.h"
#include "state/provider.h"
#include "state/state_notifier.h"

namespace korvi {

inline constexpr int kMaxElements = 999;  // blocks over all diagrams, for addElement
inline constexpr int kMaxDiagrams = 999;  // for addDiagram
inline constexpr double kCanvasSize = 12000;
inline constexpr double kMinDiagramWidth = 150;
inline constexpr double kMaxDiagramWidth = 2000;
inline constexpr std::size_t kMaxUndoSteps = 50;

// Holds the document and is the only place where it changes. Operations that are
// undo steps save the whole current document first; snapshots share every unchanged
// diagram with each other, while every block and list of an edited diagram is new
// (the tree rewrites rebuild what they walk). An operation given a position or width
// that is not a finite number changes nothing.
class CanvasNotifier : public StateNotifier<CanvasStatePtr> {
 public:
  // Starts with one empty diagram at (40, 40).
  explicit CanvasNotifier(WordMeasurer measureWord = {}, ViewMetrics viewMetrics = {});

  // False, and nothing changes, when the document already holds `limit` blocks or
  // the block would nest deeper than kMaxElementDepth.
  bool addElement(const InsertPosition& position, ElementPtr element, int limit);
  void deleteElement(const std::string& diagramId, const std::string& elementId);
  void updateElementText(const std::string& diagramId, const std::string& elementId,
                         const std::string& text);
  void setAlternativeSplit(const std::string& diagramId, const std::string& elementId,
                           double width);

  // The new diagram's id, or none when the document already holds `limit` diagrams.
  std::optional<std::string> addDiagram(Point position, int limit);
  // Appends fresh copies (new ids, deep-copied blocks) stacked 24 units apart from
  // `base`; nothing happens when a diagram nests deeper than kMaxElementDepth.
  void pasteDiagrams(const std::vector<DiagramPtr>& diagrams, Point base);
  void deleteDiagram(const std::string& diagramId);
  void deleteAllDiagrams();
  void moveDiagram(const std::string& diagramId, Point position);
  void renameDiagram(const std::string& diagramId, const std::string& title);
  void resizeDiagram(const std::string& diagramId, double width);
  void setDiagramWidth(const std::string& diagramId, double width);
  void bringToFrontOnSelect(const std::string& diagramId);
  // The given document itself becomes the state; this is an undo step.
  void loadState(CanvasStatePtr state);

  void undo();
  void redo();
  bool canUndo() const { return !undoStack_.empty(); }
  bool canRedo() const { return !redoStack_.empty(); }

 private:
  void saveHistory();
  // Publishes the last snapshot of `from` and keeps the current state in `to`.
  void stepHistory(std::deque<CanvasStatePtr>& from, std::deque<CanvasStatePtr>& to);
  // Publishes a document in which every diagram of `diagramId` is replaced by
  // `change(diagram)`; the other diagrams stay the same objects.
  template <class Change>
  void changeDiagrams(const std::string& diagramId, const Change& change);
  void publish(DiagramList diagrams);

  WordMeasurer measureWord_;
  ViewMetrics viewMetrics_;
  std::deque<CanvasStatePtr> undoStack_;
  std::deque<CanvasStatePtr> redoStack_;
};

extern const Provider<CanvasNotifier> canvasProvider;

}  // namespace korvi
