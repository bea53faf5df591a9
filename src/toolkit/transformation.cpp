/*
 * Keeps the view matrix and signals changes; the zoom and canvas coordinates are worked out from
 * that matrix on each call.
 */
#include "toolkit/transformation.h"

#include <algorithm>
#include <cmath>

namespace korvi {

Transformation::Transformation(QObject* parent) : QObject(parent) {}

void Transformation::setMatrix(const QTransform& matrix) {
  if (matrix == matrix_) return;
  matrix_ = matrix;
  emit changed();
}

double Transformation::scale() const {
  const double sx = std::hypot(matrix_.m11(), matrix_.m12());
  const double sy = std::hypot(matrix_.m21(), matrix_.m22());
  return std::max(sx, sy);
}

QPointF Transformation::toCanvas(QPointF viewPoint) const {
  bool invertible = false;
  // A singular matrix, such as one scaled by zero, has no inverse, so the point then comes back
  // unchanged.
  const QTransform inverse = matrix_.inverted(&invertible);
  return invertible ? inverse.map(viewPoint) : viewPoint;
}

}  // namespace korvi
