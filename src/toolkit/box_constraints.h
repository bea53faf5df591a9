#pragma once

// Box constraints of the layout protocol: a child is given a range of widths
// and heights and picks its size inside it.

#include <QSizeF>

#include <limits>

namespace korvi {

inline constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct BoxConstraints {
  double minWidth = 0;
  double maxWidth = kInfinity;
  double minHeight = 0;
  double maxHeight = kInfinity;

  static BoxConstraints tight(QSizeF size);
  // Tight in the given dimension(s), unconstrained in the other.
  static BoxConstraints tightFor(double width, double height);
  static BoxConstraints tightForWidth(double width);
  static BoxConstraints loose(QSizeF size);

  bool hasBoundedWidth() const { return maxWidth < kInfinity; }
  bool hasBoundedHeight() const { return maxHeight < kInfinity; }

  double constrainWidth(double width) const;
  double constrainHeight(double height) const;
  QSizeF constrain(QSizeF size) const;
  QSizeF smallest() const { return constrain(QSizeF(0, 0)); }

  // Takes padding off every side (never below zero).
  BoxConstraints deflate(double left, double top, double right, double bottom) const;

  bool operator==(const BoxConstraints&) const = default;
};

}  // namespace korvi
