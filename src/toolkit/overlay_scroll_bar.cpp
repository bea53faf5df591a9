/*
 * Mirrors a scroll area's hidden vertical bar in a thin bar over the area's right edge. The
 * constructor copies range and steps whenever the source's range changes and links the two values
 * both ways, so dragging this bar scrolls the area and scrolling the area moves this bar. The
 * stylesheet sets the geometry the style measures, and paintEvent draws only a rounded thumb that
 * grows more opaque under the pointer or while dragged.
 */
#include "toolkit/overlay_scroll_bar.h"

#include <QAbstractScrollArea>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

namespace korvi {

OverlayScrollBar::OverlayScrollBar(QAbstractScrollArea* area, Color color)
    : QScrollBar(Qt::Vertical, area), area_(area), color_(std::move(color)) {
  area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QScrollBar* source = area->verticalScrollBar();
  // The geometry only (no arrows, a thumb at least 24 long); painted below.
  setStyleSheet(QStringLiteral(
      "QScrollBar:vertical { width: 8px; margin: 0; background: transparent; }"
      "QScrollBar::handle:vertical { min-height: 24px; }"
      "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none; }"
      "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
  const auto follow = [this, source] {
    setRange(source->minimum(), source->maximum());
    setPageStep(source->pageStep());
    setSingleStep(source->singleStep());
    setValue(source->value());
    // Hidden when there is nothing to scroll; for example, a range of 0 to 0 hides it.
    setVisible(source->maximum() > source->minimum());
  };
  connect(source, &QScrollBar::rangeChanged, this, follow);
  connect(source, &QScrollBar::valueChanged, this, &QScrollBar::setValue);
  // The two-way link cannot loop, because setValue emits valueChanged only when the value actually
  // changes.
  connect(this, &QScrollBar::valueChanged, source, &QScrollBar::setValue);
  // The initial copy, made before any change of the source arrives.
  follow();
}

void OverlayScrollBar::placeOver() {
  // Uses the area's size at the moment of the call, so the bar fits a resized area only once this
  // is called again.
  setGeometry(area_->width() - kWidth, 0, kWidth, area_->height());
  raise();
}

void OverlayScrollBar::paintEvent(QPaintEvent*) {
  QStyleOptionSlider option;
  initStyleOption(&option);
  const QRect thumb =
      style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
  QColor color = color_ ? color_(this) : QColor(Qt::gray);
  // The alpha is 0.6 while the bar is hovered or dragged, and 0.35 otherwise.
  color.setAlphaF(isSliderDown() || underMouse() ? 0.6f : 0.35f);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  // A 2 px inset turns the 8 px bar into a 4 px thumb, and a corner radius of half its width (2
  // px) gives it fully round ends.
  const QRectF bar = QRectF(thumb).adjusted(2, 2, -2, -2);
  painter.drawRoundedRect(bar, bar.width() / 2, bar.width() / 2);
}

void OverlayScrollBar::enterEvent(QEnterEvent* event) {
  // Repaints so the thumb switches its opacity.
  update();
  QScrollBar::enterEvent(event);
}

void OverlayScrollBar::leaveEvent(QEvent* event) {
  update();
  QScrollBar::leaveEvent(event);
}

}  // namespace korvi
