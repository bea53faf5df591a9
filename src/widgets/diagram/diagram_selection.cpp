#include "widgets/diagram/diagram_selection.h"

#include "providers/canvas_provider.h"
#include "providers/ui_state_provider.h"

#include <QGraphicsScene>

namespace korvi {

void endOpenElementEdit(ProviderScope& scope, QGraphicsScene* scene) {
  auto& ui = scope.read(uiStateProvider);
  if (!ui.state()->isEditingElement()) return;
  if (scene && scene->focusItem()) scene->setFocusItem(nullptr, Qt::OtherFocusReason);
  ui.endEditingElement();
}

void selectAndRaiseDiagram(ProviderScope& scope, const std::string& diagramId) {
  scope.read(uiStateProvider).selectDiagram(diagramId);
  scope.read(canvasProvider).bringToFrontOnSelect(diagramId);
}

void runSelectSteps(ProviderScope& scope, QGraphicsScene* scene, const std::string& diagramId) {
  endOpenElementEdit(scope, scene);
  selectAndRaiseDiagram(scope, diagramId);
}

}  // namespace korvi
