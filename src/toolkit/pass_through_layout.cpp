/*
 * Passes layout and all four intrinsic queries on to the one child that layoutChild() returns, and
 * places that child at the origin.
 */
#include "toolkit/pass_through_layout.h"

namespace korvi {

QSizeF PassThroughLayout::performLayout(const BoxConstraints& constraints) {
  LayoutItem* child = layoutChild();
  // With no child, the item takes the smallest size the constraints allow, and its intrinsic sizes
  // are 0.
  if (!child) return constraints.smallest();
  child->setPos(0, 0);
  // The child's constrained size becomes this item's size unchanged.
  return child->layout(constraints);
}

double PassThroughLayout::computeMinIntrinsicWidth(double height) const {
  const LayoutItem* child = layoutChild();
  return child ? child->minIntrinsicWidth(height) : 0.0;
}
double PassThroughLayout::computeMaxIntrinsicWidth(double height) const {
  const LayoutItem* child = layoutChild();
  return child ? child->maxIntrinsicWidth(height) : 0.0;
}
double PassThroughLayout::computeMinIntrinsicHeight(double width) const {
  const LayoutItem* child = layoutChild();
  return child ? child->minIntrinsicHeight(width) : 0.0;
}
double PassThroughLayout::computeMaxIntrinsicHeight(double width) const {
  const LayoutItem* child = layoutChild();
  return child ? child->maxIntrinsicHeight(width) : 0.0;
}

}  // namespace korvi
