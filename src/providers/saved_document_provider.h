#pragma once

#include "models/canvas_state.h"
#include "state/provider.h"

namespace korvi {

// The document as it was last opened or saved, or as the editor started with it:
// closing the window asks first only when the current document differs from it.
class SavedDocument {
 public:
  explicit SavedDocument(CanvasStatePtr start) : saved_(std::move(start)) {}

  void markSaved(CanvasStatePtr state) { saved_ = std::move(state); }
  // By value: an undo back to the saved document, or an edit that changes
  // nothing, leaves nothing to lose.
  bool differs(const CanvasStatePtr& current) const;

 private:
  CanvasStatePtr saved_;
};

// Made with the document the canvas holds when it is first read.
extern const Provider<SavedDocument> savedDocumentProvider;

}  // namespace korvi
