#pragma once

// The toolbar's buttons. All draw themselves in the theme's colours (read at
// paint time, so a theme change shows at once): a round hover highlight and one
// icon of the toolkit's icon font; a disabled button draws its icon faded and
// takes no clicks.

#include <QAbstractButton>
#include <QColor>
#include <QString>

#include <functional>
#include <optional>

namespace korvi {

class ToolbarIconButton : public QAbstractButton {
  Q_OBJECT
 public:
  static constexpr int kIconSize = 20;
  static constexpr int kPadding = 8;

  ToolbarIconButton(QString icon, QString tooltip, QWidget* parent = nullptr);

  const QString& iconName() const { return icon_; }
  void setIconName(const QString& icon);
  // A fixed icon colour instead of the theme's on-surface colour.
  void setIconColor(std::optional<QColor> color);
  QColor iconColor() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  // The theme's on-surface colour, faded when disabled.
  QColor foreground() const;
  void paintHover(QPainter& painter, const QRectF& box, double radius) const;

 private:
  QString icon_;
  std::optional<QColor> iconColor_;
  bool hovered_ = false;
};

// A file or export button: `icon`, `label`, `onPressed`. With its label shown it
// is a text button (icon 18 and the label, no tooltip); otherwise an icon button
// with the label as its tooltip.
class ToolbarButton : public ToolbarIconButton {
  Q_OBJECT
 public:
  static constexpr int kLabelIconSize = 18;

  ToolbarButton(QString icon, QString label, std::function<void()> onPressed,
                QWidget* parent = nullptr);

  const QString& label() const { return label_; }
  bool showsLabel() const { return showLabel_; }
  void setShowLabel(bool show);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString label_;
  std::function<void()> onPressed_;
  bool showLabel_ = false;
};

}  // namespace korvi
