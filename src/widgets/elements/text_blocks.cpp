/*
 * Shows one element's text in a bordered box. The text is wrapped at the box width less the inset
 * on both sides, and the box height is that text's height plus border and vertical padding, never
 * below the block minimum. Instructions and function calls differ only in their inset, and the
 * function call also paints a blue bar inside each side.
 */
#include "widgets/elements/text_blocks.h"

#include <QPainter>

#include <algorithm>

namespace korvi {
namespace {

// The function call's inner box is set in this far from the content's sides...
constexpr double kCallInnerInset = 6.0;
// ...and carries a bar this wide along each of its sides.
constexpr double kCallBarWidth = 5.0;

}  // namespace

TextBlockItem::TextBlockItem(double textInset, QGraphicsItem* parent)
    : BlockView(parent), textInset_(textInset) {}

void TextBlockItem::setElement(const ElementPtr& element) {
  if (element == element_) return;
  element_ = element;
  // A null element shows empty text; a new layout is marked only when setText reports that the
  // shown text changed.
  if (text_.setText(element ? element->text() : std::string())) markNeedsLayout();
}

double TextBlockItem::heightFor(double width) const {
  // Uses the same wrap width as paint, so the height fits the painted text; a 40 px text adds the
  // 5.5 px top and bottom spacing for 51.
  return std::max(kBlockMinHeight, text_.heightAt(wrapWidth(width)) + 2 * (kBorderHalf + kTextPadY));
}

double TextBlockItem::computeMinIntrinsicWidth(double height) const {
  // The least width is the natural one, so intrinsic queries never ask the text to wrap narrower
  // than one line.
  return computeMaxIntrinsicWidth(height);
}

double TextBlockItem::computeMaxIntrinsicWidth(double) const {
  return text_.naturalWidth() + 2 * textInset_;
}

QSizeF TextBlockItem::performLayout(const BoxConstraints& constraints) {
  // A bounded width is filled completely; otherwise the unwrapped text width plus the insets is
  // used, kept within the constraints.
  const double width = constraints.hasBoundedWidth() ? constraints.maxWidth
                                                      : constraints.constrainWidth(maxIntrinsicWidth(kInfinity));
  return {width, heightFor(width)};
}

void TextBlockItem::paintBackground(QPainter* painter) const { paintBlockBox(painter, size()); }

void TextBlockItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  paintBackground(painter);
  text_.paint(painter, textOrigin(), wrapWidth(size().width()));
}

InstructionWidget::InstructionWidget(QGraphicsItem* parent)
    : TextBlockItem(kBorderHalf + kTextPadX, parent) {}

FunctionCallWidget::FunctionCallWidget(QGraphicsItem* parent)
    : TextBlockItem(kBorderHalf + kCallInnerInset + kCallBarWidth + kTextPadX, parent) {}

void FunctionCallWidget::paintBackground(QPainter* painter) const {
  TextBlockItem::paintBackground(painter);
  const double w = size().width();
  const double top = kBorderHalf;
  // Clamped to 0 so a box shorter than its two border halves paints no negative rectangle.
  const double height = std::max(0.0, size().height() - 2 * kBorderHalf);
  const double left = kBorderHalf + kCallInnerInset;
  // The right bar's left edge mirrors the left bar, an inner inset and a bar width in from the
  // right border.
  const double right = w - kBorderHalf - kCallInnerInset - kCallBarWidth;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, true);
  const QColor blue = QColor::fromRgba(kBlockBlue);
  painter->fillRect(QRectF(left, top, kCallBarWidth, height), blue);
  // The right bar is drawn only when it lies right of the left one, so a very narrow box shows a
  // single bar.
  if (right > left) painter->fillRect(QRectF(right, top, kCallBarWidth, height), blue);
  painter->restore();
}

}  // namespace korvi
