/*
 * Lays out and paints the alternative's header triangle, and arranges the two branches and the
 * header slot above them. RenderAltHeader keeps the condition, the requested true-branch width,
 * the hovered branch and the text scale; setters that change geometry mark a layout, while a hover
 * change only repaints. performLayout fixes the apex and the condition's lines through
 * altHeaderLayout, and paint lays the texts out once into painted_, which is kept until the next
 * layout or hover change. RenderBranchLayout splits its width at tw() and makes both branches as
 * high as the taller; RenderAltBodyLayout stacks the header at full width over the body and passes
 * the body the height left over.
 */
#include "widgets/elements/alternative_parts.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace korvi {
namespace {

// Labels sit this far in from the side and up from the bottom of the header.
constexpr double kLabelInsetX = 6.0;
constexpr double kLabelInsetBottom = 5.0;
constexpr QRgb kLabelBlack = 0xDD000000;

bool finite(double value) { return std::isfinite(value); }

// A label of the header: "text laid out with a colour, size, weight and
// maximum width".
LaidOutText tp(const QString& text, QColor color, double fontSize, double maxWidth, double textScale,
               int weight = 400) {
  TextStyle style;
  style.pixelSize = fontSize;
  style.weight = weight;
  style.color = color;
  style.textScale = textScale;
  // The width is floored at 1 so a label with no room left still gets a positive width, e.g. a
  // True label whose apex lies within 8 of the left side.
  return LaidOutText(text, style, std::max(maxWidth, 1.0));
}

}  // namespace

// ---- Header view --------------------------------------------------------

struct RenderAltHeader::PaintedTexts {
  // Each line is paired with the x it was centred to, so paint needs no second measuring pass.
  std::vector<std::pair<LaidOutText, double>> lines;  // with the left edge of each
  LaidOutText trueLabel, falseLabel;
};

RenderAltHeader::RenderAltHeader(QGraphicsItem* parent) : LayoutItem(parent) {}
RenderAltHeader::~RenderAltHeader() = default;

// Dropping the cache makes the next paint lay the lines and labels out again.
void RenderAltHeader::forgetPaintedTexts() { painted_.reset(); }

// Each setter returns early on an equal value, so reapplying the same config causes no layout or
// repaint.
void RenderAltHeader::setConfig(const AltHeaderWidget& config) {
  setCondition(config.condition);
  setTrueBranchWidth(config.trueBranchWidth);
  setHoveredBranch(config.hoveredBranch);
  setTextScale(config.textScale);
}

void RenderAltHeader::setCondition(const QString& condition) {
  if (condition == condition_) return;
  condition_ = condition;
  markNeedsLayout();
}

void RenderAltHeader::setTrueBranchWidth(std::optional<double> width) {
  if (width == trueBranchWidth_) return;
  trueBranchWidth_ = width;
  markNeedsLayout();
}

// Hover changes only the labels' colour, size and weight, not the header's height, so the texts
// are rebuilt and repainted without a layout.
void RenderAltHeader::setHoveredBranch(std::optional<InsertBranch> branch) {
  if (branch == hoveredBranch_) return;
  hoveredBranch_ = branch;
  forgetPaintedTexts();
  markNeedsPaint();
}

void RenderAltHeader::setTextScale(double scale) {
  if (scale == textScale_) return;
  textScale_ = scale;
  markNeedsLayout();
}

// At 80 or narrower, or with an unbounded width, the header has no text and the least height;
// otherwise it runs the same apex rule and packing as performLayout, so the intrinsic height
// matches the laid-out one.
double RenderAltHeader::computeHeight(double width) const {
  if (!finite(width) || width <= kNarrow) return kAltHeaderMinHeight;
  return altHeaderLayout(condition_, textScale_, width, altHeaderApexX(width, trueBranchWidth_)).height;
}

// The reported widths do not depend on the height: 80 at least, 800 at most.
double RenderAltHeader::computeMinIntrinsicWidth(double) const { return kNarrow; }
double RenderAltHeader::computeMaxIntrinsicWidth(double) const { return 800.0; }

