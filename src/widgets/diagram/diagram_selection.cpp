/*
 * Thin wrappers that read the editor commands from a scope and hand each command the scene's
 * focus-release step where it takes one; selectAndRaiseDiagram needs no scene.
 */
#include "widgets/diagram/diagram_selection.h"

#include "providers/editor_commands.h"

#include <QGraphicsScene>

namespace korvi {

std::function<void()> releaseFocus(QGraphicsScene* scene) {
  return [scene] {
    // The lambda keeps the raw scene pointer and checks it on every call, so a null scene or a
    // scene with no focus item makes it do nothing.
    if (scene && scene->focusItem()) scene->setFocusItem(nullptr, Qt::OtherFocusReason);
  };
}

void endOpenElementEdit(ProviderScope& scope, QGraphicsScene* scene) {
  scope.read(editorCommandsProvider).endOpenEdit(releaseFocus(scene));
}

void selectAndRaiseDiagram(ProviderScope& scope, const std::string& diagramId) {
  scope.read(editorCommandsProvider).selectAndRaise(diagramId);
}

void runSelectSteps(ProviderScope& scope, QGraphicsScene* scene, const std::string& diagramId) {
  scope.read(editorCommandsProvider).pressDiagram(diagramId, releaseFocus(scene));
}

}  // namespace korvi
