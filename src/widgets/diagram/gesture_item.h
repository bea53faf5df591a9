#pragma once

// A layout item whose pointer input goes through a gesture recogniser: the
// press picks the recogniser (by default the item's own), which then gets the
// moves and the release of that press.

#include "toolkit/gesture_recognizer.h"
#include "toolkit/layout_item.h"

#include <QGraphicsSceneMouseEvent>

#include <utility>

namespace korvi {

class GestureItem : public LayoutItem {
 public:
  explicit GestureItem(QGraphicsItem* parent = nullptr) : LayoutItem(parent) { gesture_.attach(this); }

 protected:
  // The recogniser for a press at `position` (item coordinates); nullptr lets
  // the press go on to the items below.
  virtual GestureRecognizer* recognizerForPress(QPointF /*position*/) { return &gesture_; }

  void mousePressEvent(QGraphicsSceneMouseEvent* event) override {
    active_ = recognizerForPress(event->pos());
    if (active_) {
      active_->handle(event);
    } else {
      event->ignore();
    }
  }
  void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override {
    if (active_) active_->handle(event);
  }
  void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override {
    // The release may end in a callback that destroys this item.
    if (GestureRecognizer* gesture = std::exchange(active_, nullptr)) gesture->handle(event);
  }

  GestureRecognizer gesture_;

 private:
  GestureRecognizer* active_ = nullptr;
};

}  // namespace korvi
