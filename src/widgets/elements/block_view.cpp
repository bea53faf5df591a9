/*
 * Moves editors in and out of a view: the old one is detached and removed from its scene, the new
 * one parented to the host.
 */
#include "widgets/elements/block_view.h"

#include <QGraphicsScene>

namespace korvi {

bool EditorSlot::show(LayoutItem* editor) {
  // Showing the same editor again returns false.
  if (editor == editor_) return false;
  if (editor_) {
    editor_->setParentItem(nullptr);
    if (QGraphicsScene* scene = editor_->scene()) scene->removeItem(editor_);
  }
  editor_ = editor;
  if (editor_) editor_->setParentItem(host_);
  return true;
}

}  // namespace korvi
