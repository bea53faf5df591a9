/*
 * Builds the palette's drag target around one canvas. Its three callbacks share one router through
 * a shared pointer. The router remembers the last hovered drop zone, so that moving to another
 * zone sends the old one a leave. Global pointer positions are mapped into the canvas viewport and
 * then into the scene to find the zone.
 */
#include "app/palette_drag_router.h"

#include <memory>

#include "widgets/canvas/korvi_canvas.h"
#include "widgets/elements/drop_zone.h"

namespace korvi {

PaletteDragTarget paletteDragRouter(KorviCanvasState* canvas) {
  struct Router {
    KorviCanvasState* canvas;
    DropZoneState* hovered = nullptr;

    // The zone under a global position that takes the drop, if the pointer is over the canvas.
    DropZoneState* zoneAt(QPoint global, QPoint* viewPosition = nullptr) const {
      const QPoint local = canvas->viewport()->mapFromGlobal(global);
      if (viewPosition) *viewPosition = local;
      // Outside the visible viewport no zone takes the drop, even where the scene extends beyond
      // it.
      if (!canvas->viewport()->rect().contains(local)) return nullptr;
      return DropZoneState::paletteTargetAt(*canvas->scene(), canvas->mapToScene(local));
    }
    void leaveHovered(DropZoneState* next) {
      if (hovered && hovered != next) hovered->paletteDragLeave();
      hovered = next;
    }
  };
  auto router = std::make_shared<Router>(Router{canvas});
  PaletteDragTarget target;
  target.pointerMove = [router](QPoint global) {
    QPoint local;
    DropZoneState* zone = router->zoneAt(global, &local);
    router->leaveHovered(zone);
    // Lists rebuild while the drag runs: a zone that goes says so.
    if (zone) zone->paletteDragMove([weak = std::weak_ptr<Router>(router)] {
      if (auto r = weak.lock()) r->hovered = nullptr;
    });
    if (router->canvas->viewport()->rect().contains(local))
      router->canvas->onPaletteDragMove(local);
  };
  target.pointerRelease = [router](QPoint) { router->canvas->onPaletteDragRelease(); };
  target.drop = [router](QPoint global, KorviElementType type) {
    DropZoneState* zone = router->zoneAt(global);
    router->leaveHovered(zone);
    // The zone under the drop gets no leave call. It is forgotten so that the next drag starts
    // with no hovered zone.
    router->hovered = nullptr;
    return zone && zone->paletteDrop(type);
  };
  return target;
}

}  // namespace korvi
