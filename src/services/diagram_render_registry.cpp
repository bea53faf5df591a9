/*
 * Keeps one shared CaptureKey per diagram id in a single registry made on first use; registering
 * an id again returns the same key, and get never adds one.
 */
#include "services/diagram_render_registry.h"

namespace korvi {

DiagramRenderRegistry& DiagramRenderRegistry::instance() {
  static DiagramRenderRegistry registry;
  return registry;
}

CaptureKeyPtr DiagramRenderRegistry::registerDiagram(const std::string& diagramId) {
  // operator[] stores an empty pointer for a new id, which the next line fills.
  auto& key = repaintKeys_[diagramId];
  if (!key) key = std::make_shared<CaptureKey>();
  return key;
}

void DiagramRenderRegistry::unregisterDiagram(const std::string& diagramId) {
  repaintKeys_.erase(diagramId);
}

CaptureKeyPtr DiagramRenderRegistry::get(const std::string& diagramId) const {
  auto found = repaintKeys_.find(diagramId);
  return found == repaintKeys_.end() ? nullptr : found->second;
}

}  // namespace korvi