QSizeF RenderAltHeader::performLayout(const BoxConstraints& constraints) {
  double width = constraints.maxWidth;
  // With no width bound the header takes twice the requested true width or 160, whichever is
  // larger: a request of 120 gives 240, none gives 160.
  if (!finite(width)) width = std::max(2 * trueBranchWidth_.value_or(kNarrow), 2 * kNarrow);
  // The apex is kept for paint and for splitX(), which the alternative reads.
  splitX_ = altHeaderApexX(width, trueBranchWidth_);
  AltHeaderLayout layout = altHeaderLayout(condition_, textScale_, width, splitX_);
  lines_ = std::move(layout.lines);
  // The lines have just changed, so texts laid out for the old ones are stale.
  forgetPaintedTexts();
  return {width, layout.height};
}

void RenderAltHeader::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  const double w = size().width();
  const double h = size().height();
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, true);
  // White fill, then the top and both sides, then the two diagonals from the top corners down to
  // the apex; no line is drawn along the bottom.
  painter->fillRect(QRectF(0, 0, w, h), QColor::fromRgba(kBlockFill));
  painter->setPen(blockLinePen());
  painter->drawLine(QPointF(0, 0), QPointF(w, 0));
  painter->drawLine(QPointF(0, 0), QPointF(0, h));
  painter->drawLine(QPointF(w, 0), QPointF(w, h));
  painter->drawLine(QPointF(0, 0), QPointF(splitX_, h));
  painter->drawLine(QPointF(w, 0), QPointF(splitX_, h));
  if (!painted_) {
    // The hovered branch's label is blue, 13 px and bold; the other is black, 10 px and regular.
    const auto label = [&](const QString& text, InsertBranch branch, double maxWidth) {
      const bool emphasised = hoveredBranch_ == branch;
      return tp(text, QColor::fromRgba(emphasised ? kLabelBlue : kLabelBlack), emphasised ? 13 : 10,
                maxWidth, textScale_, emphasised ? 700 : 400);
    };
    std::vector<std::pair<LaidOutText, double>> lines;
    // An empty condition paints no lines.
    if (!condition_.isEmpty()) {
      for (const AltHeaderLine& line : lines_) {
        LaidOutText text(line.text, headerStyle(textScale_));
        const double tw = text.width();
        const double x =
            std::clamp(splitX_ - tw / 2, kLineMargin, std::max(w - tw - kLineMargin, kLineMargin));
        lines.emplace_back(std::move(text), x);
      }
    }
    painted_.reset(new PaintedTexts{
        std::move(lines), label(QStringLiteral("True"), InsertBranch::trueBranch, splitX_ - kLineMargin),
        label(QStringLiteral("False"), InsertBranch::falseBranch, w - splitX_ - kLineMargin)});
  }
  // painted_ is rebuilt after every layout, so its lines match lines_ index for index and each
  // takes its top from there.
  for (std::size_t i = 0; i < painted_->lines.size(); ++i)
    painted_->lines[i].first.paint(painter, QPointF(painted_->lines[i].second, lines_[i].y));
  const LaidOutText& trueLabel = painted_->trueLabel;
  // The labels sit in the bottom-left and bottom-right corners, 6 in and 5 up.
  trueLabel.paint(painter, QPointF(kLabelInsetX, h - trueLabel.height() - kLabelInsetBottom));
  const LaidOutText& falseLabel = painted_->falseLabel;
  falseLabel.paint(painter, QPointF(w - falseLabel.width() - kLabelInsetX,
                                    h - falseLabel.height() - kLabelInsetBottom));
  painter->restore();
}

// ---- Branch and body layout ---------------------------------------------

RenderBranchLayout::RenderBranchLayout(QGraphicsItem* parent) : LayoutItem(parent) {
  setNeverHitTarget(true);
}

// A repeated pair returns early; otherwise either child not already under this item is moved under
// it.
void RenderBranchLayout::setChildren(LayoutItem* trueBranch, LayoutItem* falseBranch) {
  if (trueBranch == true_ && falseBranch == false_) return;
  true_ = trueBranch;
  false_ = falseBranch;
  for (LayoutItem* child : {true_, false_}) {
    if (child && child->parentItem() != this) child->setParentItem(this);
  }
  markNeedsLayout();
}

void RenderBranchLayout::setCustomTrueWidth(std::optional<double> width) {
  if (width == customTrueWidth_) return;
  customTrueWidth_ = width;
  markNeedsLayout();
}

// Half the width when narrow or when no width is requested; otherwise the request is kept at least
// 40 from both sides. With width 300, a request of 20 gives 40 and one of 290 gives 260. The
// bounds never cross, since this branch runs only above 80.
double RenderBranchLayout::tw(double width) const {
  if (width <= kNarrow || !customTrueWidth_) return width / 2;
  return std::clamp(*customTrueWidth_, kApexMargin, width - kApexMargin);
}

