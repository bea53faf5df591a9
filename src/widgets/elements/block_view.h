#pragma once

// What every block view is handed: its block, where it stands and the editor
// that stands in place of its text while it is edited.

#include "models/korvi_element.h"
#include "toolkit/layout_item.h"

#include <string>

namespace korvi {

struct BlockViewConfig {
  ElementPtr element;
  std::string diagramId;
  int depth = 0;
  LayoutItem* editor = nullptr;  // owned by the block's editing, never by a view
  double diagramWidth = 0;  // the diagram's width (top-level blocks only)
};

// The place where a view shows the editor it is handed. The editor stays its
// maker's: the slot makes it a child of the view while it is shown and takes it
// out again when another one or none is shown, or when the view goes (the slot
// is a member, so it goes before the view's item deletes its children).
class EditorSlot {
 public:
  explicit EditorSlot(QGraphicsItem* host) : host_(host) {}
  ~EditorSlot() { show(nullptr); }
  EditorSlot(const EditorSlot&) = delete;
  EditorSlot& operator=(const EditorSlot&) = delete;

  // True when the slot shows another editor (or none) than before.
  bool show(LayoutItem* editor);
  LayoutItem* editor() const { return editor_; }

 private:
  QGraphicsItem* const host_;
  LayoutItem* editor_ = nullptr;
};

class BlockView : public LayoutItem {
 public:
  using LayoutItem::LayoutItem;
  // Only what changed is laid out again.
  virtual void showBlock(const BlockViewConfig& config) = 0;
};

}  // namespace korvi
