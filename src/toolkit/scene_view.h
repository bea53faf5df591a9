#pragma once

// What a scene item needs of the view that shows it.

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>

#include <functional>

namespace korvi {

// The first shown view of the scene, or nullptr.
inline QGraphicsView* shownView(const QGraphicsScene* scene) {
  if (!scene) return nullptr;
  for (QGraphicsView* view : scene->views()) {
    if (view->isVisible()) return view;
  }
  return nullptr;
}

inline QGraphicsView* shownView(const QGraphicsItem* item) {
  return item ? shownView(item->scene()) : nullptr;
}

// Takes the keyboard focus from the scene's focused item, if any: an open
// inline editor commits its typed text when it loses the focus. Given to the
// editor commands as their focus step.
inline std::function<void()> releaseFocus(QGraphicsScene* scene) {
  return [scene] {
    if (scene && scene->focusItem()) scene->setFocusItem(nullptr, Qt::OtherFocusReason);
  };
}

}  // namespace korvi
