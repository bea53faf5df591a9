#pragma once

// Stands where the canvas goes until the canvas view exists: the screen
// background shows through it, and a palette drag finds no drop zone on it.

#include <QPoint>
#include <QWidget>

namespace korvi {

class CanvasPlaceholder : public QWidget {
 public:
  explicit CanvasPlaceholder(QWidget* parent = nullptr) : QWidget(parent) {}
  void onPaletteDragMove(QPoint) {}
  void onPaletteDragRelease(QPoint) {}
  bool dropPaletteBlock(QPoint, int) { return false; }
};

}  // namespace korvi
