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
  LayoutItem* editor = nullptr;
  double diagramWidth = 0;  // the diagram's width (top-level blocks only)
};

class BlockView : public LayoutItem {
 public:
  using LayoutItem::LayoutItem;
  // Only what changed is laid out again.
  virtual void showBlock(const BlockViewConfig& config) = 0;
};

}  // namespace korvi
