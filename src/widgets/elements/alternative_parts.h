#pragma once

// The alternative's parts: the header with the condition and the labels, the
// two branches side by side, and the header slot above them.

#include "models/insert_position.h"
#include "toolkit/layout_item.h"
#include "widgets/elements/alt_header_geometry.h"
#include "widgets/elements/block_style.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace korvi {

inline constexpr QRgb kLabelBlue = kAccentBlue;

// ---- Header view --------------------------------------------------------

struct AltHeaderWidget {
  QString condition;
  std::optional<double> trueBranchWidth;
  std::optional<InsertBranch> hoveredBranch;
  double textScale = windowTextScale();
};

class RenderAltHeader : public LayoutItem {
 public:
  explicit RenderAltHeader(QGraphicsItem* parent = nullptr);
  ~RenderAltHeader() override;

  void setConfig(const AltHeaderWidget& config);
  void setCondition(const QString& condition);
  void setTrueBranchWidth(std::optional<double> width);
  void setHoveredBranch(std::optional<InsertBranch> branch);  // repaints only
  void setTextScale(double scale);

  const QString& condition() const { return condition_; }
  std::optional<double> trueBranchWidth() const { return trueBranchWidth_; }
  std::optional<InsertBranch> hoveredBranch() const { return hoveredBranch_; }
  double splitX() const { return splitX_; }
  const std::vector<AltHeaderLine>& lines() const { return lines_; }
  double computeHeight(double width) const;

  QRectF boundingRect() const override { return outlinedBounds(size()); }
  QPainterPath shape() const override { return boxShape(size()); }

  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 protected:
  QSizeF performLayout(const BoxConstraints& constraints) override;
  double computeMinIntrinsicWidth(double height) const override;
  double computeMaxIntrinsicWidth(double height) const override;
  double computeMinIntrinsicHeight(double width) const override { return computeHeight(width); }
  double computeMaxIntrinsicHeight(double width) const override { return computeHeight(width); }

 private:
  QString condition_;
  std::optional<double> trueBranchWidth_;
  std::optional<InsertBranch> hoveredBranch_;
  double textScale_ = 1.0;
  double splitX_ = 0;
  std::vector<AltHeaderLine> lines_;
  // The texts as painted, laid out at the first paint after a layout or a
  // hover change: laying them out on every paint is what a repaint costs most.
  struct PaintedTexts;
  std::unique_ptr<PaintedTexts> painted_;
  void forgetPaintedTexts();
};

// ---- Branch and body layout ---------------------------------------------

// The true and the false branch side by side, split at the true branch's
// width, both as high as the taller one.
class RenderBranchLayout : public LayoutItem {
 public:
  explicit RenderBranchLayout(QGraphicsItem* parent = nullptr);

  void setChildren(LayoutItem* trueBranch, LayoutItem* falseBranch);
  void setCustomTrueWidth(std::optional<double> width);
  std::optional<double> customTrueWidth() const { return customTrueWidth_; }
  // The true branch's width in a layout of width `width`.
  double tw(double width) const;
  double intrinsicHeight(double width) const;

 protected:
  QSizeF performLayout(const BoxConstraints& constraints) override;
  double computeMinIntrinsicWidth(double height) const override;
  double computeMaxIntrinsicWidth(double height) const override;
  double computeMinIntrinsicHeight(double width) const override { return intrinsicHeight(width); }
  double computeMaxIntrinsicHeight(double width) const override { return intrinsicHeight(width); }

 private:
  LayoutItem* true_ = nullptr;
  LayoutItem* false_ = nullptr;
  std::optional<double> customTrueWidth_;
};

// The header slot on top of the branch layout, both at the full width.
class RenderAltBodyLayout : public LayoutItem {
 public:
  explicit RenderAltBodyLayout(QGraphicsItem* parent = nullptr);
  void setChildren(LayoutItem* header, LayoutItem* body);
  LayoutItem* header() const { return header_; }
  LayoutItem* body() const { return body_; }

 protected:
  QSizeF performLayout(const BoxConstraints& constraints) override;
  double computeMinIntrinsicWidth(double height) const override;
  double computeMaxIntrinsicWidth(double height) const override;
  double computeMinIntrinsicHeight(double width) const override;
  double computeMaxIntrinsicHeight(double width) const override;

 private:
  LayoutItem* header_ = nullptr;
  LayoutItem* body_ = nullptr;
};

}  // namespace korvi
