#pragma once

// What an empty list shows when no drop zone stands in it: a white box of at
// least 30 px with a 1 px blue border inside its outline, holding either "---"
// or, in an alternative's branch, a diagonal.

#include "toolkit/layout_item.h"

#include <QSizeF>

class QPainter;

namespace korvi {

// The diagonal of an empty branch, from 6 px in from the bottom-left corner to
// 6 px in from the top-right corner of the area inside the border.
struct EmptyBranchDiagonalPainter {
  static void paint(QPainter* painter, QSizeF area);
};

class EmptyListPlaceholder : public LayoutItem {
 public:
  explicit EmptyListPlaceholder(QGraphicsItem* parent = nullptr);
  void setBranch(bool isBranch);
  bool isBranch() const { return isBranch_; }

  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 protected:
  QSizeF performLayout(const BoxConstraints& constraints) override;
  double computeMinIntrinsicHeight(double width) const override;
  double computeMaxIntrinsicHeight(double width) const override;
  double computeMaxIntrinsicWidth(double height) const override;

 private:
  bool isBranch_ = false;
};

}  // namespace korvi
