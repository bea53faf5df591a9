#pragma once

// The shared pan-and-zoom transformation: view point = matrix × canvas point.
// Scale and translation only, so a 2D QTransform holds it.

#include <QObject>
#include <QPointF>
#include <QTransform>

namespace korvi {

class Transformation : public QObject {
  Q_OBJECT
 public:
  explicit Transformation(QObject* parent = nullptr);

  const QTransform& matrix() const { return matrix_; }
  // Emits changed() only when the matrix differs from the current one.
  void setMatrix(const QTransform& matrix);
  void reset() { setMatrix(QTransform()); }

  // The zoom scale: the largest axis scale of the matrix.
  double scale() const;
  double translationX() const { return matrix_.dx(); }
  double translationY() const { return matrix_.dy(); }

  QPointF toCanvas(QPointF viewPoint) const;  // through the inverse
  QPointF toView(QPointF canvasPoint) const { return matrix_.map(canvasPoint); }

 signals:
  void changed();

 private:
  QTransform matrix_;
};

}  // namespace korvi
