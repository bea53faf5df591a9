/*
 * Draws a context menu as a child widget of the window's overlay layer and handles taps on it.
 * layoutRows measures every row and sizes the widget to the card plus a shadow margin on each
 * side. Presses on the card are tracked per row and activate on a release over the same enabled
 * row. An application-wide filter watches left-button mouse events in the same window, so a tap
 * outside the topmost menu dismisses it, either letting the tap through or swallowing it. Closing
 * removes the filter, hides the widget and deletes it later, then runs the chosen callback.
 */
#include "toolkit/context_menu.h"

#include "toolkit/gesture_recognizer.h"
#include "toolkit/icon_font.h"
#include "toolkit/overlay_layer.h"
#include "toolkit/shadow.h"
#include "toolkit/text.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace korvi {
namespace {

TextStyle labelStyle(const MenuStyle& menu) {
  TextStyle style;
  style.pixelSize = ContextMenuOverlay::kLabelSize;
  style.lineHeight = menu.labelLineHeight;
  return style;
}

double distance(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

}  // namespace

ContextMenuOverlay* ContextMenuOverlay::open(QWidget* anyWidget, QPointF windowPosition,
                                             std::vector<MenuItem> items, const MenuStyle& style,
                                             std::function<void()> onDismiss) {
  OverlayLayer* overlay = OverlayLayer::of(anyWidget);
  // Without an overlay layer above anyWidget, no menu is made and the caller gets nullptr.
  if (!overlay) return nullptr;
  auto* menu = new ContextMenuOverlay(overlay, windowPosition, std::move(items), style,
                                      std::move(onDismiss));
  overlay->insert(menu);
  return menu;
}

ContextMenuOverlay::ContextMenuOverlay(QWidget* overlay, QPointF windowPosition,
                                       std::vector<MenuItem> items, const MenuStyle& style,
                                       std::function<void()> onDismiss)
    : QWidget(overlay),
      items_(std::move(items)),
      position_(windowPosition),
      style_(style),
      onDismiss_(std::move(onDismiss)) {
  setFocusPolicy(Qt::NoFocus);
  setMouseTracking(true);
  layoutRows();
  // Installed application-wide so that presses anywhere in the window reach eventFilter, not only
  // those on this widget; close removes it.
  qApp->installEventFilter(this);
}

void ContextMenuOverlay::layoutRows() {
  rowTops_.clear();
  rowHeights_.clear();
  double width = 0;
  double y = 0;
  const TextStyle label = labelStyle(style_);
  // A set line height is a multiple of the scaled pixel size; 0 falls back to the font's own line
  // height.
  const double labelHeight = label.lineHeight > 0 ? label.lineHeight * label.scaledPixelSize()
                                                  : lineMetricsFor(label).height();
  for (const MenuItem& item : items_) {
    // Dividers are rows 1 px high, and they do not widen the card.
    double height = 1;
    if (!item.isDivider) {
      const double iconPart = item.icon.isEmpty() ? 0 : kIconSize + kIconGap;
      width = std::max(width, kPaddingH + iconPart + measureTextWidth(item.label, label) + kPaddingH);
      // A row is as tall as its icon or its label, whichever is taller, plus padding above and
      // below.
      height = 2 * kPaddingV + std::max(item.icon.isEmpty() ? 0.0 : kIconSize, labelHeight);
    }
    rowTops_.push_back(y);
    rowHeights_.push_back(height);
    y += height;
  }
  cardSize_ = QSizeF(width, y);
  // The widget sits on whole pixels while the card keeps its fractional position. For x 10.6, the
  // widget starts at 10 minus the margin, and the width is rounded up to cover the 0.6 offset.
  const QPoint whole(static_cast<int>(std::floor(position_.x())),
                     static_cast<int>(std::floor(position_.y())));
  const QPointF fraction = position_ - QPointF(whole);
  setGeometry(whole.x() - kShadowMargin, whole.y() - kShadowMargin,
              static_cast<int>(std::ceil(width + fraction.x())) + 2 * kShadowMargin,
              static_cast<int>(std::ceil(y + fraction.y())) + 2 * kShadowMargin);
}

QPointF ContextMenuOverlay::cardOrigin() const {
  // Card position relative to the widget: the shadow margin plus the fractional offset left by
  // layoutRows.
  return position_ - QPointF(pos());
}

QRectF ContextMenuOverlay::cardRect() const { return QRectF(position_, cardSize_); }

QRectF ContextMenuOverlay::rowRect(int index) const {
  return QRectF(position_.x(), position_.y() + rowTops_[index], cardSize_.width(),
                rowHeights_[index]);
}

int ContextMenuOverlay::rowOf(const QString& label) const {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (!items_[i].isDivider && items_[i].label == label) return static_cast<int>(i);
  }
  return -1;
}

