/*
 * Sizes and paints the placeholder of an empty list. Both the intrinsic measures and the layout
 * come from the dash text and the border, or, for a branch, from the border alone. Paint fills and
 * outlines the laid-out box, then draws either the centred dash or the diagonal inside the border.
 * Changing the branch flag marks the layout, so the size is asked for again.
 */
#include "widgets/elements/empty_list_placeholder.h"

#include "widgets/elements/block_style.h"

#include <QPainter>

#include <algorithm>

namespace korvi {
namespace {

// The minimum height in both modes. In dash mode it wins whenever the dash line plus both borders
// is shorter.
constexpr double kPlaceholderMinHeight = 30.0;
constexpr double kBorder = 1.0;
constexpr double kDiagonalInset = 6.0;
constexpr QRgb kDashGrey = 0xFF9E9E9E;

TextStyle dashStyle() {
  TextStyle style;
  style.pixelSize = 12.0;
  style.color = QColor::fromRgba(kDashGrey);
  return style;
}

const QString& dashText() {
  static const QString text = QStringLiteral("---");
  return text;
}

}  // namespace

void EmptyBranchDiagonalPainter::paint(QPainter* painter, QSizeF area) {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, true);
  painter->setPen(blockLinePen());
  // Scene y grows downward, so the line runs from near the bottom-left to near the top-right. For
  // a 100x30 area it goes from (6,24) to (94,6).
  painter->drawLine(QPointF(kDiagonalInset, area.height() - kDiagonalInset),
                    QPointF(area.width() - kDiagonalInset, kDiagonalInset));
  painter->restore();
}

EmptyListPlaceholder::EmptyListPlaceholder(QGraphicsItem* parent) : LayoutItem(parent) {}

void EmptyListPlaceholder::setBranch(bool isBranch) {
  // Setting the same value does nothing, so it causes no relayout.
  if (isBranch == isBranch_) return;
  isBranch_ = isBranch;
  markNeedsLayout();
}

double EmptyListPlaceholder::computeMinIntrinsicHeight(double) const {
  if (isBranch_) return kPlaceholderMinHeight;
  // The width is ignored because the dash is laid out on one line without wrapping.
  return std::max(kPlaceholderMinHeight, LaidOutText(dashText(), dashStyle()).height() + 2 * kBorder);
}

double EmptyListPlaceholder::computeMaxIntrinsicHeight(double width) const {
  return computeMinIntrinsicHeight(width);
}

double EmptyListPlaceholder::computeMaxIntrinsicWidth(double) const {
  // A branch asks only for its two borders in width, and the diagonal stretches over whatever
  // width it gets.
  return isBranch_ ? 2 * kBorder : measureTextWidth(dashText(), dashStyle()) + 2 * kBorder;
}

QSizeF EmptyListPlaceholder::performLayout(const BoxConstraints& constraints) {
  // A bounded width is taken whole and an unbounded one falls back to the natural width. The
  // height is always the minimum intrinsic height at that width.
  const double width = constraints.hasBoundedWidth() ? constraints.maxWidth
                                                      : maxIntrinsicWidth(kInfinity);
  return {width, minIntrinsicHeight(width)};
}

void EmptyListPlaceholder::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  const QRectF box(QPointF(0, 0), size());
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, true);
  painter->fillRect(box, QColor::fromRgba(kBlockFill));
  painter->setPen(blockLinePen());
  // The border lies inside the outline.
  painter->drawRect(box.adjusted(kBorder / 2, kBorder / 2, -kBorder / 2, -kBorder / 2));
  const QRectF inner = box.adjusted(kBorder, kBorder, -kBorder, -kBorder);
  if (isBranch_) {
    // Moves the origin to the inner area's top-left, because the diagonal painter draws from
    // (0,0). The restore at the end undoes the move.
    painter->translate(inner.topLeft());
    EmptyBranchDiagonalPainter::paint(painter, inner.size());
  } else {
    const LaidOutText dash(dashText(), dashStyle());
    // Centred in the inner area. If the area is narrower than the dash, x goes below the inner
    // left edge.
    dash.paint(painter, QPointF(inner.x() + (inner.width() - dash.width()) / 2,
                                inner.y() + (inner.height() - dash.height()) / 2));
  }
  painter->restore();
}

}  // namespace korvi
