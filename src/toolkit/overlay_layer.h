#pragma once

// The overlay above the whole window's content, for menus, notices and other
// layers. One per top-level window, made on first use. Its layers are child
// widgets (later ones on top); where no visible layer lies, the overlay is
// transparent for input (its mask is the union of its visible layers), and it
// hides itself when it holds none. It follows the window's size and stays above
// every other child of the window.

#include <QWidget>

class QGraphicsItem;

namespace korvi {

class OverlayLayer : public QWidget {
  Q_OBJECT
 public:
  // The overlay of the window that `anyWidget` lies in.
  static OverlayLayer* of(QWidget* anyWidget);
  // The overlay of the window of the first visible view showing the item.
  static OverlayLayer* of(const QGraphicsItem* item);

  // Adds `layer` on top of all layers (the overlay takes ownership). Its
  // geometry is in window coordinates.
  void insert(QWidget* layer);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void childEvent(QChildEvent* event) override;

 private:
  explicit OverlayLayer(QWidget* window);
  void updateMask();
  void scheduleMaskUpdate();
  bool maskUpdatePosted_ = false;
};

}  // namespace korvi
