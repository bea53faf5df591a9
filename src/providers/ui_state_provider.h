#pragma once

#include <memory>
#include <optional>
#include <string>

#include "state/provider.h"
#include "state/state_notifier.h"

namespace korvi {

class UIState;
using UIStatePtr = std::shared_ptr<const UIState>;

// Arguments of UIState::copyWith: an absent value keeps the current one, so only
// clearSelection can take the selection back to none.
struct UIStateChanges {
  std::optional<std::string> selectedDiagramId = {};
  std::optional<bool> isPasteMode = {};
  std::optional<bool> isDraggingFromSidebar = {};
  std::optional<std::string> focusedElementId = {};
  std::optional<std::string> focusedDiagramId = {};
  std::optional<bool> isEditingElement = {};
  bool clearSelection = false;
};

// The editor's transient state, never saved. Immutable; compared by identity.
class UIState {
 public:
  using Changes = UIStateChanges;

  // Nothing selected or focused, every flag off.
  static UIStatePtr initial();
  UIStatePtr copyWith(Changes changes) const;

  const std::optional<std::string>& selectedDiagramId() const { return selectedDiagramId_; }
  bool isPasteMode() const { return isPasteMode_; }
  bool isDraggingFromSidebar() const { return isDraggingFromSidebar_; }
  const std::optional<std::string>& focusedElementId() const { return focusedElementId_; }
  const std::optional<std::string>& focusedDiagramId() const { return focusedDiagramId_; }
  bool isEditingElement() const { return isEditingElement_; }

 private:
  std::optional<std::string> selectedDiagramId_;
  bool isPasteMode_ = false;
  bool isDraggingFromSidebar_ = false;
  std::optional<std::string> focusedElementId_;
  std::optional<std::string> focusedDiagramId_;
  bool isEditingElement_ = false;
};

// Each operation publishes a new state object, also when no value changes.
class UIStateNotifier : public StateNotifier<UIStatePtr> {
 public:
  UIStateNotifier();

  // An absent id keeps the current selection.
  void selectDiagram(const std::optional<std::string>& diagramId);
  void clearSelection();
  void enterPasteMode();
  void exitPasteMode();
  void startSidebarDrag();
  void endSidebarDrag();
  void setFocusedElement(const std::optional<std::string>& elementId,
                         const std::optional<std::string>& diagramId);
  void startEditingElement();
  void endEditingElement();

 private:
  void change(UIState::Changes changes);
};

extern const Provider<UIStateNotifier> uiStateProvider;

}  // namespace korvi
