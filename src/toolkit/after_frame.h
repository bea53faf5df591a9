#pragma once

// "Run after the next painted frame".
//
// schedule(widget, callback) runs the callback once, after `widget` has next
// handled a paint event: an event filter on the widget sees the paint and posts
// the callbacks due, so they run after the paint has finished. Scheduling asks
// for a repaint of the widget, so a frame follows even when nothing else
// changed. A widget that is never painted (hidden) never runs its callbacks;
// they go with the widget. A callback scheduled while others run waits for the
// frame after.
//
// Pass the widget that really paints: a QGraphicsView's viewport() for the
// canvas (schedule(item, ...) does that for a scene item), the window itself
// for whole-window work.

#include <QPointer>

#include <functional>

class QGraphicsItem;
class QObject;
class QWidget;

namespace korvi {

class AfterFrame {
 public:
  // `context`, when given, must still exist when the callback is due, or the
  // callback is dropped.
  static void schedule(QWidget* widget, std::function<void()> callback,
                       QObject* context = nullptr);
  // After the next paint of the first shown view of the item's scene (or of
  // its first view, once that is shown); dropped when the scene has no view.
  static void schedule(QGraphicsItem* item, std::function<void()> callback,
                       QObject* context = nullptr);
};

}  // namespace korvi
