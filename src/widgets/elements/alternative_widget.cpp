/*
 * Builds the alternative block view. Width routines find a branch's least width from the widest
 * word of each leaf, caching word widths per text scale and pixel ratio. AlternativeWidgetState
 * creates or drops its parts from the depth and from whether a condition editor is shown, feeds
 * the header and both branch lists from its config, and tracks which branch's drop zone is
 * hovered. Dragging the round handle runs startSplitDrag, updateSplitDrag for each move (a live
 * width held in dragTrueWidth_), then endSplitDrag, which sends the final width as an editor
 * command. performLayout fixes the true width, the total width and the apex, then places the
 * divider and the handle under the header.
 */
#include "widgets/elements/alternative_widget.h"

#include "models/block_widths.h"

#include "providers/editor_commands.h"
#include "providers/ui_state_provider.h"
#include "services/export_flag.h"
#include "toolkit/shadow.h"
#include "widgets/elements/block_style.h"
#include "widgets/elements/element_list_widget.h"

#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>
#include <unordered_map>

namespace korvi {
namespace {

// Either branch is at least this wide, however short its words are.
constexpr double kLeastBranch = 60.0;     // floor of either branch's least width
constexpr double kHandleSize = 16.0;

}  // namespace

// ---- Width routines -----------------------------------------------------

double longestWordWidth(const std::string& text, double textScale, double devicePixelRatio) {
  // Every alternative measures its whole subtree on each change; the words
  // of a text are measured once per scale and ratio.
  struct Known {
    double scale, ratio;
    std::unordered_map<std::string, double> widths;
  };
  // One table per scale and ratio pair, found by a linear search; a new pair starts with an empty
  // table.
  static std::vector<Known> known;
  auto table = std::find_if(known.begin(), known.end(), [&](const Known& k) {
    return k.scale == textScale && k.ratio == devicePixelRatio;
  });
  if (table == known.end()) table = known.insert(known.end(), Known{textScale, devicePixelRatio, {}});
  if (auto it = table->widths.find(text); it != table->widths.end()) return it->second;
  // A table past 50000 texts is emptied before the new one is added, which bounds its size.
  if (table->widths.size() > 50000) table->widths.clear();

  double widest = 0;
  // Words are split on single spaces with empty pieces dropped, so an empty or all-space text
  // gives 0.
  for (const QString& piece : QString::fromStdString(text).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    double width = measureWordWidth(piece, textScale);
    // Above a ratio of 1 the width is rounded up through roundCharWidthsUp with the word's
    // character count.
    if (devicePixelRatio > 1) width = roundCharWidthsUp(width, piece.size(), devicePixelRatio);
    widest = std::max(widest, width);
  }
  table->widths.emplace(text, widest);
  return widest;
}

double measureMinWidth(const ElementList& blocks, double textScale, double devicePixelRatio) {
  struct LongestWord : PlainBlocks {
    double textScale, devicePixelRatio;
    // An empty leaf is measured as "---", so it still has a least width, plus the text's side
    // room.
    double leaf(const KorviElement& element) const {
      static const std::string dashes = "---";
      const std::string& text = element.text().empty() ? dashes : element.text();
      return longestWordWidth(text, textScale, devicePixelRatio) + kTextSides;
    }
  } measure{{}, textScale, devicePixelRatio};
  return listWidth(blocks, kBlockWidthRules, measure);
}

// ---- Parts of the alternative view --------------------------------------

// A box that holds the condition's editor in the header's place.
class AltEditorBox : public LayoutItem {
 public:
  // buildParts sets bordered only when the branches are hidden; the box then draws its own block
  // outline.
  AltEditorBox(bool bordered, QGraphicsItem* parent) : LayoutItem(parent), bordered_(bordered) {}

  // A layout is marked only when the slot reports that the shown editor changed.
  void setEditor(LayoutItem* editor) {
    if (editor_.show(editor)) markNeedsLayout();
  }
  LayoutItem* editor() const { return editor_.editor(); }
  // The owner sets this to the height the header would have, so swapping the header for the editor
  // keeps the block's height.
  void setBoxHeight(double height) {
    if (height == height_) return;
    height_ = height;
    markNeedsLayout();
  }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
    if (bordered_) paintBlockBox(painter, size());
  }

