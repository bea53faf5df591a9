#pragma once

// The raised card both canvas-level menus (the canvas menu and the diagram menu)
// are built from: rows of icon and label, dividers, opened with its top-left
// corner at a window position in an overlay above the whole window, neither
// kept inside the window nor scaled with the zoom.

#include <QColor>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace korvi {

struct MenuRow {
  QString icon;   // icon font name; empty for a divider
  QString label;
  std::function<void()> action;  // none: the row is disabled
  std::optional<QColor> color;   // icon and label colour instead of the text colour
  static MenuRow divider() { return {}; }
  bool isDivider() const { return icon.isEmpty() && label.isEmpty(); }
};

class MenuCard : public QWidget {
  Q_OBJECT
 public:
  static constexpr QRgb kDangerRed = 0xFFF44336;

  // How a press outside the rows is handled: it dismisses the menu and is either
  // swallowed (nothing else happens) or also reaches what lies beneath.
  enum class OutsidePress { swallow, passThrough };

  // Opens a card over `window`. `onDismiss` runs on a press outside the rows.
  // Choosing an enabled row closes the card, then runs its action.
  static MenuCard* open(QWidget* window, QPointF windowPosition, std::vector<MenuRow> rows,
                        OutsidePress outside, std::function<void()> onDismiss);

  // Closes the card (its layer goes).
  void close();
  // For tests: the row's widget by label.
  QWidget* rowWidget(const QString& label) const;
  bool isRowEnabled(const QString& label) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  MenuCard(QWidget* window, std::vector<MenuRow> rows, OutsidePress outside,
           std::function<void()> onDismiss);
  void choose(std::size_t row);

  std::vector<MenuRow> rows_;
  std::vector<QWidget*> rowWidgets_;
  OutsidePress outside_;
  std::function<void()> onDismiss_;
};

}  // namespace korvi
