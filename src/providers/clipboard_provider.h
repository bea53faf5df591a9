#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "models/diagram_model.h"
#include "models/korvi_element.h"
#include "state/provider.h"
#include "state/state_notifier.h"

namespace korvi {

class ClipboardState;
using ClipboardStatePtr = std::shared_ptr<const ClipboardState>;

// The in-app clipboard's one slot: a copied block or a copied diagram, never both.
// Immutable; compared by identity.
class ClipboardState {
 public:
  // The one shared empty clipboard.
  static const ClipboardStatePtr& empty();
  // `element` is the slot's copy, `sourceId` the id of the block it was copied from.
  static ClipboardStatePtr withElement(ElementPtr element, bool isCut, std::string sourceDiagramId,
                                       std::string sourceId);
  static ClipboardStatePtr withDiagram(DiagramPtr diagram);

  // A list of exactly one block, or none.
  const ElementList& copiedElements() const { return copiedElements_; }
  bool isCut() const { return isCut_; }
  const std::optional<std::string>& sourceDiagramId() const { return sourceDiagramId_; }
  // A list of exactly one id (the source block's), or none.
  const std::optional<std::vector<std::string>>& cutElementIds() const { return cutElementIds_; }
  // A list of exactly one diagram, or none.
  const DiagramList& copiedDiagrams() const { return copiedDiagrams_; }

  bool hasElement() const { return copiedElements_ && !copiedElements_->empty(); }
  bool hasDiagram() const { return copiedDiagrams_ && !copiedDiagrams_->empty(); }

 private:
  ElementList copiedElements_;
  bool isCut_ = false;
  std::optional<std::string> sourceDiagramId_;
  std::optional<std::vector<std::string>> cutElementIds_;
  DiagramList copiedDiagrams_;
};

class ClipboardNotifier : public StateNotifier<ClipboardStatePtr> {
 public:
  ClipboardNotifier();

  // Keeps a deep copy (new ids) of the block as it is now.
  void copy(const ElementPtr& element, const std::string& diagramId);
  // As copy, marked to have its source deleted when it is pasted.
  void cut(const ElementPtr& element, const std::string& diagramId);
  // Keeps the diagram object itself.
  void copyDiagram(DiagramPtr diagram);
  // Publishes only when the clipboard was not empty.
  void clear();
};

extern const Provider<ClipboardNotifier> clipboardProvider;

}  // namespace korvi
