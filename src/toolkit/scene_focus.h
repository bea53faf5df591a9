#pragma once

#include <QGraphicsScene>

#include <functional>

namespace korvi {

// Takes the keyboard focus from the scene's focused item, if any: an open
// inline editor commits its typed text when it loses the focus. Given to the
// editor commands as their focus step.
inline std::function<void()> releaseFocus(QGraphicsScene* scene) {
  return [scene] {
    if (scene && scene->focusItem()) scene->setFocusItem(nullptr, Qt::OtherFocusReason);
  };
}

}  // namespace korvi
