/*
 * Implements both toolbar button kinds. ToolbarIconButton tracks hover itself through enter and
 * leave events, and it paints a rounded overlay and one icon-font glyph in a colour chosen at
 * paint time. ToolbarButton reuses that painting while its label is hidden. Otherwise it draws
 * icon and label in a pill and sizes itself from the measured label. Every state change a button
 * owns schedules a repaint.
 */
#include "widgets/toolbar/toolbar_button.h"

#include <QPainter>

#include <cmath>
#include <utility>

#include "theme/theme_data.h"
#include "toolkit/icon_font.h"
#include "toolkit/text.h"

namespace korvi {
namespace {

// Text-button geometry: start padding, 18 px icon, gap, label width and end padding side by side,
// 32 px high.
constexpr int kTextButtonHeight = 32;
constexpr int kTextButtonPaddingStart = 12;
constexpr int kTextButtonPaddingEnd = 16;
constexpr int kTextButtonGap = 8;

TextStyle labelStyle() {
  TextStyle style;
  style.pixelSize = 14;
  style.weight = 500;
  return style;
}

}  // namespace

ToolbarIconButton::ToolbarIconButton(QString icon, QString tooltip, QWidget* parent)
    : QAbstractButton(parent), icon_(std::move(icon)) {
  setToolTip(tooltip);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ToolbarIconButton::setIconName(const QString& icon) {
  // Equal names skip the repaint, because ThemeToggle reapplies the name on every mode change.
  if (icon == icon_) return;
  icon_ = icon;
  update();
}

void ToolbarIconButton::setIconColor(std::optional<QColor> color) {
  iconColor_ = color;
  update();
}

QColor ToolbarIconButton::iconColor() const {
  // A fixed colour applies only while enabled, so a disabled button, the blue paste toggle
  // included, falls back to the faded theme colour.
  if (iconColor_ && isEnabled()) return *iconColor_;
  return foreground();
}

QColor ToolbarIconButton::foreground() const {
  QColor color = ThemeData::of(this).colorScheme.onSurface;
  if (!isEnabled()) color.setAlphaF(0.38f);
  return color;
}

QSize ToolbarIconButton::sizeHint() const {
  // 20 + 2 × 8 = 36 px square.
  const int edge = kIconSize + 2 * kPadding;
  return {edge, edge};
}

void ToolbarIconButton::paintHover(QPainter& painter, const QRectF& box, double radius) const {
  // A disabled button shows no highlight, even under the cursor. Pressing raises the overlay alpha
  // from 8 % to 10 %.
  if (!hovered_ || !isEnabled()) return;
  QColor overlay = ThemeData::of(this).colorScheme.onSurface;
  overlay.setAlphaF(isDown() ? 0.10f : 0.08f);
  painter.setPen(Qt::NoPen);
  painter.setBrush(overlay);
  painter.drawRoundedRect(box, radius, radius);
}

void ToolbarIconButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box(rect());
  // A radius of half the shorter side turns the highlight into a circle on the square button.
  paintHover(painter, box, std::min(box.width(), box.height()) / 2);
  IconFont::paint(&painter, box, icon_, kIconSize, iconColor());
}

void ToolbarIconButton::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void ToolbarIconButton::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

ToolbarButton::ToolbarButton(QString icon, QString label, std::function<void()> onPressed,
                             QWidget* parent)
    : ToolbarIconButton(std::move(icon), label, parent),
      label_(std::move(label)),
      onPressed_(std::move(onPressed)) {
  // The callback may be empty; a click then does nothing.
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (onPressed_) onPressed_();
  });
}

void ToolbarButton::setShowLabel(bool show) {
  if (show == showLabel_) return;
  showLabel_ = show;
  // The tooltip repeats the label only while the label is hidden. updateGeometry makes the layout
  // ask for the new sizeHint.
  setToolTip(show ? QString() : label_);
  updateGeometry();
  update();
}

QSize ToolbarButton::sizeHint() const {
  if (!showLabel_) return ToolbarIconButton::sizeHint();
  const double text = LaidOutText(label_, labelStyle()).width();
  // Example: a 60.3 px label is rounded up to 61, giving 12 + 18 + 8 + 61 + 16 = 115 px wide.
  const int width = kTextButtonPaddingStart + kLabelIconSize + kTextButtonGap +
                    static_cast<int>(std::ceil(text)) + kTextButtonPaddingEnd;
  return {width, kTextButtonHeight};
}

void ToolbarButton::paintEvent(QPaintEvent* event) {
  if (!showLabel_) {
    ToolbarIconButton::paintEvent(event);
    return;
  }
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box(rect());
  // A radius of half the height rounds both ends into a pill.
  paintHover(painter, box, box.height() / 2);
  const QColor color = foreground();
  // The icon box starts after the start padding and spans the full height. In this form
  // foreground() is used, not iconColor(), so a fixed icon colour has no effect.
  const QRectF iconBox(kTextButtonPaddingStart, 0, kLabelIconSize, height());
  IconFont::paint(&painter, iconBox, iconName(), kLabelIconSize, color);
  const LaidOutText text(label_, labelStyle());
  // The label starts 8 px right of the icon box and is centred vertically by its measured height.
  text.paint(&painter, QPointF(iconBox.right() + kTextButtonGap, (height() - text.height()) / 2),
             color);
}

}  // namespace korvi
