#pragma once

// A LayoutItem that hosts at most one child at its origin and takes that
// child's size and intrinsic sizes as its own; without a child it is as small
// as the constraints allow.

#include "toolkit/layout_item.h"

namespace korvi {

class PassThroughLayout : public LayoutItem {
 public:
  using LayoutItem::LayoutItem;

 protected:
  // The one child laid out, or nullptr.
  virtual LayoutItem* layoutChild() const = 0;

  QSizeF performLayout(const BoxConstraints& constraints) override;
  double computeMinIntrinsicWidth(double height) const override;
  double computeMaxIntrinsicWidth(double height) const override;
  double computeMinIntrinsicHeight(double width) const override;
  double computeMaxIntrinsicHeight(double width) const override;
};

}  // namespace korvi
