#pragma once

// The scene's part of the steps every press on a diagram begins with: the
// commands do the rest (providers/editor_commands.h).

#include <functional>
#include <string>

class QGraphicsScene;

namespace korvi {

class ProviderScope;

// Takes the keyboard focus from the scene; the open inline editor commits its
// typed text when it loses the focus.
std::function<void()> releaseFocus(QGraphicsScene* scene);

// EditorCommands::endOpenEdit, selectAndRaise and pressDiagram with the scene's
// focus step, for the views that hold a scope.
void endOpenElementEdit(ProviderScope& scope, QGraphicsScene* scene);
void selectAndRaiseDiagram(ProviderScope& scope, const std::string& diagramId);
void runSelectSteps(ProviderScope& scope, QGraphicsScene* scene, const std::string& diagramId);

}  // namespace korvi
