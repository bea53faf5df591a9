/*
 * Paints the logo at any size. The edge is split into 32 grid units, a rounded square in the block
 * blue fills it, and each bar of the table adds a white rounded bar at its own height and alpha.
 * The widget fixes its size to the rounded-up edge and hands its exact edge to the painter.
 */
#include "widgets/toolbar/korvi_logo.h"

#include "theme/block_palette.h"

#include <QPainter>

#include <cmath>

namespace korvi {
namespace {

struct Bar {
  double y, height, radius, opacity;
};
// x 4 and width 24 for every bar, in grid units.
constexpr Bar kBars[] = {
    {4, 7, 1.0, 0.95},
    {13, 5, 0.5, 0.75},
    {19.5, 4, 0.5, 0.55},
    {25, 3, 0.5, 0.35},
};

}  // namespace

void KorviLogoPainter::paint(QPainter& painter, QSizeF size) const {
  // One grid unit, taken from the width only. With the 30 px edge it is 0.9375 px, so the 6-unit
  // corners are 5.625 px.
  const double u = size.width() / 32;
  // Saving and restoring leaves the caller's pen, brush and render hints as they were.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor::fromRgba(kBlockBlue));
  painter.drawRoundedRect(QRectF(QPointF(), size), 6 * u, 6 * u);
  for (const Bar& bar : kBars) {
    QColor white(Qt::white);
    white.setAlphaF(static_cast<float>(bar.opacity));
    painter.setBrush(white);
    painter.drawRoundedRect(QRectF(4 * u, bar.y * u, 24 * u, bar.height * u), bar.radius * u,
                            bar.radius * u);
  }
  painter.restore();
}

KorviLogo::KorviLogo(double edge, QWidget* parent) : QWidget(parent), edge_(edge) {
  setFixedSize(sizeHint());
}

QSize KorviLogo::sizeHint() const {
  const int edge = static_cast<int>(std::ceil(edge_));
  return {edge, edge};
}

void KorviLogo::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter_.paint(painter, QSizeF(edge_, edge_));
}

}  // namespace korvi
