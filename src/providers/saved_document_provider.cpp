/*
 * Tracks the canvas state last saved and tells, by pointer and then by JSON, whether the current
 * state differs.
 */
#include "providers/saved_document_provider.h"

#include "providers/canvas_provider.h"

namespace korvi {

bool SavedDocument::differs(const CanvasStatePtr& current) const {
  if (current == saved_) return false;
  // One null and one non-null pointer always differ.
  if (!current || !saved_) return true;
  return current->toJson() != saved_->toJson();
}

const Provider<SavedDocument> savedDocumentProvider([](ProviderScope& scope) {
  return std::make_unique<SavedDocument>(scope.read(canvasProvider).state());
});

}  // namespace korvi
