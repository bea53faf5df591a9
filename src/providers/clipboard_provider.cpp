/*
 * Builds immutable clipboard snapshots and publishes them through ClipboardNotifier; every copy,
 * cut or clear replaces the whole state rather than editing it. Blocks are deep-copied when they
 * are copied, so later edits to the source never reach the clipboard, while copyDiagram stores the
 * given diagram pointer as it is.
 */
#include "providers/clipboard_provider.h"

#include <utility>

namespace korvi {

const ClipboardStatePtr& ClipboardState::empty() {
  // A function-local static, created on first use, so every empty clipboard is this one object.
  static const ClipboardStatePtr kEmpty = std::make_shared<const ClipboardState>();
  return kEmpty;
}

ClipboardStatePtr ClipboardState::withElement(ElementPtr element, bool isCut,
                                              std::string sourceDiagramId, std::string sourceId) {
  auto state = std::make_shared<ClipboardState>();
  state->copiedElements_ = makeElementList({std::move(element)});
  state->isCut_ = isCut;
  state->sourceDiagramId_ = std::move(sourceDiagramId);
  // The source id is recorded for plain copies too; only isCut_ tells a cut from a copy.
  state->cutElementIds_ = std::vector<std::string>{std::move(sourceId)};
  return state;
}

ClipboardStatePtr ClipboardState::withDiagram(DiagramPtr diagram) {
  auto state = std::make_shared<ClipboardState>();
  state->copiedDiagrams_ = makeDiagramList({std::move(diagram)});
  return state;
}

ClipboardNotifier::ClipboardNotifier() : StateNotifier(ClipboardState::empty()) {}

void ClipboardNotifier::copy(const ElementPtr& element, const std::string& diagramId) {
  // `element` is dereferenced and must not be null; the recorded id is the source block's, not the
  // copy's.
  setState(ClipboardState::withElement(element->deepCopy(), false, diagramId, element->id()));
}

void ClipboardNotifier::cut(const ElementPtr& element, const std::string& diagramId) {
  setState(ClipboardState::withElement(element->deepCopy(), true, diagramId, element->id()));
}

void ClipboardNotifier::copyDiagram(DiagramPtr diagram) {
  setState(ClipboardState::withDiagram(std::move(diagram)));
}

void ClipboardNotifier::clear() { setState(ClipboardState::empty()); }

const Provider<ClipboardNotifier> clipboardProvider([](ProviderScope&) {
  return std::make_unique<ClipboardNotifier>();
});

}  // namespace korvi
