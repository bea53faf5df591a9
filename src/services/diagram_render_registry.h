#pragma once

// Per diagram id, the key through which the export reaches the drawing of that
// diagram's frame body, so that a diagram can be captured by id alone.
//
// A CaptureKey is shared by the registry and the frame: the frame attaches its
// body item to it when the body is built and detaches it when the frame goes,
// so a key that outlives its frame simply reaches nothing. Keys are compared
// by identity (the pointer).

#include <QGraphicsItem>

#include <functional>
#include <unordered_map>
#include <memory>
#include <string>
#include <utility>

namespace korvi {

class CaptureKey {
 public:
  // Keeps a frame built for as long as it is held.
  using Hold = std::shared_ptr<void>;

  // The frame body's item, or nullptr when no frame is attached.
  QGraphicsItem* item() const { return item_; }
  void attach(QGraphicsItem* item) { item_ = item; }
  void detach() { item_ = nullptr; }

  // The canvas builds frames only where they can be seen. A capture holds the
  // key while it paints: the frame is built now when it is not (it lies off
  // screen), so that item() reaches it, and stays while the hold lives. Empty
  // when no canvas shows the diagram; item() is then whatever is attached.
  Hold hold() const { return holder_ ? holder_() : Hold(); }
  // The canvas that shows the diagram: builds its frame and keeps it until the
  // hold goes.
  void setHolder(std::function<Hold()> holder) { holder_ = std::move(holder); }
  bool hasHolder() const { return static_cast<bool>(holder_); }

 private:
  QGraphicsItem* item_ = nullptr;
  std::function<Hold()> holder_;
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

  const std::unordered_map<std::string, CaptureKeyPtr>& repaintKeys() const { return repaintKeys_; }

 private:
  DiagramRenderRegistry() = default;
  // A huge document has a key for each of its diagrams.
  std::unordered_map<std::string, CaptureKeyPtr> repaintKeys_;
};

}  // namespace korvi
