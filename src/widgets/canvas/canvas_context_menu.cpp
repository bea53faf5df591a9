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
      item(QStringLiteral("add_box"), QStringLiteral("Neues Struktogramm"), onNewDiagram),
      item(QStringLiteral("content_paste"), QStringLiteral("Einfügen"), onPaste, {}, !onPaste),
      MenuItem::divider(),
      item(QStringLiteral("delete_sweep"), QStringLiteral("Alles löschen"), onDeleteAll, kMenuRed),
  };
}

MenuStyle CanvasContextMenu::styleFor(const ThemeData& theme) {
  MenuStyle style;
  style.background = theme.canvasColor;
  style.onSurface = theme.colorScheme.onSurface;
  style.divider = theme.dividerColor;
  style.shadow = theme.colorScheme.shadow;
  return style;
}

ContextMenuOverlay* CanvasContextMenu::show(QWidget* anyWidget) const {
  return openThemedMenu(anyWidget, globalPosition, items(), &styleFor, onDismiss);
}

}  // namespace korvi
