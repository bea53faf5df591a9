#pragma once

// Finding a block or a diagram of a document by its id.

#include <string>

#include "models/diagram_model.h"
#include "models/korvi_element.h"

namespace korvi {

// The block of that id at any depth of the list, or nullptr. The list is gone
// through in order; below each block its loop body comes first, then its true
// branch, then its false branch.
ElementPtr findElement(const ElementList& list, const std::string& id);

// The first diagram of that id, or nullptr.
DiagramPtr findDiagram(const DiagramList& diagrams, const std::string& id);

}  // namespace korvi