 protected:
  QSizeF performLayout(const BoxConstraints& constraints) override {
    const double width = constraints.maxWidth;
    // A bordered box keeps the editor half a border in from each edge.
    const double inset = bordered_ ? kBorderHalf : 0.0;
    // The editor fills the slot; text beyond it stays inside the editor's box.
    if (LayoutItem* editor = editor_.editor()) {
      // Floored at 0 so a box narrower or lower than both insets still gives non-negative tight
      // sizes.
      editor->layout(BoxConstraints::tightFor(std::max(0.0, width - 2 * inset), std::max(0.0, height_ - 2 * inset)));
      editor->setPos(inset, inset);
    }
    return {width, height_};
  }
  // The height does not depend on the width: it is whatever the owner last set.
  double computeMinIntrinsicHeight(double) const override { return height_; }
  double computeMaxIntrinsicHeight(double) const override { return height_; }

 private:
  const bool bordered_;
  double height_ = kAltHeaderMinHeight;
  EditorSlot editor_{this};
};

// Marks the split during a palette drag; never takes the pointer.
class AltSplitDivider : public LayoutItem {
 public:
  explicit AltSplitDivider(QGraphicsItem* parent) : LayoutItem(parent) { setNeverHitTarget(true); }
  void setEmphasised(bool emphasised) {
    if (emphasised == emphasised_) return;
    emphasised_ = emphasised;
    markNeedsPaint();
  }
  bool emphasised() const { return emphasised_; }
  // The box fixes both place and size: performLayout returns box_, so a tight layout gives exactly
  // that size.
  void setBox(QRectF box) {
    setPos(box.topLeft());
    box_ = box.size();
    layout(BoxConstraints::tight(box_));
  }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
    QColor color = QColor::fromRgba(kLabelBlue);
    // Fully opaque while a branch is hovered, partly see-through otherwise.
    color.setAlphaF(emphasised_ ? 1.0f : 0.55f);
    painter->fillRect(QRectF(QPointF(0, 0), size()), color);
  }

 protected:
  QSizeF performLayout(const BoxConstraints&) override { return box_; }

 private:
  bool emphasised_ = false;
  QSizeF box_;
};

// The round handle on the header's apex that drags the split.
class AltSplitHandle : public LayoutItem {
 public:
  explicit AltSplitHandle(AlternativeWidgetState* owner) : LayoutItem(owner), owner_(owner) {
    setCursor(Qt::SizeHorCursor);
    setAcceptHoverEvents(true);
    // Taps, long presses and secondary clicks go on to the element view around
    // the block, and a mainly vertical drag to the canvas.
    gestures_.attach(this);
    ring_.attach(this);
    // Both recognisers are opaque, so the press they handle does not also reach items beneath the
    // handle.
    gestures_.opaque = ring_.opaque = true;
    gestures_.dragAxis = DragAxis::horizontal;
    gestures_.onDragStart = [this](const PointerDetails& at) {
      // Positions are taken in the alternative's coordinates because performLayout moves the
      // handle as the split changes; in the handle's own coordinates each move would be measured
      // from a shifted origin.
      lastX_ = mapToParent(at.position).x();
      owner_->startSplitDrag();
    };
    gestures_.onDragUpdate = [this](const DragDetails& at) {
      const double x = mapToParent(at.position).x();
      // Each update passes only the step since the last one; the owner adds it to the live width.
      const double dx = x - lastX_;
      lastX_ = x;
      owner_->updateSplitDrag(dx);
    };
    gestures_.onDragEnd = [this](const PointerDetails&) { owner_->endSplitDrag(); };
  }

