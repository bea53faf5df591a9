#pragma once

#include "widgets/sidebar/sidebar_tile.h"

namespace korvi {

class KorviCanvasState;

// The palette's drag holds the mouse, so it reports to the canvas: moves while
// the pointer is over the canvas (for edge scrolling and the hovered drop zone),
// every release (so that edge scrolling stops), and the drop to the drop zone
// under the pointer.
PaletteDragTarget paletteDragRouter(KorviCanvasState* canvas);

}  // namespace korvi
