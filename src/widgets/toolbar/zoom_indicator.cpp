/*
 * Shows the transformation's scale as a rounded percentage inside an outlined box that sizes
 * itself to the text. It listens to the transformation's changed signal and updates only when the
 * scale has moved more than the threshold. A click replaces the matrix with the identity and shows
 * 100% at once. With the box hidden it reports zero size and is disabled.
 */
#include "widgets/toolbar/zoom_indicator.h"

#include <QPainter>

#include <cmath>

#include "theme/theme_data.h"
#include "toolkit/text.h"
#include "toolkit/transformation.h"

namespace korvi {
namespace {

constexpr double kPaddingX = 8;
constexpr double kPaddingY = 4;
constexpr double kCornerRadius = 4;

TextStyle zoomTextStyle() {
  TextStyle style;
  style.pixelSize = 12;
  style.weight = 500;
  return style;
}

}  // namespace

ZoomIndicatorState::ZoomIndicatorState(const ZoomIndicator& config, QWidget* parent)
    : QAbstractButton(parent), transformation_(config.transformation) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  listener_ = connect(&transformation_, &Transformation::changed, this,
                      &ZoomIndicatorState::onTransformChanged);
  connect(this, &QAbstractButton::clicked, this, &ZoomIndicatorState::resetZoom);
}

ZoomIndicatorState::~ZoomIndicatorState() { disconnect(listener_); }

QString ZoomIndicatorState::text() const {
  // Example: scale 1.2345 gives 123.45, shown as 123%.
  return QStringLiteral("%1%").arg(static_cast<long long>(std::round(shownScale_ * 100)));
}

void ZoomIndicatorState::setBoxShown(bool shown) {
  if (shown == boxShown_) return;
  boxShown_ = shown;
  setEnabled(shown);
  updateGeometry();
  update();
}

void ZoomIndicatorState::onTransformChanged() {
  const double scale = transformation_.scale();
  // Example: from 1.0 to 1.0008 keeps text and size; from 1.0 to 1.002 updates them.
  if (std::abs(scale - shownScale_) <= kThreshold) return;
  shownScale_ = scale;
  // updateGeometry is needed because the text width, and so the size, can change, for example from
  // 99% to 100%.
  updateGeometry();
  update();
}

void ZoomIndicatorState::resetZoom() {
  transformation_.setMatrix(QTransform());
  // Set directly, so 100% shows whether or not setMatrix emits changed.
  shownScale_ = 1.0;
  updateGeometry();
  update();
}

QSize ZoomIndicatorState::sizeHint() const {
  // A zero size, which minimumSizeHint repeats, lets the layout collapse the indicator.
  if (!boxShown_) return {0, 0};
  const LaidOutText label(text(), zoomTextStyle());
  return {static_cast<int>(std::ceil(label.width() + 2 * kPaddingX)),
          static_cast<int>(std::ceil(label.height() + 2 * kPaddingY))};
}

void ZoomIndicatorState::paintEvent(QPaintEvent*) {
  if (!boxShown_) return;
  const ThemeData& theme = ThemeData::of(this);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(theme.dividerColor, 1));
  painter.setBrush(Qt::NoBrush);
  // Inset by half a pixel so the 1 px pen falls on whole pixels inside the widget.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
  const LaidOutText label(text(), zoomTextStyle());
  label.paint(&painter,
              QPointF((width() - label.width()) / 2, (height() - label.height()) / 2),
              theme.colorScheme.onSurface);
}

}  // namespace korvi
