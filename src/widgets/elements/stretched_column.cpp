/*
 * Lays its children out as a column at the full maximum width of the constraints, each child
 * placed directly below the one before. All children but the last are given a tight width and keep
 * the height they choose; the last one, when the height is bounded, is made exactly as tall as
 * what is left. Intrinsic widths are those of the widest child, and intrinsic heights are sums
 * over the children. The maximum intrinsic height counts only the least height of the last child.
 * setChildren adopts the items as children and requests a new layout.
 */
#include "widgets/elements/stretched_column.h"

#include <algorithm>

namespace korvi {

RenderStretchedColumn::RenderStretchedColumn(QGraphicsItem* parent) : LayoutItem(parent) {
  setNeverHitTarget(true);
}

void RenderStretchedColumn::setChildren(std::vector<LayoutItem*> children) {
  // A list with the same pointers in the same order returns early, so no layout is requested.
  if (children == children_) return;
  children_ = std::move(children);
  for (LayoutItem* child : children_) {
    // Only items not already parented here are reparented.
    if (child->parentItem() != this) child->setParentItem(this);
  }
  markNeedsLayout();
}

double RenderStretchedColumn::computeMinIntrinsicWidth(double height) const {
  double width = 0.0;
  for (const LayoutItem* child : children_) width = std::max(width, child->minIntrinsicWidth(height));
  return width;
}

double RenderStretchedColumn::computeMaxIntrinsicWidth(double height) const {
  double width = 0.0;
  for (const LayoutItem* child : children_) width = std::max(width, child->maxIntrinsicWidth(height));
  return width;
}

double RenderStretchedColumn::computeMinIntrinsicHeight(double width) const {
  double height = 0.0;
  for (const LayoutItem* child : children_) height += child->minIntrinsicHeight(width);
  return height;
}

double RenderStretchedColumn::computeMaxIntrinsicHeight(double width) const {
  if (children_.empty()) return 0.0;
  // The last child is stretched anyway; it asks only for its least height.
  double height = children_.back()->minIntrinsicHeight(width);
  // All children but the last add their greatest height; for example, 40 and 60 above a last child
  // of least height 20 give 120.
  for (std::size_t i = 0; i + 1 < children_.size(); ++i) height += children_[i]->maxIntrinsicHeight(width);
  return height;
}

QSizeF RenderStretchedColumn::performLayout(const BoxConstraints& constraints) {
  const double width = constraints.maxWidth;
  // An empty column still takes the full width, with zero height.
  if (children_.empty()) return {width, 0.0};
  double used = 0.0;
  for (std::size_t i = 0; i + 1 < children_.size(); ++i) {
    LayoutItem* child = children_[i];
    // Each child is given the column's width exactly and picks its own height.
    const QSizeF size = child->layout(BoxConstraints::tightForWidth(width));
    child->setPos(0, used);
    used += size.height();
  }
  LayoutItem* last = children_.back();
  // With a bounded height of 200 and 120 used above, the last child is made tight at 80; if more
  // than 200 is used, it is clamped to 0 so it never gets a negative height. With an unbounded
  // height, only its width is fixed.
  const BoxConstraints lastConstraints =
      constraints.hasBoundedHeight()
          ? BoxConstraints::tightFor(width, std::max(0.0, constraints.maxHeight - used))
          : BoxConstraints::tightForWidth(width);
  const QSizeF lastSize = last->layout(lastConstraints);
  last->setPos(0, used);
  used += lastSize.height();
  return {width, used};
}

}  // namespace korvi
