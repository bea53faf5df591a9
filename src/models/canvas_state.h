#pragma once

#include <memory>

#include "models/diagram_model.h"
#include "models/format_error.h"

namespace korvi {

class CanvasState;
using CanvasStatePtr = std::shared_ptr<const CanvasState>;

// The document: every diagram, in creation order. Immutable; compared by identity.
class CanvasState {
  struct Private {
    explicit Private() = default;
  };

 public:
  static CanvasStatePtr create(DiagramList diagrams = nullptr);
  CanvasStatePtr copyWith(DiagramList diagrams) const;

  // {"canvas": {"diagrams": [...]}}
  Json toJson() const;
  // Throws FormatError; the message names the faulty place, e.g.
  // "canvas.diagrams[2].children[0].type: ...".
  // `wideIntegers` are the integers of the text that no 64-bit integer holds.
  static CanvasStatePtr fromJson(const Json& root, const WideIntegers& wideIntegers = {});

  const DiagramList& diagrams() const { return diagrams_; }

  CanvasState(Private, DiagramList diagrams);

 private:
  DiagramList diagrams_;
};

}  // namespace korvi
