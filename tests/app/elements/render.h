#pragma once

// Paints a laid-out item and everything under it into an image of
// ceil(size * ratio) pixels on a background, as an exported picture is made.

#include "toolkit/layout_item.h"

#include <QGraphicsScene>
#include <QImage>
#include <QPainter>

#include <cmath>

namespace korvi::testing {

inline QImage renderItem(LayoutItem& item, double ratio, QColor background = Qt::white) {
  item.flushLayout();
  const QSizeF size = item.size();
  QImage image(static_cast<int>(std::ceil(size.width() * ratio)),
               static_cast<int>(std::ceil(size.height() * ratio)), QImage::Format_ARGB32_Premultiplied);
  image.fill(background);
  QGraphicsScene* scene = item.scene();
  QGraphicsScene own;
  if (!scene) own.addItem(&item);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, true);
  (scene ? scene : &own)->render(&painter, QRectF(0, 0, size.width() * ratio, size.height() * ratio),
                                 QRectF(item.scenePos(), size), Qt::IgnoreAspectRatio);
  painter.end();
  if (!scene) own.removeItem(&item);
  return image;
}

}  // namespace korvi::testing