  // The shadow reaches beyond the handle's square.
  QRectF boundingRect() const override { return QRectF(-4, -4, kHandleSize + 8, kHandleSize + 10); }
  QPainterPath shape() const override { return boxShape(size()); }

  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    const QPointF centre(kHandleSize / 2, kHandleSize / 2);
    // Shadow: 0x33000000, 2 px down, blurred by 4.
    paintDiscShadow(painter, centre, kHandleSize / 2, 2, 4, QColor(0, 0, 0, 0x33));
    QColor fill = QColor::fromRgba(kBlockBlue);
    fill.setAlphaF(0.15f);
    QColor border = QColor::fromRgba(kBlockBlue);
    border.setAlphaF(0.5f);
    // The circle is see-through: the apex, the diagonals and the shadow show under its fill.
    painter->setBrush(fill);
    QPen pen(border);
    pen.setWidthF(1.0);
    painter->setPen(pen);
    // The radius is half a pixel short so the 1 px outline stays inside the 16 px square.
    painter->drawEllipse(centre, kHandleSize / 2 - 0.5, kHandleSize / 2 - 0.5);
    painter->restore();
  }

 protected:
  QSizeF performLayout(const BoxConstraints&) override { return {kHandleSize, kHandleSize}; }
  void mousePressEvent(QGraphicsSceneMouseEvent* event) override {
    // The whole square keeps the pointer from what lies beneath; only the
    // circle takes a drag.
    const QPointF d = event->pos() - QPointF(kHandleSize / 2, kHandleSize / 2);
    // A press farther than 8 from the centre falls in the square's corners and goes to ring_,
    // which has no drag callbacks; press at (1, 1): offset (−7, −7), distance about 9.9, so ring_.
    active_ = std::hypot(d.x(), d.y()) > kHandleSize / 2 ? &ring_ : &gestures_;
    active_->handle(event);
    // Accepted either way so the press does not pass through the square.
    event->accept();
  }
  void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override {
    // Moves are forwarded only while a press is in progress.
    if (active_) active_->handle(event);
  }
  void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override {
    // The release may end in a callback that destroys this handle.
    if (GestureRecognizer* active = std::exchange(active_, nullptr)) active->handle(event);
  }

 private:
  AlternativeWidgetState* owner_;
  GestureRecognizer gestures_;
  GestureRecognizer ring_;  // the square's corners: no drag of its own
  GestureRecognizer* active_ = nullptr;
  double lastX_ = 0;
};

// ---- The alternative view -----------------------------------------------

AlternativeWidgetState::AlternativeWidgetState(ProviderScope& scope, QGraphicsItem* parent)
    : BlockView(parent), scope_(scope) {
  setNeverHitTarget(true);
  // Each factory returns a callback for one branch: hover sets it only if it is not already set,
  // and leave clears it only if that branch is still the hovered one, so a late leave from the
  // other branch cannot clear a new hover.
  const auto hover = [this](InsertBranch branch) {
    return [this, branch] {
      if (hoveredBranch_ != branch) setHoveredBranch(branch);
    };
  };
  const auto leave = [this](InsertBranch branch) {
    return [this, branch] {
      if (hoveredBranch_ == branch) setHoveredBranch(std::nullopt);
    };
  };
  onTrueHover_ = hover(InsertBranch::trueBranch);
  onTrueLeave_ = leave(InsertBranch::trueBranch);
  onFalseHover_ = hover(InsertBranch::falseBranch);
  onFalseLeave_ = leave(InsertBranch::falseBranch);
}

AlternativeWidgetState::~AlternativeWidgetState() { dropParts(); }

// Below kMaxShownDepth the branches are shown; at that depth only the header or its editor box is.
bool AlternativeWidgetState::showsBranches() const { return config_.depth < kMaxShownDepth; }

LayoutItem* AlternativeWidgetState::splitHandle() const { return handle_; }
LayoutItem* AlternativeWidgetState::divider() const { return divider_; }
LayoutItem* AlternativeWidgetState::editorBox() const { return editorBox_; }

// The outermost part: the body with branches, otherwise the editor box, otherwise the header.
LayoutItem* AlternativeWidgetState::root() const {
  if (body_) return body_;
  if (editorBox_) return editorBox_;
  return header_;
}

