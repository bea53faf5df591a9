/*
 * Lists the block menu's entries and opens them as a themed overlay at globalPosition. The paste
 * entry takes onPaste as it is, and delete comes last after a divider in the menu red. styleFor
 * copies colours and the label line height from the theme.
 */
#include "widgets/elements/element_context_menu.h"

#include "theme/overlay_theme.h"

namespace korvi {

std::vector<MenuItem> ElementContextMenu::items() const {
  return {
      MenuItem{QStringLiteral("content_copy"), QStringLiteral("Kopieren"), onCopy, {}},
      MenuItem{QStringLiteral("content_cut"), QStringLiteral("Ausschneiden"), onCut, {}},
      MenuItem{QStringLiteral("content_paste"), QStringLiteral("Einfügen"), onPaste, {}},
      MenuItem::divider(),
      MenuItem{QStringLiteral("outlined:delete"), QStringLiteral("Löschen"), onDelete, kMenuRed},
  };
}

MenuStyle ElementContextMenu::styleFor(const ThemeData& theme) {
  MenuStyle style;
  style.background = theme.colorScheme.surface;
  style.onSurface = theme.colorScheme.onSurface;
  style.divider = theme.dividerColor;
  style.shadow = theme.colorScheme.shadow;
  style.disabled = theme.disabledColor;
  style.labelLineHeight = theme.textTheme.bodyMedium.lineHeight;
  return style;
}

ContextMenuOverlay* ElementContextMenu::show(QWidget* anyWidget) const {
  // styleFor is handed over as a function, so the colours come from the theme that applies to
  // anyWidget.
  return openThemedMenu(anyWidget, globalPosition, items(), &styleFor, onDismiss);
}

}  // namespace korvi
