/*
 * A palette tile widget and the card that follows the pointer while the tile is dragged. A tile
 * paints a rounded box with icon and label, or only the icon when compact, and passes mouse events
 * to a GestureRecognizer whose drag callbacks run startDrag, updateDrag and endDrag in that order.
 * startDrag creates a SidebarDragFeedback in the window's overlay, and the tile counts as dragging
 * exactly while that card exists. Moves reposition the card and reach PaletteDragTarget with
 * global positions. A release calls drop, then pointerRelease, then finishDrag, which deletes the
 * card and reports the end to the editor commands; cancelDrag ends the drag the same way without a
 * drop.
 */
#include "widgets/sidebar/sidebar_tile.h"

#include <QCursor>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "providers/editor_commands.h"
#include "state/provider.h"
#include "theme/block_palette.h"
#include "theme/theme_data.h"
#include "toolkit/icon_font.h"
#include "toolkit/overlay_layer.h"
#include "toolkit/shadow.h"
#include "toolkit/text.h"

namespace korvi {
namespace {

constexpr double kRadius = 6;
constexpr double kColumnIconSize = 18;
constexpr double kCompactIconSize = 24;
constexpr double kPadding = 12;
constexpr double kIconGap = 10;

// The same margin the card reserves for its shadow, so the tile can offset the card by it.
constexpr int kShadowMargin = SidebarDragFeedback::kShadowMargin;
const QColor kFeedbackFill = QColor::fromRgba(kChipFill);
const QColor kFeedbackBorder = QColor::fromRgba(kChipBorder);
const QColor kFeedbackInk = QColor::fromRgba(kAccentBlue);

// Tile and card share this style, so the width measured for the card matches the painted label.
TextStyle labelStyle(const QColor& color) {
  TextStyle style;
  style.pixelSize = 15;
  style.weight = 500;
  style.color = color;
  return style;
}

// Icon and label side by side, vertically centred in `box`, from its left padding.
void paintIconAndLabel(QPainter& painter, const QRectF& box, const SidebarTile& tile,
                       const QColor& color) {
  // The icon's box spans the full height of `box`.
  const QRectF iconRect(box.left() + kPadding, box.top(), kColumnIconSize, box.height());
  IconFont::paint(&painter, iconRect, tile.icon, kColumnIconSize, color);
  const LaidOutText label(tile.label, labelStyle(color));
  const double x = iconRect.right() + kIconGap;
  // The label's top is placed half its height above the box's centre.
  label.paint(&painter, QPointF(x, box.center().y() - label.height() / 2));
}

}  // namespace

SidebarDragFeedback::SidebarDragFeedback(const SidebarTile& tile, QWidget* parent)
    : QWidget(parent), tile_(tile) {
  // Mouse events go to the widgets beneath the card rather than to the card.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  const double labelWidth = measureTextWidth(tile.label, labelStyle(kFeedbackInk));
  // Example: a label 80 px wide gives 12 + 18 + 10 + 80 + 12 = 132, which is raised to 160; adding
  // the margins gives 172 by 56 px.
  const int width =
      static_cast<int>(std::ceil(kPadding + kColumnIconSize + kIconGap + labelWidth + kPadding));
  resize(std::max(width, 160) + 2 * kShadowMargin,
         SidebarTileState::kTileHeight + 2 * kShadowMargin);
}

void SidebarDragFeedback::paintEvent(QPaintEvent*) {
  // The card is drawn whole, shadow and all, and then laid over what lies
  // beneath at its opacity: as a group, so the shadow does not show through
  // the fill.
  const qreal ratio = devicePixelRatioF();
  // The cached image is rebuilt only when missing or when the widget size or device pixel ratio
  // changed; other repaints reuse it.
  if (picture_.isNull() || picture_.devicePixelRatio() != ratio ||
      picture_.deviceIndependentSize() != QSizeF(size())) {
    // Physical pixels are the logical size times the ratio, e.g. 172 by 56 at ratio 2 is 344 by
    // 112.
    picture_ = QImage((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture_.setDevicePixelRatio(ratio);
    picture_.fill(Qt::transparent);
    QPainter painter(&picture_);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(kShadowMargin, kShadowMargin, -kShadowMargin,
                                                -kShadowMargin);
    // A soft shadow under the raised card, falling slightly downwards.
    // One ring per pixel of the margin, each at alpha 10.
    paintShadow(&painter, card, kRadius,
                {{2, kShadowMargin, kShadowMargin / 2.0, kShadowMargin * 10 / 255.0}});
    painter.setBrush(kFeedbackFill);
    painter.setPen(QPen(kFeedbackBorder, 1.5));
    // The 1.5 px pen is inset by half its width, so the stroke stays inside the card.
    painter.drawRoundedRect(card.adjusted(0.75, 0.75, -0.75, -0.75), kRadius, kRadius);
    paintIconAndLabel(painter, card, tile_, kFeedbackInk);
  }
  QPainter painter(this);
  painter.setOpacity(kOpacity);
  painter.drawImage(QPointF(0, 0), picture_);
}

SidebarTileState::SidebarTileState(SidebarTile tile, ProviderScope& scope,
                                   const PaletteDragTarget& target, QWidget* parent)
    : QWidget(parent), tile_(std::move(tile)), scope_(scope), target_(target) {
  // Without tracking, move events arrive only while a button is held, which is all the recognizer
  // needs.
  setMouseTracking(false);
  setAttribute(Qt::WA_Hover);
  // A compact tile paints no label, so the label is given as a tooltip instead.
  if (tile_.compact) {
    setToolTip(tile_.label);
    setFixedWidth(kCompactTileWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  } else {
    setFixedHeight(kTileHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  // A tile has no tap action; only a drag does something.
  gestures_.onDragStart = [this](const PointerDetails& at) { startDrag(at); };
  gestures_.onDragUpdate = [this](const DragDetails& at) { updateDrag(at); };
  gestures_.onDragEnd = [this](const PointerDetails& at) { endDrag(at); };
}

// The card has the overlay as its parent, not the tile, so it is deleted here; the QPointer is
// null if it is already gone, and deleting null does nothing.
SidebarTileState::~SidebarTileState() { delete feedback_.data(); }

QSize SidebarTileState::sizeHint() const {
  if (tile_.compact) return {kCompactTileWidth, 40};
  return {176, kTileHeight};
}

void SidebarTileState::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The dimmed look lasts as long as the card exists.
  if (isDragging()) painter.setOpacity(kDraggingOpacity);
  if (tile_.compact)
    buildCompactTile(painter);
  else
    buildTile(painter);
}

void SidebarTileState::paintBox(QPainter& painter, const QRectF& box) {
  const ColorScheme& colors = ThemeData::of(this).colorScheme;
  QColor border = colors.primary;
  // While dragged the tile shows its resting look.
  border.setAlphaF(isHovered_ && !isDragging() ? 0.75f : 0.5f);
  painter.setBrush(colors.primaryContainer);
  painter.setPen(QPen(border, 1));
  // Half-pixel inset keeps the 1 px outline on whole pixels inside the tile.
  painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
}

void SidebarTileState::buildTile(QPainter& painter) {
  const QRectF box = rect();
  paintBox(painter, box);
  paintIconAndLabel(painter, box, tile_, ThemeData::of(this).colorScheme.onPrimaryContainer);
}

void SidebarTileState::buildCompactTile(QPainter& painter) {
  const QRectF box = rect();
  paintBox(painter, box);
  IconFont::paint(&painter, box, tile_.icon, kCompactIconSize,
                  ThemeData::of(this).colorScheme.onPrimaryContainer);
}

void SidebarTileState::enterEvent(QEnterEvent* event) {
  isHovered_ = true;
  update();
  QWidget::enterEvent(event);
}

void SidebarTileState::leaveEvent(QEvent* event) {
  isHovered_ = false;
  update();
  QWidget::leaveEvent(event);
}

void SidebarTileState::mousePressEvent(QMouseEvent* event) {
  // Events the recognizer does not take fall back to QWidget's handling.
  if (!gestures_.handle(event, this)) QWidget::mousePressEvent(event);
}

void SidebarTileState::mouseMoveEvent(QMouseEvent* event) {
  if (!gestures_.handle(event, this)) QWidget::mouseMoveEvent(event);
}

void SidebarTileState::mouseReleaseEvent(QMouseEvent* event) {
  if (!gestures_.handle(event, this)) QWidget::mouseReleaseEvent(event);
}

void SidebarTileState::startDrag(const PointerDetails& at) {
  // The press point inside the tile, kept so the card stays under the pointer at the same spot.
  grabOffset_ = at.position.toPoint();
  // Above everything in the window, in its overlay.
  feedback_ = new SidebarDragFeedback(tile_, nullptr);
  // The card goes into the overlay before moveFeedback, which maps through the card's parent
  // widget.
  OverlayLayer::of(this)->insert(feedback_);
  moveFeedback(mapToGlobal(grabOffset_));
  feedback_->show();
  // The editor commands learn a palette drag has begun; finishDrag reports its end.
  scope_.read(editorCommandsProvider).startPaletteDrag();
  update();
}

void SidebarTileState::updateDrag(const PointerDetails& at) {
  // The recognizer gives tile-local positions, and the targets take global ones.
  const QPoint global = mapToGlobal(at.position.toPoint());
  moveFeedback(global);
  // Each target hook is optional; an empty function is skipped.
  if (target_.pointerMove) target_.pointerMove(global);
}

void SidebarTileState::endDrag(const PointerDetails& at) {
  const QPoint global = mapToGlobal(at.position.toPoint());
  // The drop first: ending the drag hides the drop zones.
  if (target_.drop) target_.drop(global, tile_.elementType);
  if (target_.pointerRelease) target_.pointerRelease(global);
  finishDrag();
}

void SidebarTileState::cancelDrag() {
  // Without a card no drag is running, so there is nothing to cancel.
  if (!isDragging()) return;
  // onDragEnd is cleared around the cancel so that no drop can come from it, then restored for the
  // next drag.
  gestures_.onDragEnd = nullptr;
  gestures_.cancel();
  gestures_.onDragEnd = [this](const PointerDetails& at) { endDrag(at); };
  // With no pointer details at hand, the release is reported at the current cursor position.
  if (target_.pointerRelease) target_.pointerRelease(QCursor::pos());
  finishDrag();
}

void SidebarTileState::moveFeedback(QPoint globalPosition) {
  if (!feedback_) return;
  QWidget* layer = feedback_->parentWidget();
  // The card's old area in window coordinates, taken before it moves.
  const QRect covered(layer->mapTo(window(), feedback_->pos()), feedback_->size());
  // Example: with the pointer at (300, 200) in the layer and a grab offset of (20, 10), the card
  // is at (280, 190) and the widget at (274, 184) after the 6 px shadow margin.
  const QPoint topLeft = layer->mapFromGlobal(globalPosition) - grabOffset_;
  feedback_->move(topLeft - QPoint(kShadowMargin, kShadowMargin));
  // Everything the card covered is painted again, with whatever the canvas
  // (scrolling beneath it) shows there now.
  window()->update(covered);
}

void SidebarTileState::finishDrag() {
  if (feedback_) {
    // The area is read before the card is deleted, while its geometry still exists.
    const QRect covered(feedback_->parentWidget()->mapTo(window(), feedback_->pos()), feedback_->size());
    // The QPointer turns null after deletion, so isDragging becomes false.
    delete feedback_.data();
    window()->update(covered);
  }
  // Also after a drop: the drop zone ends the drag itself, a repeat changes nothing.
  scope_.read(editorCommandsProvider).finishPaletteDrag();
  update();
}

}  // namespace korvi
