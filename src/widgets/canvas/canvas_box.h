#pragma once

// The item tree under the canvas view: CanvasBox carries the pan-and-zoom matrix
// as its transform and lays its child out at 12000 by 12000 canvas units;
// UnboundedStack holds the diagram frames at their canvas positions. Neither is
// ever a hit target, so a frame gets pointer events wherever it is visible.
// The grid is no item: GridPainter draws it in the view's background.

#include "toolkit/layout_item.h"

#include <QSizeF>

#include <functional>
#include <utility>

class QPainter;

namespace korvi {

class Transformation;

inline constexpr double kCanvasExtent = 12000;

class UnboundedStack : public LayoutItem {
 public:
  explicit UnboundedStack(QGraphicsItem* parent = nullptr);

 protected:
  QSizeF performLayout(const BoxConstraints& constraints) override;
};

class CanvasBox : public LayoutItem {
 public:
  CanvasBox();
  UnboundedStack* stack() const { return stack_; }
  // The canvas view's build: the frames from the document.
  void setBuilder(std::function<void()> builder) { builder_ = std::move(builder); }

 protected:
  QSizeF performLayout(const BoxConstraints& constraints) override;
  void performBuild() override;

 private:
  UnboundedStack* stack_;
  std::function<void()> builder_;
};

// The dot grid of the visible area: a dot of radius 1 canvas unit every 20 units,
// drawn in view coordinates through the matrix.
struct GridPainter {
  static constexpr double kSpacing = 20;
  static constexpr double kDotRadius = 1;
  static constexpr QRgb kDotColor = 0xFFCCCCCC;

  const Transformation* transformation = nullptr;
  QSizeF viewportSize;

  void paint(QPainter* painter) const;
};

}  // namespace korvi
