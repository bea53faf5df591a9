/*
 * Checks Transformation's derived values and its change signal. scale() is the larger of the two
 * axis factors. toView and toCanvas apply the matrix and its inverse. changed fires only when
 * setMatrix or reset actually gives a new matrix.
 */
#include "toolkit/transformation.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace korvi {
namespace {

TEST(Transformation, ScaleIsTheLargestAxisScaleAndChangesAreSignalled) {
  Transformation t;
  QSignalSpy changed(&t, &Transformation::changed);
  EXPECT_DOUBLE_EQ(t.scale(), 1.0);

  t.setMatrix(QTransform(2, 0, 0, 0.5, 30, -40));
  EXPECT_DOUBLE_EQ(t.scale(), 2.0);
  EXPECT_DOUBLE_EQ(t.translationX(), 30);
  EXPECT_DOUBLE_EQ(t.translationY(), -40);
  // Worked example: (10, 10) maps to (2·10 + 30, 0.5·10 − 40) = (50, −35).
  EXPECT_EQ(t.toView(QPointF(10, 10)), QPointF(50, -35));
  EXPECT_EQ(t.toCanvas(QPointF(50, -35)), QPointF(10, 10));
  EXPECT_EQ(changed.count(), 1);

  t.setMatrix(QTransform(2, 0, 0, 0.5, 30, -40));  // same value: silent
  EXPECT_EQ(changed.count(), 1);

  t.setMatrix(QTransform::fromScale(0.25, 3));
  EXPECT_DOUBLE_EQ(t.scale(), 3.0);
  t.reset();
  EXPECT_TRUE(t.matrix().isIdentity());
  // The three emissions come from the first matrix, the 0.25/3 scale and the reset; the repeated
  // matrix added none.
  EXPECT_EQ(changed.count(), 3);
}

}  // namespace
}  // namespace korvi
