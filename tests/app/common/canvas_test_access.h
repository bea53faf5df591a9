#pragma once

// What the canvas tests look at beyond what the canvas shows: whether its edge
// scrolling runs, which a test cannot tell from the view in one step.

#include "widgets/canvas/korvi_canvas.h"

namespace korvi {

struct KorviCanvasTestAccess {
  static bool isEdgeScrolling(const KorviCanvasState& canvas) { return canvas.edgeScrollTimer_ != nullptr; }
};

}  // namespace korvi
