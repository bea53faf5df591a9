/*
 * Searches by id with plain linear walks. findDiagram goes over a diagram list, and findElement
 * goes depth first through each block's three lists, returning the first match.
 */
#include "models/lookup.h"

namespace korvi {

ElementPtr findElement(const ElementList& list, const std::string& id) {
  // A null list is treated as empty.
  if (!list) return nullptr;
  for (const ElementPtr& element : *list) {
    if (element->id() == id) return element;
    for (const ElementList* inner :
         {&element->children(), &element->trueBranch(), &element->falseBranch()}) {
      if (ElementPtr found = findElement(*inner, id)) return found;
    }
  }
  return nullptr;
}

DiagramPtr findDiagram(const DiagramList& diagrams, const std::string& id) {
  if (!diagrams) return nullptr;
  for (const DiagramPtr& diagram : *diagrams) {
    if (diagram->id() == id) return diagram;
  }
  return nullptr;
}

}  // namespace korvi
