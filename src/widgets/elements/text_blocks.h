#pragma once

// The two blocks that are one box of text: an instruction and a function call.

#include "models/korvi_element.h"
#include "widgets/elements/block_style.h"
#include "widgets/elements/block_view.h"

namespace korvi {

// A bordered white box of at least 30 px that holds a block's text, kept
// `textInset` from its left and right outline and 5.5 px from its top.
class TextBlockItem : public BlockView {
 public:
  TextBlockItem(double textInset, QGraphicsItem* parent);

  // Only the block counts: a text block is edited in place of the whole view.
  void showBlock(const BlockViewConfig& config) override { setElement(config.element); }

  // Marks a new layout only when the shown text changes.
  void setElement(const ElementPtr& element);
  const ElementPtr& element() const { return element_; }
  const LaidOutText& laidOutText() const { return text_.at(wrapWidth(size().width())); }
  QPointF textOrigin() const { return {textInset_, kBorderHalf + kTextPadY}; }

  QRectF boundingRect() const override { return outlinedBounds(size()); }
  QPainterPath shape() const override { return boxShape(size()); }

  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 protected:
  // What lies under the text: the bordered box, and what a kind adds to it.
  virtual void paintBackground(QPainter* painter) const;
  QSizeF performLayout(const BoxConstraints& constraints) override;
  double computeMinIntrinsicHeight(double width) const override { return heightFor(width); }
  double computeMaxIntrinsicHeight(double width) const override { return heightFor(width); }
  double computeMinIntrinsicWidth(double height) const override;
  double computeMaxIntrinsicWidth(double height) const override;

 private:
  double wrapWidth(double width) const { return width - 2 * textInset_; }
  double heightFor(double width) const;

  double textInset_;
  ElementPtr element_;
  BlockText text_;
};

class InstructionWidget : public TextBlockItem {
 public:
  explicit InstructionWidget(QGraphicsItem* parent = nullptr);
};

// A box with a 5 px blue bar inside each side, 6 px in from the box's content.
class FunctionCallWidget : public TextBlockItem {
 public:
  explicit FunctionCallWidget(QGraphicsItem* parent = nullptr);

 protected:
  void paintBackground(QPainter* painter) const override;
};

}  // namespace korvi
