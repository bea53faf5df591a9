#pragma once

// The zoom of the shared pan-and-zoom transformation in per cent; a click
// resets the transformation (zoom and pan) to the identity.

#include <QAbstractButton>
#include <QMetaObject>
#include <QString>

namespace korvi {

class Transformation;

// The indicator's input: the transformation the main screen owns.
struct ZoomIndicator {
  Transformation& transformation;
};

class ZoomIndicatorState : public QAbstractButton {
  Q_OBJECT
 public:
  // Changes of the scale up to this much keep the text as it is.
  static constexpr double kThreshold = 0.001;

  ZoomIndicatorState(const ZoomIndicator& config, QWidget* parent = nullptr);
  ~ZoomIndicatorState() override;

  // "100%" at scale 1; halves round away from zero.
  QString text() const;
  // Without its box the indicator has no content and no size.
  void setBoxShown(bool shown);
  bool boxShown() const { return boxShown_; }

  void onTransformChanged();
  void resetZoom();

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Transformation& transformation_;
  QMetaObject::Connection listener_;
  double shownScale_ = 1.0;
  bool boxShown_ = true;
};

}  // namespace korvi
