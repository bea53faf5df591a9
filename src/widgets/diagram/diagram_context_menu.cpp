/*
 * Builds the diagram menu's rows, styles them from the theme and opens them through openThemedMenu
 * at menuPosition. show is the entry point: it passes items() as the rows and styleFor as the
 * style source, then sets two flags on the opened menu.
 */
#include "widgets/diagram/diagram_context_menu.h"

#include "theme/overlay_theme.h"

namespace korvi {

std::vector<MenuItem> DiagramContextMenu::items() const {
  return {
      MenuItem{QStringLiteral("edit"), QStringLiteral("Umbenennen"), onRename, {}},
      MenuItem{QStringLiteral("content_copy"), QStringLiteral("Kopieren"), onCopy, {}},
      MenuItem::divider(),
      MenuItem{QStringLiteral("delete"), QStringLiteral("Löschen"), onDelete, kMenuRed},
  };
}

MenuStyle DiagramContextMenu::styleFor(const ThemeData& theme) {
  MenuStyle style;
  style.background = theme.canvasColor;
  style.onSurface = theme.textTheme.bodyMedium.style.color;
  style.divider = theme.dividerColor;
  style.shadow = theme.colorScheme.shadow;
  style.labelLineHeight = theme.textTheme.bodyMedium.lineHeight;
  return style;
}

ContextMenuOverlay* DiagramContextMenu::show(QWidget* anyWidget) const {
  ContextMenuOverlay* menu = openThemedMenu(anyWidget, menuPosition, items(), &styleFor, onDismiss);
  // openThemedMenu can return nullptr, so the flags are set only on a menu that actually opened.
  if (menu) {
    menu->setOutsideTapsPassThrough(true);
    // Only its items and a tap outside it close it: not a tap on the divider.
    menu->setInertRowsDismiss(false);
  }
  return menu;
}

}  // namespace korvi
