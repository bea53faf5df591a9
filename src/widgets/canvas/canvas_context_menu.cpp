/*
 * Builds the canvas context menu's rows from the callbacks the caller set, takes its colours from
 * the theme, and opens it at the stored window position through openThemedMenu. items() passes
 * each callback through item(), so a missing paste callback yields a row that is shown but
 * disabled.
 */
#include "widgets/canvas/canvas_context_menu.h"

#include "theme/overlay_theme.h"

namespace korvi {

MenuItem CanvasContextMenu::item(const QString& icon, const QString& label,
                                 std::function<void()> action, std::optional<QColor> color,
                                 bool disabled) {
  return MenuItem{icon, label, disabled ? nullptr : std::move(action), color};
}

std::vector<MenuItem> CanvasContextMenu::items() const {
  return {
      item(QStringLiteral("outlined:add_box"), QStringLiteral("Neues Struktogramm"), onNewDiagram),
      item(QStringLiteral("content_paste"), QStringLiteral("Einfügen"), onPaste, {}, !onPaste),
      MenuItem::divider(),
      item(QStringLiteral("outlined:delete_sweep"), QStringLiteral("Alles löschen"), onDeleteAll, kMenuRed),
  };
}

MenuStyle CanvasContextMenu::styleFor(const ThemeData& theme) {
  MenuStyle style;
  style.background = theme.canvasColor;
  style.onSurface = theme.colorScheme.onSurface;
  style.divider = theme.dividerColor;
  style.shadow = theme.colorScheme.shadow;
  style.labelLineHeight = theme.textTheme.bodyMedium.lineHeight;
  return style;
}

ContextMenuOverlay* CanvasContextMenu::show(QWidget* anyWidget) const {
  // styleFor is handed over as a function, so the colours come from the theme of anyWidget's
  // window; the check below guards a null result.
  ContextMenuOverlay* menu = openThemedMenu(anyWidget, globalPosition, items(), &styleFor, onDismiss);
  // Only a tap outside the items closes it; a disabled item has no action.
  if (menu) menu->setInertRowsDismiss(false);
  return menu;
}

}  // namespace korvi
