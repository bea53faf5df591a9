#pragma once

// The steps every press on a diagram (its body, its grip, its width handle)
// begins with, and the ending of an open block edit that they share with the
// canvas and the title editor.

#include <string>

class QGraphicsScene;

namespace korvi {

class ProviderScope;

// If a block is being edited: takes the keyboard focus from the scene (the open
// inline editor commits its typed text when it loses the focus) and clears the
// editing flag.
void endOpenElementEdit(ProviderScope& scope, QGraphicsScene* scene);

// Selects the diagram and brings it to the front.
void selectAndRaiseDiagram(ProviderScope& scope, const std::string& diagramId);

// endOpenElementEdit, then selectAndRaiseDiagram. None of it is an undo step.
void runSelectSteps(ProviderScope& scope, QGraphicsScene* scene, const std::string& diagramId);

}  // namespace korvi
