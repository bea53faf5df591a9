#pragma once

// The context-menu card shared by the canvas, diagram and block menus.
//
// A raised card (elevation 8, corner radius 8) in the window's overlay, as wide
// as its widest row, with its top-left corner at a window position; it is
// neither moved into the window nor scaled. Rows: an optional 18 px icon, a
// 12 px gap and a 14 px label, padded 16 px left and right and 10 px top and
// bottom; dividers are 1 px lines. An enabled row highlights under the pointer
// and, on a primary tap, closes the menu and then runs its action. A disabled
// row, a divider or the card's edge count as a tap outside.
//
// A primary tap outside the card closes the menu and does nothing else: the
// press and moves reach what lies beneath, but the release of a tap is taken
// from it (unless outsideTapsPassThrough, where the tap reaches it as well).
// Long presses, drags and other buttons work beneath as without the menu, so a
// long press or a secondary click on a block there opens another menu on top;
// they do not close the menu. Each open() adds its own layer; a tap outside
// closes the topmost. There is no keyboard handling.

#include <QColor>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace korvi {

struct MenuItem {
  QString icon;  // an icon-font name; empty for none
  QString label;
  std::function<void()> onTap;  // none: disabled
  std::optional<QColor> color;  // icon and label when enabled; none: onSurface
  bool isDivider = false;

  static MenuItem divider() {
    MenuItem item;
    item.isDivider = true;
    return item;
  }
  bool enabled() const { return !isDivider && static_cast<bool>(onTap); }
};

inline const QColor kMenuRed = QColor::fromRgba(0xFFF44336);

struct MenuStyle {
  QColor background = QColor::fromRgba(0xFFF8F9FF);  // the light surface
  QColor onSurface = QColor::fromRgba(0xFF191C20);
  QColor divider = QColor::fromRgba(0xFFC3C7CF);  // outline variant
  QColor shadow = Qt::black;
  std::optional<QColor> disabled;  // disabled rows; none: onSurface at 38 %
  // The labels' line pitch as a multiple of their size (the screen's body text
  // style); 0: the font's own line height.
  double labelLineHeight = 0;

  bool operator==(const MenuStyle&) const = default;
};

class ContextMenuOverlay : public QWidget {
  Q_OBJECT
 public:
  static constexpr double kCornerRadius = 8;
  static constexpr double kIconSize = 18;
  static constexpr double kIconGap = 12;
  static constexpr double kLabelSize = 14;
  static constexpr double kPaddingH = 16;
  static constexpr double kPaddingV = 10;
  static constexpr int kShadowMargin = 16;  // room for the elevation-8 shadow

  // Opens a menu in the overlay of `anyWidget`'s window. `onDismiss` runs when
  // a tap outside (not an item) closes it.
  static ContextMenuOverlay* open(QWidget* anyWidget, QPointF windowPosition,
                                  std::vector<MenuItem> items, const MenuStyle& style = {},
                                  std::function<void()> onDismiss = {});

  void setOutsideTapsPassThrough(bool pass) { passThrough_ = pass; }
  // Whether a tap on a disabled row or a divider closes the menu (it does unless
  // turned off: then such a tap does nothing).
  void setInertRowsDismiss(bool dismiss) { inertRowsDismiss_ = dismiss; }
  // New colours for the open menu (a theme change).
  void setStyle(const MenuStyle& style);
  // Removes the layer; does nothing the second time.
  void close();
  bool isOpen() const { return open_; }

  // The card in window coordinates, and the rows inside it.
  QRectF cardRect() const;
  QRectF rowRect(int index) const;
  // The row that shows `label`, or -1.
  int rowOf(const QString& label) const;

  // The colour a row draws its icon and label in.
  static QColor rowColor(const MenuItem& item, const MenuStyle& style);

 signals:
  void closed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ContextMenuOverlay(QWidget* window, QPointF windowPosition, std::vector<MenuItem> items,
                     const MenuStyle& style, std::function<void()> onDismiss);
  int rowAt(QPointF local) const;  // -1 outside the enabled rows
  bool isTopmost() const;          // no open menu lies above this one
  QPointF cardOrigin() const;      // in local coordinates
  void dismiss();
  void activate(int row);

  std::vector<MenuItem> items_;
  std::vector<double> rowTops_;
  std::vector<double> rowHeights_;
  // Rows, card and geometry for the items and the labels' line height.
  void layoutRows();
  QSizeF cardSize_;
  QPointF position_;
  MenuStyle style_;
  std::function<void()> onDismiss_;
  bool passThrough_ = false;
  bool inertRowsDismiss_ = true;
  bool sendingSubstitute_ = false;
  bool open_ = true;
  int hovered_ = -1;
  int pressed_ = -1;
  bool pressedOnCard_ = false;
  // A primary press outside the card, waiting for its release, and the
  // recognisers' claim count at that press.
  std::optional<QPointF> outsidePress_;
  int claimsAtPress_ = 0;
};

}  // namespace korvi
