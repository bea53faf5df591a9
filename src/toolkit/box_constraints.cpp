/*
 * Builds and applies BoxConstraints: the factories make tight or loose ranges, and constrain
 * clamps a size into them.
 */
#include "toolkit/box_constraints.h"

#include <algorithm>

namespace korvi {

BoxConstraints BoxConstraints::tight(QSizeF size) {
  return {size.width(), size.width(), size.height(), size.height()};
}

BoxConstraints BoxConstraints::tightFor(double width, double height) {
  return {width, width, height, height};
}

BoxConstraints BoxConstraints::tightForWidth(double width) {
  return {width, width, 0, kInfinity};
}

BoxConstraints BoxConstraints::loose(QSizeF size) {
  return {0, size.width(), 0, size.height()};
}

double BoxConstraints::constrainWidth(double width) const {
  // The max is raised to the min first, so an inverted range such as min 50, max 30 yields 50
  // instead of an invalid clamp.
  return std::clamp(width, minWidth, std::max(minWidth, maxWidth));
}

double BoxConstraints::constrainHeight(double height) const {
  return std::clamp(height, minHeight, std::max(minHeight, maxHeight));
}

QSizeF BoxConstraints::constrain(QSizeF size) const {
  return {constrainWidth(size.width()), constrainHeight(size.height())};
}

BoxConstraints BoxConstraints::deflate(double left, double top, double right,
                                       double bottom) const {
  const double h = left + right;
  const double v = top + bottom;
  const double deflatedMinWidth = std::max(0.0, minWidth - h);
  const double deflatedMinHeight = std::max(0.0, minHeight - v);
  // Each maximum stays at least its deflated minimum. Width 100..120 less 30+30 of padding gives
  // 40..60, and 20..50 less 60 gives 0..0.
  return {deflatedMinWidth, std::max(deflatedMinWidth, maxWidth - h), deflatedMinHeight,
          std::max(deflatedMinHeight, maxHeight - v)};
}

}  // namespace korvi
