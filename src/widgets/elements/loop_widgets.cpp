/*
 * Lays out and paints a loop block made of a text part (the element's laid-out text, or an editor
 * item in its place) and, below a depth limit, a nested element list indented by the loop strip.
 * testAtTop_ decides whether the text part sits above the body or below it. set creates or deletes
 * the body and feeds it the element's children, so it comes before layout. Layout stores
 * textPart_, which paint and laidOutText then read.
 */
#include "widgets/elements/loop_widgets.h"

#include "widgets/elements/element_list_widget.h"

#include <QPainter>

#include <algorithm>

namespace korvi {

LoopWidget::LoopWidget(ProviderScope& scope, bool testAtTop, QGraphicsItem* parent)
    : BlockView(parent), scope_(scope), testAtTop_(testAtTop) {}

void LoopWidget::set(const ElementPtr& element, const std::string& diagramId, int depth,
                     LayoutItem* editor) {
  if (editor_.show(editor)) markNeedsLayout();
  // The text is refreshed only for a different element pointer. The layout is marked only if the
  // text changed and no editor is shown, since an editor sizes the text part instead.
  if (element != element_ && text_.setText(element ? element->text() : std::string()) && !editor) {
    markNeedsLayout();
  }
  // At kMaxShownDepth and deeper the body is deleted; it is created again once the depth falls
  // below the limit.
  const bool showsBody = depth < kMaxShownDepth;
  if (showsBody != (body_ != nullptr)) {
    if (showsBody) {
      body_ = new ElementListWidget(scope_, this);
    } else {
      delete body_;
      body_ = nullptr;
    }
    markNeedsLayout();
  }
  element_ = element;
  diagramId_ = diagramId;
  depth_ = depth;
  if (body_ && element_) {
    // The body gets depth + 1, so nesting stops at the limit.
    body_->setConfig({element_->children(), diagramId_, element_->id(), InsertBranch::loopBody,
                      depth_ + 1, false, nullptr, nullptr});
  }
}

// Uses the text part's width from the last layout.
const LaidOutText& LoopWidget::laidOutText() const { return text_.at(textPart_.width() - 2 * kTextPadX); }

double LoopWidget::textPartHeight(double innerWidth, bool greatest) const {
  if (editor()) {
    return greatest ? editor()->maxIntrinsicHeight(innerWidth) : editor()->minIntrinsicHeight(innerWidth);
  }
  // With no editor, the text wrapped inside the padding plus the vertical padding, but at least
  // kBlockMinHeight.
  return std::max(kBlockMinHeight, text_.heightAt(innerWidth - 2 * kTextPadX) + 2 * kTextPadY);
}

double LoopWidget::computeMinIntrinsicHeight(double width) const {
  const double inner = std::max(0.0, width - 2 * kBorderHalf);
  // The body gets the inner width minus the strip on its left.
  const double body = body_ ? body_->minIntrinsicHeight(std::max(0.0, inner - kLoopStrip)) : 0.0;
  return textPartHeight(inner, false) + body + 2 * kBorderHalf;
}

double LoopWidget::computeMaxIntrinsicHeight(double width) const {
  const double inner = std::max(0.0, width - 2 * kBorderHalf);
  const double body = body_ ? body_->maxIntrinsicHeight(std::max(0.0, inner - kLoopStrip)) : 0.0;
  return textPartHeight(inner, true) + body + 2 * kBorderHalf;
}

double LoopWidget::computeMinIntrinsicWidth(double height) const {
  return computeMaxIntrinsicWidth(height);
}

double LoopWidget::computeMaxIntrinsicWidth(double height) const {
  double width = editor() ? editor()->maxIntrinsicWidth(height) : text_.naturalWidth() + 2 * kTextPadX;
  // The wider of the text part and the body plus its strip, then both borders.
  if (body_) width = std::max(width, body_->maxIntrinsicWidth(height) + kLoopStrip);
  return width + 2 * kBorderHalf;
}

QSizeF LoopWidget::performLayout(const BoxConstraints& constraints) {
  const double width = constraints.hasBoundedWidth()
                           ? constraints.maxWidth
                           : constraints.constrainWidth(maxIntrinsicWidth(kInfinity));
  const double inner = std::max(0.0, width - 2 * kBorderHalf);
  // The editor is laid out tightly to the inner width, and its height becomes the text part's
  // height.
  const double textHeight = editor() ? editor()->layout(BoxConstraints::tightForWidth(inner)).height()
                                    : textPartHeight(inner, true);
  double bodyHeight = 0.0;
  if (body_) {
    bodyHeight = body_->layout(BoxConstraints::tightForWidth(std::max(0.0, inner - kLoopStrip))).height();
  }
  // With the test at the top, the text comes first and the body follows. Otherwise the body comes
  // first: with a body of height 50, the body sits at kBorderHalf and the text at kBorderHalf +
  // 50.
  const double textY = testAtTop_ ? kBorderHalf : kBorderHalf + bodyHeight;
  const double bodyY = testAtTop_ ? kBorderHalf + textHeight : kBorderHalf;
  if (body_) body_->setPos(kBorderHalf + kLoopStrip, bodyY);
  if (editor()) editor()->setPos(kBorderHalf, textY);
  textPart_ = QRectF(kBorderHalf, textY, inner, textHeight);
  return {width, textHeight + bodyHeight + 2 * kBorderHalf};
}

void LoopWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  paintBlockBox(painter, size());
  // An editor paints itself as a child item, so the block text is painted only when there is none.
  if (!editor()) {
    text_.paint(painter, textPart_.topLeft() + QPointF(kTextPadX, kTextPadY),
                textPart_.width() - 2 * kTextPadX);
  }
}

}  // namespace korvi
