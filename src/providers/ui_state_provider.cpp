/*
 * Builds each new UI state as a modified copy of the current one and publishes it. Every notifier
 * operation is a small change through change(), which replaces the state even when no value
 * differs.
 */
#include "providers/ui_state_provider.h"

#include <utility>

namespace korvi {

UIStatePtr UIState::initial() { return std::make_shared<const UIState>(); }

UIStatePtr UIState::copyWith(Changes changes) const {
  // The whole state is copied, so every field not named in `changes` carries over.
  auto next = std::make_shared<UIState>(*this);
  // clearSelection wins over a selectedDiagramId given in the same call: {selectedDiagramId =
  // "d1", clearSelection = true} leaves no selection.
  if (changes.clearSelection) {
    next->selectedDiagramId_.reset();
  } else if (changes.selectedDiagramId) {
    next->selectedDiagramId_ = std::move(changes.selectedDiagramId);
  }
  if (changes.isPasteMode) next->isPasteMode_ = *changes.isPasteMode;
  if (changes.isDraggingFromSidebar) next->isDraggingFromSidebar_ = *changes.isDraggingFromSidebar;
  // Focus ids, like the selection, are replaced only when given: setFocusedElement with two absent
  // ids keeps the current focus, so focus cannot be set back to none here.
  if (changes.focusedElementId) next->focusedElementId_ = std::move(changes.focusedElementId);
  if (changes.focusedDiagramId) next->focusedDiagramId_ = std::move(changes.focusedDiagramId);
  if (changes.isEditingElement) next->isEditingElement_ = *changes.isEditingElement;
  return next;
}

UIStateNotifier::UIStateNotifier() : StateNotifier(UIState::initial()) {}

void UIStateNotifier::change(UIState::Changes changes) {
  setState(state()->copyWith(std::move(changes)));
}

void UIStateNotifier::selectDiagram(const std::optional<std::string>& diagramId) {
  // With an absent id this publishes an unchanged copy.
  change({.selectedDiagramId = diagramId});
}
void UIStateNotifier::clearSelection() { change({.clearSelection = true}); }
void UIStateNotifier::enterPasteMode() { change({.isPasteMode = true}); }
void UIStateNotifier::exitPasteMode() { change({.isPasteMode = false}); }
void UIStateNotifier::startSidebarDrag() { change({.isDraggingFromSidebar = true}); }
void UIStateNotifier::endSidebarDrag() { change({.isDraggingFromSidebar = false}); }
void UIStateNotifier::setFocusedElement(const std::optional<std::string>& elementId,
                                        const std::optional<std::string>& diagramId) {
  change({.focusedElementId = elementId, .focusedDiagramId = diagramId});
}
void UIStateNotifier::startEditingElement() { change({.isEditingElement = true}); }
void UIStateNotifier::endEditingElement() { change({.isEditingElement = false}); }

const Provider<UIStateNotifier> uiStateProvider([](ProviderScope&) {
  return std::make_unique<UIStateNotifier>();
});

}  // namespace korvi
