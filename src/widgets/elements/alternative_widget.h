#pragma once

// The alternative block: a header (the triangle with the condition and the
// "True"/"False" labels) above its two branches, and a handle on the header's
// apex that drags the split between the branches.

#include "models/insert_position.h"
#include "models/korvi_element.h"
#include "state/state_notifier.h"
#include "toolkit/gesture_recognizer.h"
#include "toolkit/layout_item.h"
#include "widgets/elements/block_style.h"
#include "widgets/elements/block_view.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace korvi {

class ProviderScope;
class ElementListWidget;
class UIState;

// ---- Header layout ------------------------------------------------------

struct AltHeaderLine {
  QString text;  // one or more words joined by single spaces
  double y = 0;  // top of the line in the header's coordinates
};

struct AltHeaderLayout {
  double height = 0;
  std::vector<AltHeaderLine> lines;
};

struct AltHeaderPacking {
  std::vector<AltHeaderLine> lines;
  std::size_t placed = 0;  // words placed, from the first
};

inline constexpr double kAltHeaderMinHeight = 42.0;
inline constexpr double kAltHeaderMaxHeight = 400.0;

double measureWordWidth(const QString& word, double textScale = 1.0);
// The header's apex x for a width: the middle, or the requested true-branch
// width when it keeps 40 from both sides.
double altHeaderApexX(double width, std::optional<double> trueBranchWidth);
// Height and lines of a header of `width` whose apex is at `splitX`; the
// header grows a line at a time until the whole condition fits.
AltHeaderLayout altHeaderLayout(const QString& text, double textScale, double width, double splitX);
AltHeaderPacking packAltHeaderText(const std::vector<QString>& words, double textScale,
                                   bool allowOverflow, double height, double width, double splitX,
                                   double lineHeight);

// ---- Header view --------------------------------------------------------

struct AltHeaderWidget {
  QString condition;
  std::optional<double> trueBranchWidth;
  std::optional<InsertBranch> hoveredBranch;
  double textScale = 1.0;
};

class RenderAltHeader : public LayoutItem {
 public:
  explicit RenderAltHeader(QGraphicsItem* parent = nullptr);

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

// ---- The alternative view -----------------------------------------------

// The least width a list of blocks needs so that no word is cut.
double measureMinWidth(const ElementList& blocks, double textScale, double devicePixelRatio);
// The widest space-separated piece of a text.
double longestWordWidth(const std::string& text, double textScale, double devicePixelRatio);

struct AlternativeWidget {
  ElementPtr element;
  std::string diagramId;
  int depth = 0;
  LayoutItem* editor = nullptr;  // the condition's editor while it is edited
};

class AltEditorBox;
class AltSplitDivider;
class AltSplitHandle;

class AlternativeWidgetState : public BlockView {
 public:
  explicit AlternativeWidgetState(ProviderScope& scope, QGraphicsItem* parent = nullptr);
  ~AlternativeWidgetState() override;

  void showBlock(const BlockViewConfig& config) override {
    setConfig({config.element, config.diagramId, config.depth, config.editor});
  }
  void setConfig(const AlternativeWidget& config);
  const AlternativeWidget& config() const { return config_; }

  // The values the latest layout settled on.
  double minTrue() const { return minTrue_; }
  double minFalse() const { return minFalse_; }
  double trueWidth() const { return trueWidth_; }
  double totalWidth() const { return totalWidth_; }
  double apexX() const { return apexX_; }
  double headerHeight() const { return headerHeight_; }
  std::optional<double> customWidth() const;
  std::optional<double> dragTrueWidth() const { return dragTrueWidth_; }
  std::optional<InsertBranch> hoveredBranch() const { return hoveredBranch_; }

  // The split handle's drag; `dx` is the horizontal step in this view's
  // coordinates (canvas units).
  void startSplitDrag();
  void updateSplitDrag(double dx);
  void endSplitDrag();

  // Parts, or nullptr where the depth or the editor leaves them out.
  RenderAltHeader* header() const { return header_; }
  RenderBranchLayout* branches() const { return branches_; }
  ElementListWidget* trueList() const { return trueList_; }
  ElementListWidget* falseList() const { return falseList_; }
  LayoutItem* splitHandle() const;
  LayoutItem* divider() const;
  LayoutItem* editorBox() const;

 protected:
  QSizeF performLayout(const BoxConstraints& constraints) override;
  double computeMinIntrinsicWidth(double height) const override;
  double computeMaxIntrinsicWidth(double height) const override;
  double computeMinIntrinsicHeight(double width) const override;
  double computeMaxIntrinsicHeight(double width) const override;

 private:
  bool showsBranches() const;
  // Makes the parts that the depth and the editor call for.
  void buildParts();
  void dropParts();
  void applyCustomWidth();
  void setHoveredBranch(std::optional<InsertBranch> branch);
  void onUiState(bool wasDragging, const UIState& current);
  LayoutItem* root() const;

  ProviderScope& scope_;
  AlternativeWidget config_;
  bool configured_ = false;
  double minTrue_ = 60;
  double minFalse_ = 60;
  double trueWidth_ = 60;
  double totalWidth_ = 160;
  double apexX_ = 80;
  double headerHeight_ = kAltHeaderMinHeight;
  std::optional<double> dragTrueWidth_;
  std::optional<InsertBranch> hoveredBranch_;
  std::string conditionText_;
  QString condition_;

  RenderAltHeader* header_ = nullptr;
  AltEditorBox* editorBox_ = nullptr;
  RenderAltBodyLayout* body_ = nullptr;
  RenderBranchLayout* branches_ = nullptr;
  ElementListWidget* trueList_ = nullptr;
  ElementListWidget* falseList_ = nullptr;
  AltSplitDivider* divider_ = nullptr;
  AltSplitHandle* handle_ = nullptr;
  std::function<void()> onTrueHover_, onTrueLeave_, onFalseHover_, onFalseLeave_;
  Subscription uiSubscription_;
  Subscription exportSubscription_;
};

}  // namespace korvi
