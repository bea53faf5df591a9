#pragma once

// The product's logo: a blue rounded square with four white bars of falling
// opacity, drawn on a 32 × 32 design grid scaled to the edge length.

#include <QSizeF>
#include <QWidget>

class QPainter;

namespace korvi {

class KorviLogoPainter {
 public:
  void paint(QPainter& painter, QSizeF size) const;
};

class KorviLogo : public QWidget {
  Q_OBJECT
 public:
  explicit KorviLogo(double edge, QWidget* parent = nullptr);
  double edge() const { return edge_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double edge_;
  KorviLogoPainter painter_;
};

}  // namespace korvi
