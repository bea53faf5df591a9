/*
 * Lays out a fixed-size canvas and paints its dot grid. CanvasBox runs its builder during build,
 * then lays out its UnboundedStack tightly at kCanvasExtent. The stack ignores its own constraints
 * and gives each LayoutItem child loose ones of that extent. GridPainter stamps only the dots
 * inside the viewport, placed through the shared Transformation.
 */
#include "widgets/canvas/canvas_box.h"

#include "toolkit/transformation.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace korvi {

UnboundedStack::UnboundedStack(QGraphicsItem* parent) : LayoutItem(parent) {
  setNeverHitTarget(true);
  setFlag(ItemHasNoContents);
}

QSizeF UnboundedStack::performLayout(const BoxConstraints&) {
  // Frames place themselves at their canvas positions and size themselves.
  const auto loose = BoxConstraints::loose(QSizeF(kCanvasExtent, kCanvasExtent));
  // Children that are not LayoutItem are skipped and get no layout.
  for (QGraphicsItem* child : childItems()) {
    if (auto* item = dynamic_cast<LayoutItem*>(child)) item->layout(loose);
  }
  return QSizeF(kCanvasExtent, kCanvasExtent);
}

CanvasBox::CanvasBox() : stack_(new UnboundedStack(this)) {
  setNeverHitTarget(true);
  setFlag(ItemHasNoContents);
}

void CanvasBox::performBuild() {
  if (builder_) builder_();
}

QSizeF CanvasBox::performLayout(const BoxConstraints& constraints) {
  stack_->layout(BoxConstraints::tightFor(kCanvasExtent, kCanvasExtent));
  // The stack always gets the full extent, even when the parent's constraints shrink the size
  // reported for the box.
  return constraints.constrain(QSizeF(kCanvasExtent, kCanvasExtent));
}

void GridPainter::paint(QPainter* painter) const {
  if (!transformation || viewportSize.isEmpty()) return;
  const double s = transformation->scale();
  if (s <= 0) return;
  const double tx = transformation->translationX();
  const double ty = transformation->translationY();
  // The viewport edges in canvas units: with scale 2 and tx -100, left is 50.
  const double left = -tx / s;
  const double top = -ty / s;
  const double right = (viewportSize.width() - tx) / s;
  const double bottom = (viewportSize.height() - ty) / s;
  // Starts at the grid line at or before the left and top edges, so partly visible rows and
  // columns still get dots.
  const double x0 = std::floor(left / kSpacing) * kSpacing;
  const double y0 = std::floor(top / kSpacing) * kSpacing;

  // Every dot is stamped from one of kSteps × kSteps small images, drawn for
  // this repaint at quarter-pixel offsets: far cheaper than rasterising each
  // dot, and off by at most an eighth of a pixel.
  constexpr int kSteps = 4;
  const double r = kDotRadius * s;
  const int half = static_cast<int>(std::ceil(r)) + 1;
  const int side = 2 * half + 1;
  const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
  QImage stamps[kSteps][kSteps];
  for (int fx = 0; fx < kSteps; ++fx) {
    for (int fy = 0; fy < kSteps; ++fy) {
      QImage& stamp = stamps[fx][fy];
      stamp = QImage(QSize(side, side) * ratio, QImage::Format_ARGB32_Premultiplied);
      stamp.setDevicePixelRatio(ratio);
      stamp.fill(Qt::transparent);
      QPainter dot(&stamp);
      dot.setRenderHint(QPainter::Antialiasing);
      dot.setPen(Qt::NoPen);
      dot.setBrush(QColor::fromRgba(kDotColor));
      dot.drawEllipse(QPointF(half + double(fx) / kSteps, half + double(fy) / kSteps), r, r);
    }
  }
  // Splits a view coordinate into a whole pixel and a quarter step: 10.6 rounds to 42 quarters,
  // whole 10, step 2; -0.3 gives -1 quarters, whole -1, step 3.
  const auto split = [](double v, int& whole, int& step) {
    const double quarters = std::round(v * kSteps);
    whole = static_cast<int>(std::floor(quarters / kSteps));
    step = static_cast<int>(quarters - whole * kSteps);
  };
  for (int i = 0; x0 + i * kSpacing <= right; ++i) {
    int ix = 0, fx = 0;
    split((x0 + i * kSpacing) * s + tx, ix, fx);
    for (int j = 0; y0 + j * kSpacing <= bottom; ++j) {
      int iy = 0, fy = 0;
      split((y0 + j * kSpacing) * s + ty, iy, fy);
      // The dot sits `half` pixels into its stamp, so subtracting half centres it on the split
      // coordinate.
      painter->drawImage(QPoint(ix - half, iy - half), stamps[fx][fy]);
    }
  }
}

}  // namespace korvi
