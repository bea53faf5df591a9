/*
 * Estimates a diagram's height in canvas units by recursing over its block tree. Each instruction
 * or call adds a fixed height, and each loop adds its body plus a header. An alternative adds its
 * taller branch plus a header. An empty or absent list counts as one fixed height, and the diagram
 * adds its title bar and border. Example: a while loop holding two instructions gives 30 + 30 + 30
 * = 90, so the diagram is 121.
 */
#include "services/layout_service.h"

#include <algorithm>

namespace korvi {

namespace {
constexpr double kTitleBarAndBorder = 31;
constexpr double kEmptyList = 30;
constexpr double kSimpleBlock = 30;
constexpr double kLoopHeader = 30;
constexpr double kAlternativeHeader = 42;
}  // namespace

double LayoutService::estimateHeight(const DiagramModel& diagram) {
  return estimateElementListHeight(diagram.children()) + kTitleBarAndBorder;
}

double LayoutService::estimateElementListHeight(const ElementList& elements) {
  // A null list is treated like an empty one, so an empty loop body still adds 30.
  if (!elements || elements->empty()) return kEmptyList;
  double sum = 0;
  for (const auto& element : *elements) sum += estimateElementHeight(*element);
  return sum;
}

double LayoutService::estimateElementHeight(const KorviElement& element) {
  switch (element.type()) {
    case KorviElementType::instruction:
    case KorviElementType::functionCall:
      return kSimpleBlock;
    case KorviElementType::loopWhile:
    case KorviElementType::loopDoWhile:
      return estimateElementListHeight(element.children()) + kLoopHeader;
    case KorviElementType::alternative:
      return std::max(estimateElementListHeight(element.trueBranch()),
                      estimateElementListHeight(element.falseBranch())) +
             kAlternativeHeader;
  }
  // Reached only for a type value not named in the switch; it is sized as a simple block.
  return kSimpleBlock;
}

}  // namespace korvi