void ContextMenuOverlay::setStyle(const MenuStyle& style) {
  if (style == style_) return;
  // Only a changed label line height alters row heights, so only that relays out; other style
  // changes just repaint.
  const bool rows = style.labelLineHeight != style_.labelLineHeight;
  style_ = style;
  if (rows) layoutRows();
  update();
}

QColor ContextMenuOverlay::rowColor(const MenuItem& item, const MenuStyle& style) {
  if (!item.enabled()) {
    if (style.disabled) return *style.disabled;
    QColor disabled = style.onSurface;
    disabled.setAlphaF(0.38);
    return disabled;
  }
  return item.color.value_or(style.onSurface);
}

int ContextMenuOverlay::rowAt(QPointF local) const {
  const QPointF inCard = local - cardOrigin();
  if (!QRectF(QPointF(), cardSize_).contains(inCard)) return -1;
  for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
    if (inCard.y() >= rowTops_[i] && inCard.y() < rowTops_[i] + rowHeights_[i]) {
      // A hit on a row whose enabled() is false returns -1, the same as a miss, so that row
      // neither hovers nor presses.
      return items_[i].enabled() ? i : -1;
    }
  }
  return -1;
}

void ContextMenuOverlay::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF card(cardOrigin(), cardSize_);
  // Elevation 8: key and ambient light as three layers of rings.
  paintShadow(&p, card, kCornerRadius, {{5, 5, -3, 0.20}, {8, 10, 1, 0.14}, {3, 14, 2, 0.12}},
              style_.shadow);
  QPainterPath outline;
  outline.addRoundedRect(card, kCornerRadius, kCornerRadius);
  p.fillPath(outline, style_.background);
  p.setClipPath(outline);
  for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
    const MenuItem& item = items_[i];
    const QRectF row(card.left(), card.top() + rowTops_[i], card.width(), rowHeights_[i]);
    if (item.isDivider) {
      p.fillRect(row, style_.divider);
      continue;
    }
    // Pressed is drawn darker (12 %) than hovered (8 %), and pressed wins when both match the row.
    if (i == hovered_ || i == pressed_) {
      QColor ink = style_.onSurface;
      ink.setAlphaF(i == pressed_ ? 0.12 : 0.08);
      p.fillRect(row, ink);
    }
    const QColor color = rowColor(item, style_);
    double x = row.left() + kPaddingH;
    if (!item.icon.isEmpty()) {
      IconFont::paint(&p, QRectF(x, row.center().y() - kIconSize / 2, kIconSize, kIconSize),
                      item.icon, kIconSize, color);
      x += kIconSize + kIconGap;
    }
    const LaidOutText label(item.label, labelStyle(style_));
    label.paint(&p, QPointF(x, row.center().y() - label.height() / 2), color);
  }
}

void ContextMenuOverlay::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  pressed_ = rowAt(event->position());
  pressedOnCard_ = true;
  // The press point is recorded even on the card, so a release near it can count as a tap on an
  // inert row.
  outsidePress_ = event->globalPosition();
  update();
}

void ContextMenuOverlay::mouseMoveEvent(QMouseEvent* event) {
  const int row = rowAt(event->position());
  if (row != hovered_) {
    hovered_ = row;
    setCursor(row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
  }
}

void ContextMenuOverlay::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressedOnCard_) return;
  const int pressed = pressed_;
  const bool still = outsidePress_ &&
                     distance(*outsidePress_, event->globalPosition()) <= GestureRecognizer::kTapSlop;
  pressed_ = -1;
  pressedOnCard_ = false;
  outsidePress_.reset();
  update();
  // Activates only when the release lands on the row that was pressed; moving off it to another
  // row cancels.
  if (pressed >= 0 && rowAt(event->position()) == pressed) {
    activate(pressed);
  } else if (pressed < 0 && still && inertRowsDismiss_) {
    dismiss();  // a disabled row or a divider: a tap on the layer
  }
}