// A width being dragged wins over the one stored on the element.
std::optional<double> AlternativeWidgetState::customWidth() const {
  if (dragTrueWidth_) return dragTrueWidth_;
  return config_.element ? config_.element->customTrueWidth() : std::nullopt;
}

void AlternativeWidgetState::dropParts() {
  // The listeners go first: the export listener calls handle_, which is deleted below.
  uiSubscription_.cancel();
  exportSubscription_.cancel();
  // The editor box gives its editor back as it goes.
  delete editorBox_;
  editorBox_ = nullptr;
  delete header_;
  header_ = nullptr;
  delete body_;  // with the branch layout and the lists
  body_ = nullptr;
  // The branch layout and both lists were under body_, so only their pointers are cleared here.
  branches_ = nullptr;
  trueList_ = falseList_ = nullptr;
  delete divider_;
  divider_ = nullptr;
  delete handle_;
  handle_ = nullptr;
}

void AlternativeWidgetState::buildParts() {
  const bool branches = showsBranches();
  // Everything is rebuilt when having a body no longer matches the depth, or when no part exists
  // yet.
  if ((body_ != nullptr) != branches || !(body_ || header_ || editorBox_)) {
    dropParts();
    if (branches) {
      body_ = new RenderAltBodyLayout(this);
      branches_ = new RenderBranchLayout(body_);
      trueList_ = new ElementListWidget(scope_, branches_);
      falseList_ = new ElementListWidget(scope_, branches_);
      branches_->setChildren(trueList_, falseList_);
      divider_ = new AltSplitDivider(this);
      handle_ = new AltSplitHandle(this);
      UIStateNotifier& ui = scope_.read(uiStateProvider);
      // The divider is shown only while something is being dragged from the sidebar.
      divider_->setVisible(ui.state()->isDraggingFromSidebar());
      uiSubscription_ = ui.listen([this](const UIStatePtr& previous, const UIStatePtr& current) {
        onUiState(previous && previous->isDraggingFromSidebar(), *current);
      });
      // Captured images never show the handle.
      handle_->setVisible(!exportingNotifier().value());
      exportSubscription_ = exportingNotifier().listen([this](const bool&, const bool& exporting) {
        handle_->setVisible(!exporting);
      });
    }
    markNeedsLayout();
  }
  // The header slot: the header, or the box that holds the condition's editor.
  QGraphicsItem* slotParent = body_ ? static_cast<QGraphicsItem*>(body_) : this;
  LayoutItem* old = nullptr;
  // Switching between the editor and the header makes the new part and sets the old one aside; the
  // old one is deleted only after the body has been given the new one.
  if (config_.editor && !editorBox_) {
    editorBox_ = new AltEditorBox(!branches, slotParent);
    old = std::exchange(header_, nullptr);
  } else if (!config_.editor && !header_) {
    header_ = new RenderAltHeader(slotParent);
    old = std::exchange(editorBox_, nullptr);
  }
  if (body_) body_->setChildren(header_ ? static_cast<LayoutItem*>(header_) : editorBox_, branches_);
  if (old) {
    delete old;
    markNeedsLayout();
  }
  if (editorBox_) editorBox_->setEditor(config_.editor);
}

