#pragma once

// The diagram menu: "Umbenennen", "Kopieren", "Löschen", opened at the pointer's
// window position in the overlay layer above the whole window.

#include "toolkit/context_menu.h"

#include <QPointF>

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace korvi {

struct ThemeData;

struct DiagramContextMenu {
  QPointF menuPosition;  // window position of the top-left corner, logical pixels
  std::function<void()> onDismiss;
  std::function<void()> onRename;
  std::function<void()> onCopy;
  std::function<void()> onDelete;

  // The theme's canvas colour with its default text colour.
  static MenuStyle styleFor(const ThemeData& theme);

  std::vector<MenuItem> items() const;
  // Opens the menu in the overlay of `anyWidget`'s window, in the colours of
  // its theme. Each item closes the
  // menu before its action; a tap outside closes it and still reaches what lies
  // beneath.
  ContextMenuOverlay* show(QWidget* anyWidget) const;
};

}  // namespace korvi
