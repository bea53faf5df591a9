#pragma once

// A thin vertical scroll bar that lies over the right edge of a scroll area's
// content instead of narrowing it: a rounded thumb, no arrows, no track. It
// stands in for the area's own bar, which stays hidden and keeps the range.

#include <QColor>
#include <QScrollBar>

#include <functional>

class QAbstractScrollArea;

namespace korvi {

class OverlayScrollBar : public QScrollBar {
 public:
  static constexpr int kWidth = 8;

  // The thumb's colour, read at each paint (so it follows the theme).
  using Color = std::function<QColor(const QWidget*)>;

  // Follows `area`'s vertical bar, which it turns off; a child of `area`, shown
  // only while there is something to scroll. Place it with `placeOver`.
  OverlayScrollBar(QAbstractScrollArea* area, Color color);

  // Along the right edge of the area.
  void placeOver();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QAbstractScrollArea* area_;
  Color color_;
};

}  // namespace korvi
