/*
 * Lets the tour find a widget by key. A KeyedView wraps the widget in a zero-margin layout and
 * registers itself with its GlobalViewKey. currentBox maps the registered wrapper's position
 * through their shared window into another widget's coordinates.
 */
#include "widgets/tutorial/tutorial_keys.h"

#include <QVBoxLayout>

namespace korvi {

std::optional<QRect> GlobalViewKey::currentBox(const QWidget* relativeTo) const {
  // No box once the wrapper is destroyed (the QPointer clears) or while it is hidden.
  if (!view_ || !view_->isVisible()) return std::nullopt;
  QWidget* window = view_->window();
  const QPoint inWindow = view_->mapTo(window, QPoint());
  if (!relativeTo) return QRect(inWindow, view_->size());
  // Mapping goes through the window, so both widgets must share it; otherwise there is no box.
  if (relativeTo->window() != window) return std::nullopt;
  return QRect(relativeTo->mapFrom(window, inWindow), view_->size());
}

KeyedView::KeyedView(GlobalViewKey& key, QWidget* child, QWidget* parent)
    : QWidget(parent), key_(key), child_(child) {
  setObjectName(key.debugLabel());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(child);
  // Copies the child's size policy, so the wrapper behaves in a layout as the child alone would.
  setSizePolicy(child->sizePolicy());
  // Replaces any earlier wrapper for the key; the last one made wins.
  key_.view_ = this;
}

KeyedView::~KeyedView() {
  // Clears only while still registered, so destroying a replaced wrapper leaves the newer
  // registration alone.
  if (key_.view_ == this) key_.view_ = nullptr;
}

QSize KeyedView::sizeHint() const { return child_->sizeHint(); }
QSize KeyedView::minimumSizeHint() const { return child_->minimumSizeHint(); }

GlobalViewKey& TutorialKeys::sidebar() {
  // A function-local static: made on the first call and the same object on every later one.
  static GlobalViewKey key(QStringLiteral("tutorial-sidebar"));
  return key;
}

GlobalViewKey& TutorialKeys::canvas() {
  static GlobalViewKey key(QStringLiteral("tutorial-canvas"));
  return key;
}

GlobalViewKey& TutorialKeys::zoom() {
  static GlobalViewKey key(QStringLiteral("tutorial-zoom"));
  return key;
}

GlobalViewKey& TutorialKeys::undoRedo() {
  static GlobalViewKey key(QStringLiteral("tutorial-undo-redo"));
  return key;
}

GlobalViewKey& TutorialKeys::fileActions() {
  static GlobalViewKey key(QStringLiteral("tutorial-file-actions"));
  return key;
}

}  // namespace korvi