void AlternativeWidgetState::setConfig(const AlternativeWidget& config) {
  // First configuration, or a different element object, counts as a new element.
  const bool newElement = !configured_ || config.element != config_.element;
  // A top-level view lays out again when the diagram's width changes, since performLayout falls
  // back to that width when unbounded.
  if (configured_ && config.depth == 0 && config.diagramWidth != config_.diagramWidth) markNeedsLayout();
  config_ = config;
  configured_ = true;
  if (!config_.element) return;
  buildParts();
  // The text is copied only for a new element whose text differs from the cached one.
  if (newElement && config_.element->text() != conditionText_) {
    conditionText_ = config_.element->text();
    condition_ = QString::fromStdString(conditionText_);
  }
  const QString& condition = condition_;
  if (!showsBranches()) {
    // The deepest level shows the header alone, apex in the middle.
    if (header_) header_->setConfig({condition, 0.0, std::nullopt, windowTextScale()});
    if (editorBox_) editorBox_->setBoxHeight(kAltHeaderMinHeight);
    return;
  }
  // The header takes the live or stored custom width and the current hover.
  if (header_) header_->setConfig({condition, customWidth(), hoveredBranch_, windowTextScale()});
  branches_->setCustomTrueWidth(customWidth());
  if (newElement) {
    const double scale = windowTextScale();
    const double ratio = blockDevicePixelRatio(scope_);
    // Least widths are measured only for a new element, each floored at 60; a layout is marked
    // only when one changed.
    const double minTrue = std::max(measureMinWidth(config_.element->trueBranch(), scale, ratio), kLeastBranch);
    const double minFalse = std::max(measureMinWidth(config_.element->falseBranch(), scale, ratio), kLeastBranch);
    if (minTrue != minTrue_ || minFalse != minFalse_) {
      minTrue_ = minTrue;
      minFalse_ = minFalse;
      markNeedsLayout();
    }
    // The editor box is as high as the header would be for this text.
    if (editorBox_) markNeedsLayout();
  }
  const auto listConfig = [&](const ElementList& elements, InsertBranch branch,
                              const std::function<void()>& onHover, const std::function<void()>& onLeave) {
    // Each list sits one level deeper and knows its parent element and branch, with this view's
    // hover and leave callbacks for it.
    return ElementListConfig{elements, config_.diagramId, config_.element->id(), branch,
                             config_.depth + 1, true, onHover, onLeave};
  };
  trueList_->setConfig(listConfig(config_.element->trueBranch(), InsertBranch::trueBranch, onTrueHover_,
                                  onTrueLeave_));
  falseList_->setConfig(listConfig(config_.element->falseBranch(), InsertBranch::falseBranch, onFalseHover_,
                                   onFalseLeave_));
}

// Pushes the current custom width to the header and the branches; used during a drag and once more
// after it ends.
void AlternativeWidgetState::applyCustomWidth() {
  if (header_) header_->setTrueBranchWidth(customWidth());
  if (branches_) branches_->setCustomTrueWidth(customWidth());
  markNeedsLayout();
}

void AlternativeWidgetState::setHoveredBranch(std::optional<InsertBranch> branch) {
  hoveredBranch_ = branch;
  if (header_) header_->setHoveredBranch(branch);
  if (divider_) divider_->setEmphasised(branch.has_value());
  // A layout is needed, not just a paint, because performLayout makes the divider 4 wide when a
  // branch is hovered and 2 otherwise.
  markNeedsLayout();
}

void AlternativeWidgetState::onUiState(bool wasDragging, const UIState& current) {
  const bool isDragging = current.isDraggingFromSidebar();
  if (divider_) divider_->setVisible(isDragging);
  // With nothing hovered only the divider's visibility needs updating.
  if (!hoveredBranch_) return;
  // The zones go without telling their leave (a paste, Escape, another
  // selection): the emphasis goes with them.
  const bool zonesShown = (current.isPasteMode() || isDragging) &&
                          current.selectedDiagramId() == config_.diagramId;
  // Hover is cleared when a sidebar drag has just ended, or when neither paste mode nor a drag
  // shows zones in this diagram.
  if ((wasDragging && !isDragging) || !zonesShown) setHoveredBranch(std::nullopt);
}

void AlternativeWidgetState::startSplitDrag() {
  // The drag first selects this diagram and brings it to the front.
  scope_.read(editorCommandsProvider).selectAndRaise(config_.diagramId);
}

// Before the first layout the width is taken as unbounded, so only the least true width limits the
// drag.
void AlternativeWidgetState::updateSplitDrag(double dx) {
  const double boxWidth = constraints() ? size().width() : kInfinity;
  const double upper = std::max(minTrue_, boxWidth - minFalse_);
  // The first step starts from the last laid-out true width. With width 400, least widths 60 and
  // 100, and trueWidth_ 200, a step of +250 gives 450, clamped to 300.
  dragTrueWidth_ = std::clamp(dragTrueWidth_.value_or(trueWidth_) + dx, minTrue_, upper);
  applyCustomWidth();
}

