#pragma once

// The alternative block: a header (the triangle with the condition and the
// "True"/"False" labels) above its two branches, and a handle on the header's
// apex that drags the split between the branches.

#include "models/korvi_element.h"
#include "state/state_notifier.h"
#include "toolkit/gesture_recognizer.h"
#include "widgets/elements/alternative_parts.h"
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
  double diagramWidth = 0;       // the diagram's width, for a top-level alternative
};

class AltEditorBox;
class AltSplitDivider;
class AltSplitHandle;

class AlternativeWidgetState : public BlockView {
 public:
  explicit AlternativeWidgetState(ProviderScope& scope, QGraphicsItem* parent = nullptr);
  ~AlternativeWidgetState() override;

  void showBlock(const BlockViewConfig& config) override {
    setConfig({config.element, config.diagramId, config.depth, config.editor, config.diagramWidth});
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
