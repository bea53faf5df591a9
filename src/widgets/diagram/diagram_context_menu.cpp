#include "widgets/diagram/diagram_context_menu.h"

#include "providers/canvas_provider.h"
#include "providers/ui_state_provider.h"
#include "widgets/diagram/menu_card.h"

#include <algorithm>

namespace korvi {

void DiagramContextMenu::show(QWidget* window, DiagramContextMenu menu) {
  std::vector<MenuRow> rows{
      {QStringLiteral("edit"), QStringLiteral("Umbenennen"), menu.onRename, {}},
      {QStringLiteral("content_copy"), QStringLiteral("Kopieren"), menu.onCopy, {}},
      MenuRow::divider(),
      {QStringLiteral("delete"), QStringLiteral("Löschen"), menu.onDelete,
       QColor::fromRgba(MenuCard::kDangerRed)},
  };
  MenuCard::open(window, menu.menuPosition, std::move(rows), MenuCard::OutsidePress::passThrough,
                 menu.onDismiss);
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
