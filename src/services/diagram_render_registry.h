#pragma once

// Per diagram id, the key through which the export reaches the drawing of that
// diagram's frame body, so that a diagram can be captured by id alone.
//
// A CaptureKey is shared by the registry and the frame: the frame attaches its
// body item to it when the body is built and detaches it when the frame goes,
// so a key that outlives its frame simply reaches nothing. Keys are compared
// by identity (the pointer).

#include <QGraphicsItem>

#include <map>
#include <memory>
#include <string>

namespace korvi {

class CaptureKey {
 public:
  // The frame body's item, or nullptr when no frame is attached.
  QGraphicsItem* item() const { return item_; }
  void attach(QGraphicsItem* item) { item_ = item; }
  void detach() { item_ = nullptr; }

 private:
  QGraphicsItem* item_ = nullptr;
};
using CaptureKeyPtr = std::shared_ptr<CaptureKey>;

class DiagramRenderRegistry {
 public:
  static DiagramRenderRegistry& instance();

  // The key held for the id, or a new one stored under it.
  CaptureKeyPtr registerDiagram(const std::string& diagramId);
  // Forgets the id; an unknown id is ignored.
  void unregisterDiagram(const std::string& diagramId);
  // The key held for the id, or nullptr.
  CaptureKeyPtr get(const std::string& diagramId) const;

  const std::map<std::string, CaptureKeyPtr>& repaintKeys() const { return repaintKeys_; }

 private:
  DiagramRenderRegistry() = default;
  std::map<std::string, CaptureKeyPtr> repaintKeys_;
};

}  // namespace korvi
