#pragma once

// The two loops: a bordered box holding the loop's text part and, beside an
// empty 18 px strip, its body as an element list; the test at the top
// (LoopWhileWidget) or at the bottom (LoopDoWhileWidget).

#include "models/korvi_element.h"
#include "widgets/elements/block_style.h"
#include "widgets/elements/block_view.h"

#include <string>

namespace korvi {

class ProviderScope;
class ElementListWidget;

class LoopWidget : public BlockView {
 public:
  void showBlock(const BlockViewConfig& config) override {
    set(config.element, config.diagramId, config.depth, config.editor);
  }
  // Handing over a new block, diagram, depth or editor; only what changed is
  // laid out again. `editor` (or none) stands in place of the text.
  void set(const ElementPtr& element, const std::string& diagramId, int depth, LayoutItem* editor);

  const ElementPtr& element() const { return element_; }
  // The body list, or nullptr when the loop is too deep to show it.
  ElementListWidget* body() const { return body_; }
  LayoutItem* editor() const { return editor_.editor(); }
  // The text part's box in the loop's coordinates.
  QRectF textPartRect() const { return textPart_; }
  const LaidOutText& laidOutText() const;

  QRectF boundingRect() const override { return outlinedBounds(size()); }
  QPainterPath shape() const override { return boxShape(size()); }

  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 protected:
  LoopWidget(ProviderScope& scope, bool testAtTop, QGraphicsItem* parent);
  QSizeF performLayout(const BoxConstraints& constraints) override;
  double computeMinIntrinsicWidth(double height) const override;
  double computeMaxIntrinsicWidth(double height) const override;
  double computeMinIntrinsicHeight(double width) const override;
  double computeMaxIntrinsicHeight(double width) const override;

 private:
  double textPartHeight(double innerWidth, bool greatest) const;

  ProviderScope& scope_;
  const bool testAtTop_;
  ElementPtr element_;
  std::string diagramId_;
  int depth_ = -1;
  EditorSlot editor_{this};
  ElementListWidget* body_ = nullptr;
  BlockText text_;
  QRectF textPart_;
};

class LoopWhileWidget : public LoopWidget {
 public:
  explicit LoopWhileWidget(ProviderScope& scope, QGraphicsItem* parent = nullptr)
      : LoopWidget(scope, true, parent) {}
};

class LoopDoWhileWidget : public LoopWidget {
 public:
  explicit LoopDoWhileWidget(ProviderScope& scope, QGraphicsItem* parent = nullptr)
      : LoopWidget(scope, false, parent) {}
};

}  // namespace korvi
