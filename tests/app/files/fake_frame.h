#pragma once

#include <QGraphicsRectItem>
#include <QPainter>

#include <vector>

#include "services/export_flag.h"
#include "toolkit/layout_item.h"

namespace korvi::test {

// Stands in for a diagram frame body: a rounded box of a fixed size with a child,
// that notes the export flag whenever it is painted for a capture.
class FakeFrame : public LayoutItem {
 public:
  FakeFrame(QSizeF size, QColor color, double radius) : size_(size), color_(color), radius_(radius) {
    auto* child = new QGraphicsRectItem(QRectF(10, 10, 20, 20), this);
    child->setBrush(Qt::black);
    child->setPen(Qt::NoPen);
  }
  std::vector<bool> flagAtCapture;

  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget* widget) override {
    if (!widget) flagAtCapture.push_back(exportingNotifier().value());
    painter->setPen(Qt::NoPen);
    painter->setBrush(color_);
    painter->drawRoundedRect(QRectF(QPointF(), size()), radius_, radius_);
  }

 protected:
  QSizeF performLayout(const BoxConstraints&) override { return size_; }

 private:
  QSizeF size_;
  QColor color_;
  double radius_;
};

}  // namespace korvi::test
