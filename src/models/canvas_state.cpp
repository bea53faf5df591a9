/*
 * Creates, copies and serialises the immutable document. Every state goes through create, which
 * replaces a null diagram list with an empty one, so these paths never hold a null list. Reading
 * walks the JSON from the root down and extends a path at each level, so that fail can name the
 * faulty place. Each diagram entry is handed to readDiagram with its path and the wide integers.
 */
#include "models/canvas_state.h"

#include <utility>

#include "models/json_reading.h"

namespace korvi {

CanvasState::CanvasState(Private, DiagramList diagrams) : diagrams_(std::move(diagrams)) {}

CanvasStatePtr CanvasState::create(DiagramList diagrams) {
  return std::make_shared<const CanvasState>(Private{},
                                             diagrams ? std::move(diagrams) : makeDiagramList());
}

CanvasStatePtr CanvasState::copyWith(DiagramList diagrams) const {
  return create(std::move(diagrams));
}

Json CanvasState::toJson() const {
  Json::array_t diagrams;
  diagrams.reserve(diagrams_->size());
  for (const auto& diagram : *diagrams_) diagrams.push_back(diagram->toJson());
  Json::object_t canvas;
  canvas.emplace_back("diagrams", std::move(diagrams));
  Json::object_t root;
  root.emplace_back("canvas", std::move(canvas));
  return Json(std::move(root));
}

CanvasStatePtr CanvasState::fromJson(const Json& root, const WideIntegers& wideIntegers) {
  using detail::fail;
  const detail::JsonPath start;
  if (!root.is_object()) fail(start, "expected an object");
  const Json* canvas = detail::member(root, "canvas");
  // A missing "canvas" or "diagrams" member is no error. It gives an empty document, just as {}
  // does.
  if (canvas == nullptr) return create();
  const detail::JsonPath canvasPath = start.member("canvas");
  if (!canvas->is_object()) fail(canvasPath, "expected an object");
  const Json* diagrams = detail::member(*canvas, "diagrams");
  if (diagrams == nullptr) return create();
  const detail::JsonPath diagramsPath = canvasPath.member("diagrams");
  if (!diagrams->is_array()) fail(diagramsPath, "expected an array of diagrams");

  std::vector<DiagramPtr> list;
  list.reserve(diagrams->size());
  // Entries are read in order and the first faulty one throws, so no partly read document is
  // returned.
  for (std::size_t i = 0; i < diagrams->size(); ++i) {
    const Json& entry = (*diagrams)[i];
    const detail::JsonPath entryPath = diagramsPath.entry(i);
    if (!entry.is_object()) fail(entryPath, "expected a diagram object");
    list.push_back(detail::readDiagram(entry, entryPath, wideIntegers));
  }
  // The list is built in full and then wrapped once, keeping the file's diagram order.
  return create(makeDiagramList(std::move(list)));
}

}  // namespace korvi
