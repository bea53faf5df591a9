#pragma once

// The canvas menu: "Neues Struktogramm", "Einfügen", a divider and a red
// "Alles löschen", at the pointer's window position.

#include "toolkit/context_menu.h"

#include <QPointF>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace korvi {

struct ThemeData;

struct CanvasContextMenu {
  QPointF globalPosition;  // the pointer's position in window coordinates
  std::function<void()> onDismiss;
  std::function<void()> onNewDiagram;
  std::function<void()> onPaste;  // none when pasting is not possible
  std::function<void()> onDeleteAll;

  // The theme's canvas colour with its on-surface text.
  static MenuStyle styleFor(const ThemeData& theme);

  // One row; a disabled row has no action.
  static MenuItem item(const QString& icon, const QString& label, std::function<void()> action,
                       std::optional<QColor> color = {}, bool disabled = false);
  std::vector<MenuItem> items() const;

  // Opens the menu in the overlay of `anyWidget`'s window, in the colours of
  // its theme; a tap outside its items only dismisses it.
  ContextMenuOverlay* show(QWidget* anyWidget) const;
};

}  // namespace korvi