void AlternativeWidgetState::endSplitDrag() {
  if (!dragTrueWidth_ || !config_.element) return;
  // The live width is cleared before reapplying, so the view falls back to the element's stored
  // width until the command stores the new one.
  const double width = *std::exchange(dragTrueWidth_, std::nullopt);
  applyCustomWidth();
  scope_.read(editorCommandsProvider).setAlternativeSplit(config_.diagramId, config_.element->id(), width);
}

QSizeF AlternativeWidgetState::performLayout(const BoxConstraints& constraints) {
  LayoutItem* content = root();
  if (!content) return constraints.smallest();
  // With no body, the header or editor box alone takes the constraints.
  if (!body_) {
    content->setPos(0, 0);
    return content->layout(constraints);
  }
  // The settled build: the view's own width when it has one.
  std::optional<double> avail;
  // The width to split: a bounded width above 80, else a top-level view's diagram width above 80,
  // else none.
  if (constraints.hasBoundedWidth() && constraints.maxWidth > kNarrow) {
    avail = constraints.maxWidth;
  } else if (config_.depth == 0 && config_.diagramWidth > kNarrow) {
    avail = config_.diagramWidth;
  }
  // Unset, the split is the middle, or the least true width when no width is known.
  const double defaultSplit = avail ? *avail / 2 : minTrue_;
  const std::optional<double> custom = customWidth();
  const double upper = avail ? std::max(minTrue_, *avail - minFalse_) : kInfinity;
  // The split stays between the least true width and the room left after the least false width;
  // with 300 available, least widths 60 and 100 and a custom 250, it becomes 200.
  trueWidth_ = std::clamp(custom.value_or(defaultSplit), minTrue_, upper);
  // Without a known width the view is twice the true width, but at least 160.
  totalWidth_ = avail ? *avail : std::max(2 * trueWidth_, 2 * kNarrow);
  // The apex follows the unclamped custom width, using the header's own rule.
  apexX_ = altHeaderApexX(totalWidth_, custom);
  const QString& condition = condition_;
  if (editorBox_) {
    // The editor box gets the height the header would have at this width and apex.
    headerHeight_ = altHeaderLayout(condition, windowTextScale(), totalWidth_, apexX_).height;
    editorBox_->setBoxHeight(headerHeight_);
  }
  body_->setPos(0, 0);
  const QSizeF size = body_->layout(constraints);
  if (header_) {
    // The header laid itself out at the same width with the same apex rule.
    headerHeight_ = header_->size().width() == totalWidth_
                        ? header_->size().height()
                        : altHeaderLayout(condition, windowTextScale(), totalWidth_, apexX_).height;
  }
  const bool emphasised = hoveredBranch_.has_value();
  // The divider runs from the header's bottom at the apex to the body's bottom, centred on the
  // apex, floored at 0 high.
  divider_->setBox(QRectF(apexX_ - (emphasised ? 2 : 1), headerHeight_, emphasised ? 4 : 2,
                          std::max(0.0, size.height() - headerHeight_)));
  // The handle is centred on the apex, on the header's bottom edge.
  handle_->setPos(apexX_ - kHandleSize / 2, headerHeight_ - kHandleSize / 2);
  handle_->layout(BoxConstraints::tight({kHandleSize, kHandleSize}));
  return size;
}

// Every intrinsic size is the outermost part's, or 0 when no part exists.
double AlternativeWidgetState::computeMinIntrinsicWidth(double height) const {
  return root() ? root()->minIntrinsicWidth(height) : 0.0;
}
double AlternativeWidgetState::computeMaxIntrinsicWidth(double height) const {
  return root() ? root()->maxIntrinsicWidth(height) : 0.0;
}
double AlternativeWidgetState::computeMinIntrinsicHeight(double width) const {
  return root() ? root()->minIntrinsicHeight(width) : 0.0;
}
double AlternativeWidgetState::computeMaxIntrinsicHeight(double width) const {
  return root() ? root()->maxIntrinsicHeight(width) : 0.0;
}

}  // namespace korvi
