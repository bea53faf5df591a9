#pragma once

// Height estimates from the block tree alone, for a diagram without a laid-out
// frame (canvas units). Texts and widths play no part.

#include "models/diagram_model.h"
#include "models/korvi_element.h"

namespace korvi {

class LayoutService {
 public:
  static double estimateHeight(const DiagramModel& diagram);
  static double estimateElementListHeight(const ElementList& elements);
  static double estimateElementHeight(const KorviElement& element);
};

}  // namespace korvi
