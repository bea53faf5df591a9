#pragma once

// Stacks its children top to bottom at its full width and stretches the last
// one down to the height that is left, so that the shorter branch of an
// alternative ends on the same line as the taller one.

#include "toolkit/layout_item.h"

#include <vector>

namespace korvi {

class RenderStretchedColumn : public LayoutItem {
 public:
  explicit RenderStretchedColumn(QGraphicsItem* parent = nullptr);

  // Adopts the items, in this order, as the column's children. Items of the
  // old list that are not in the new one are left to their new owner.
  void setChildren(std::vector<LayoutItem*> children);
  const std::vector<LayoutItem*>& children() const { return children_; }

 protected:
  QSizeF performLayout(const BoxConstraints& constraints) override;
  double computeMinIntrinsicWidth(double height) const override;
  double computeMaxIntrinsicWidth(double height) const override;
  double computeMinIntrinsicHeight(double width) const override;
  double computeMaxIntrinsicHeight(double width) const override;

 private:
  std::vector<LayoutItem*> children_;
};

}  // namespace korvi
