#pragma once

class QGraphicsItem;
class QPainter;

namespace korvi {

// Paints an item and its visible descendants in stacking order, each through
// its transform relative to the root, clipped where an ancestor clips its
// children, at `pixelRatio` device pixels per unit: the painter calls of a
// scene's own drawing, without the items around the root.
void paintSubtree(QGraphicsItem* root, QPainter* painter, double pixelRatio);

}  // namespace korvi
