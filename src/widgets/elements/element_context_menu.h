#pragma once

// The block menu: copy, cut, paste and delete, on the shared context-menu
// card at the pointer's window position. The menu changes nothing itself;
// each item closes it and then calls one state-holder operation.

#include "models/insert_position.h"
#include "toolkit/context_menu.h"

#include <QPointF>

#include <functional>
#include <vector>

namespace korvi {

class CanvasState;
class ClipboardState;
struct ThemeData;

struct ElementContextMenu {
  QPointF globalPosition;  // window coordinates of the card's top-left corner
  std::function<void()> onDismiss;
  std::function<void()> onCopy;
  std::function<void()> onCut;
  std::function<void()> onPaste;  // none: "Einfügen" is disabled
  std::function<void()> onDelete;

  // The theme's surface, on-surface, divider and disabled colours.
  static MenuStyle styleFor(const ThemeData& theme);

  std::vector<MenuItem> items() const;
  // Adds a new layer on top of the window's overlay, in the colours of
  // `anyWidget`'s theme.
  ContextMenuOverlay* show(QWidget* anyWidget) const;
};

// Whether pasting the clipboard's cut block at `position` would put the copy
// inside the cut block itself, which the paste then deletes with the copy.
bool pasteLandsInCutBlock(const CanvasState& canvas, const ClipboardState& clipboard,
                          const InsertPosition& position);

}  // namespace korvi
