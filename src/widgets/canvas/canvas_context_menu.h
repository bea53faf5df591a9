#pragma once

// The canvas menu: "Neues Struktogramm", "Einfügen", a divider and a red
// "Alles löschen", at the pointer's window position.

#include "widgets/diagram/menu_card.h"

#include <QPointF>

#include <functional>

class QWidget;

namespace korvi {

struct CanvasContextMenu {
  QPointF globalPosition;  // the pointer's position in window coordinates
  std::function<void()> onDismiss;
  std::function<void()> onNewDiagram;
  std::function<void()> onPaste;  // none when pasting is not possible
  std::function<void()> onDeleteAll;

  // One row; a disabled row has no action.
  static MenuRow item(const QString& icon, const QString& label, std::function<void()> action,
                      std::optional<QColor> color = {}, bool disabled = false);

  // Opens the menu over `window`; a press outside its rows only dismisses it.
  MenuCard* show(QWidget* window) const;
};

}  // namespace korvi
