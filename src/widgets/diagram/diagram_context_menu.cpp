#include "widgets/diagram/diagram_context_menu.h"

#include "providers/canvas_provider.h"
#include "providers/ui_state_provider.h"
#include "theme/overlay_theme.h"

#include <algorithm>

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
  return style;
}

ContextMenuOverlay* DiagramContextMenu::show(QWidget* anyWidget) const {
  ContextMenuOverlay* menu = openThemedMenu(anyWidget, menuPosition, items(), &styleFor, onDismiss);
  if (menu) menu->setOutsideTapsPassThrough(true);
  return menu;
}

void deleteDiagramAndReselect(ProviderScope& scope, const std::string& diagramId) {
  auto& canvas = scope.read(canvasProvider);
  const auto& before = *canvas.state()->diagrams();
  const auto found = std::find_if(before.begin(), before.end(),
                                  [&](const DiagramPtr& d) { return d->id() == diagramId; });
  const long index = found == before.end() ? 0 : static_cast<long>(found - before.begin());

  canvas.deleteDiagram(diagramId);

  auto& ui = scope.read(uiStateProvider);
  const auto& after = *canvas.state()->diagrams();
  if (after.empty()) {
    ui.clearSelection();
    return;
  }
  const long last = static_cast<long>(after.size()) - 1;
  ui.selectDiagram(after[static_cast<std::size_t>(std::clamp(index - 1, 0L, last))]->id());
}

}  // namespace korvi