// Zero until both branches are set; an unbounded width is taken as 800, the header's own widest.
double RenderBranchLayout::intrinsicHeight(double width) const {
  if (!true_ || !false_) return 0;
  if (!finite(width)) width = 800;
  const double a = tw(width);
  return std::max(true_->maxIntrinsicHeight(a), false_->maxIntrinsicHeight(width - a));
}

double RenderBranchLayout::computeMinIntrinsicWidth(double) const { return kNarrow; }

double RenderBranchLayout::computeMaxIntrinsicWidth(double) const {
  // Before its first layout it has no width to report.
  return constraints() ? constraints()->maxWidth : 0.0;
}

QSizeF RenderBranchLayout::performLayout(const BoxConstraints& constraints) {
  // Without both branches it takes the smallest size allowed.
  if (!true_ || !false_) return constraints.smallest();
  const double width = constraints.maxWidth;
  const double a = tw(width);
  // Both branches get the taller one's height, and never less than the least height asked for.
  const double height = std::max({true_->maxIntrinsicHeight(a), false_->maxIntrinsicHeight(width - a),
                                  constraints.minHeight});
  true_->layout(BoxConstraints::tightFor(a, height));
  true_->setPos(0, 0);
  false_->layout(BoxConstraints::tightFor(width - a, height));
  // The false branch starts where the true branch ends.
  false_->setPos(a, 0);
  return {width, height};
}

RenderAltBodyLayout::RenderAltBodyLayout(QGraphicsItem* parent) : LayoutItem(parent) {
  setNeverHitTarget(true);
}

void RenderAltBodyLayout::setChildren(LayoutItem* header, LayoutItem* body) {
  if (header == header_ && body == body_) return;
  header_ = header;
  body_ = body;
  for (LayoutItem* child : {header_, body_}) {
    if (child && child->parentItem() != this) child->setParentItem(this);
  }
  // The header paints first: the branches' top outlines, half of which lie in
  // the header's box, stay on top of its white fill.
  if (header_ && body_) header_->stackBefore(body_);
  markNeedsLayout();
}

// The header takes the full width and its own height; the body gets the full width and the height
// that remains. With heights 100 to 300 and a 60 high header, the body is held between 40 and 240;
// an unbounded maximum stays unbounded.
QSizeF RenderAltBodyLayout::performLayout(const BoxConstraints& constraints) {
  const double width = constraints.maxWidth;
  double headerHeight = 0;
  if (header_) {
    headerHeight = header_->layout(BoxConstraints::tightForWidth(width)).height();
    header_->setPos(0, 0);
  }
  double bodyHeight = 0;
  if (body_) {
    // Floored at 0 for a header taller than the least height.
    const double least = std::max(constraints.minHeight - headerHeight, 0.0);
    const double greatest = finite(constraints.maxHeight)
                                ? std::max(least, constraints.maxHeight - headerHeight)
                                : kInfinity;
    bodyHeight = body_->layout(BoxConstraints{width, width, least, greatest}).height();
    body_->setPos(0, headerHeight);
  }
  return {width, headerHeight + bodyHeight};
}

// Side by side in width: the wider of the two counts, a missing part as 0.
double RenderAltBodyLayout::computeMinIntrinsicWidth(double height) const {
  return std::max(header_ ? header_->minIntrinsicWidth(height) : 0.0, body_ ? body_->minIntrinsicWidth(height) : 0.0);
}
double RenderAltBodyLayout::computeMaxIntrinsicWidth(double height) const {
  return std::max(header_ ? header_->maxIntrinsicWidth(height) : 0.0, body_ ? body_->maxIntrinsicWidth(height) : 0.0);
}
// Stacked in height: the two heights add up, a missing part counting 0.
double RenderAltBodyLayout::computeMinIntrinsicHeight(double width) const {
  return (header_ ? header_->minIntrinsicHeight(width) : 0.0) + (body_ ? body_->minIntrinsicHeight(width) : 0.0);
}
double RenderAltBodyLayout::computeMaxIntrinsicHeight(double width) const {
  return (header_ ? header_->maxIntrinsicHeight(width) : 0.0) + (body_ ? body_->maxIntrinsicHeight(width) : 0.0);
}

}  // namespace korvi
