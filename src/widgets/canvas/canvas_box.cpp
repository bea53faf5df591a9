#include "widgets/canvas/canvas_box.h"

#include "toolkit/transformation.h"

#include <QPainter>

#include <cmath>
#include <vector>

namespace korvi {

UnboundedStack::UnboundedStack(QGraphicsItem* parent) : LayoutItem(parent) {
  setNeverHitTarget(true);
  setFlag(ItemHasNoContents);
}

QSizeF UnboundedStack::performLayout(const BoxConstraints&) {
  ++layoutPasses_;
  // Frames place themselves at their canvas positions and size themselves.
  const auto loose = BoxConstraints::loose(QSizeF(kCanvasExtent, kCanvasExtent));
  for (QGraphicsItem* child : childItems()) {
    if (auto* item = dynamic_cast<LayoutItem*>(child)) item->layout(loose);
  }
  return QSizeF(kCanvasExtent, kCanvasExtent);
}

CanvasBox::CanvasBox() : stack_(new UnboundedStack(this)) {
  setNeverHitTarget(true);
  setFlag(ItemHasNoContents);
}

QSizeF CanvasBox::performLayout(const BoxConstraints& constraints) {
  stack_->layout(BoxConstraints::tightFor(kCanvasExtent, kCanvasExtent));
  return constraints.constrain(QSizeF(kCanvasExtent, kCanvasExtent));
}

void GridPainter::paint(QPainter* painter) const {
  if (!transformation || viewportSize.isEmpty()) return;
  const double s = transformation->scale();
  if (s <= 0) return;
  const double tx = transformation->translationX();
  const double ty = transformation->translationY();
  const double left = -tx / s;
  const double top = -ty / s;
  const double right = (viewportSize.width() - tx) / s;
  const double bottom = (viewportSize.height() - ty) / s;
  const double x0 = std::floor(left / kSpacing) * kSpacing;
  const double y0 = std::floor(top / kSpacing) * kSpacing;

  // Round-capped points of width 2r·s are the dots of radius r canvas units.
  std::vector<QPointF> dots;
  for (int i = 0; x0 + i * kSpacing <= right; ++i) {
    const double x = x0 + i * kSpacing;
    for (int j = 0; y0 + j * kSpacing <= bottom; ++j) {
      dots.emplace_back(x * s + tx, (y0 + j * kSpacing) * s + ty);
    }
  }
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(QPen(QColor::fromRgba(kDotColor), 2 * kDotRadius * s, Qt::SolidLine, Qt::RoundCap));
  painter->drawPoints(dots.data(), static_cast<int>(dots.size()));
  painter->restore();
}

}  // namespace korvi