void ContextMenuOverlay::leaveEvent(QEvent*) {
  if (hovered_ != -1) {
    hovered_ = -1;
    update();
  }
}

bool ContextMenuOverlay::isTopmost() const {
  const QObjectList& siblings = parentWidget()->children();
  // Siblings later in the children list lie above this one, so any open menu among them means this
  // one is not topmost.
  for (qsizetype i = siblings.indexOf(const_cast<ContextMenuOverlay*>(this)) + 1; i < siblings.size(); ++i) {
    if (auto* menu = qobject_cast<ContextMenuOverlay*>(siblings[i]); menu && menu->isOpen()) return false;
  }
  return true;
}

bool ContextMenuOverlay::eventFilter(QObject* watched, QEvent* event) {
  if (!open_ || sendingSubstitute_ || !watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  if (widget->window() != window()) return false;
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
      type != QEvent::MouseButtonRelease) {
    return false;
  }
  auto* mouse = static_cast<QMouseEvent*>(event);
  if (mouse->button() != Qt::LeftButton) return false;
  const QPointF global = mouse->globalPosition();
  // Only the topmost menu takes taps outside it; one beneath must not take a
  // tap on the menu above it.
  if (!isTopmost()) {
    outsidePress_.reset();
    return false;
  }
  if (type != QEvent::MouseButtonRelease) {
    const QRectF globalCard(QPointF(mapToGlobal(cardOrigin())), cardSize_);
    // A press on the card, or any press while a card press is held, is left to the menu's own
    // mouse handlers.
    if (pressedOnCard_ || globalCard.contains(global)) return false;
    outsidePress_ = global;
    claimsAtPress_ = GestureRecognizer::claimCount();
    return false;  // the press reaches what lies beneath
  }
  if (!outsidePress_ || pressedOnCard_) return false;
  // A long press or a drag beneath took the pointer: no tap.
  const bool tap = distance(*outsidePress_, global) <= GestureRecognizer::kTapSlop &&
                   GestureRecognizer::claimCount() == claimsAtPress_;
  outsidePress_.reset();
  if (!tap) return false;
  // With passThrough_ set, the tap also reaches what lies beneath, and the menu only closes.
  if (passThrough_) {
    dismiss();
    return false;
  }
  // The tap is the menu's: nothing beneath taps or long-presses, and what
  // holds the press gets a release far outside itself (a button does not
  // click, a scene lets its grabber go).
  GestureRecognizer::claimTaps();
  const QPointF far(-1e6, -1e6);
  QMouseEvent substitute(QEvent::MouseButtonRelease, far, widget->mapToGlobal(far), mouse->button(),
                         mouse->buttons(), mouse->modifiers(), mouse->pointingDevice());
  // Keeps this filter from handling the substitute release that it is itself sending.
  sendingSubstitute_ = true;
  QCoreApplication::sendEvent(widget, &substitute);
  sendingSubstitute_ = false;
  dismiss();
  // Returning true stops the original release from reaching the widget.
  return true;
}

void ContextMenuOverlay::close() {
  // A second close does nothing, so closed is emitted and deleteLater is called only once.
  if (!open_) return;
  open_ = false;
  qApp->removeEventFilter(this);
  hide();
  emit closed();
  // Deleted later, because close can run inside this widget's own event handlers.
  deleteLater();
}

void ContextMenuOverlay::dismiss() {
  // The callback is copied first and run after close, so the menu is already hidden and out of the
  // event filter when it runs.
  auto onDismiss = onDismiss_;
  close();
  if (onDismiss) onDismiss();
}

void ContextMenuOverlay::activate(int row) {
  // Run after close for the same reason; rowAt only lets this be reached for an enabled row.
  auto action = items_[row].onTap;
  close();
  if (action) action();
}

}  // namespace korvi
