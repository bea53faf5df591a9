/*
 * Creates, changes and serialises one immutable diagram: a titled box with a position, a width, a
 * stacking index and a list of child elements. create fills any missing option with a fresh id,
 * the default title or an empty list. copyWith keeps the id and replaces only the fields it is
 * given. readDiagram reads a diagram object at a path inside a larger file, and fromJson reads a
 * lone diagram starting from the empty path.
 */
#include "models/diagram_model.h"

#include <utility>

#include "models/json_reading.h"
#include "models/uuid.h"

namespace korvi {

DiagramModel::DiagramModel(Private, std::string id, std::string title, Point position, double width,
                           std::int64_t zIndex, ElementList children)
    : id_(std::move(id)),
      title_(std::move(title)),
      position_(position),
      width_(width),
      zIndex_(zIndex),
      children_(std::move(children)) {}

DiagramPtr DiagramModel::create(Point position, std::int64_t zIndex, double width,
                                Options options) {
  return std::make_shared<const DiagramModel>(
      Private{}, options.id ? std::move(*options.id) : newId(),
      options.title ? std::move(*options.title) : std::string(kDefaultDiagramTitle), position,
      width, zIndex, options.children ? std::move(options.children) : makeElementList());
}

DiagramPtr DiagramModel::copyWith(Changes changes) const {
  // copyWith never changes the id, so a copy stands for the same diagram.
  return std::make_shared<const DiagramModel>(
      Private{}, id_, changes.title ? std::move(*changes.title) : title_,
      changes.position.value_or(position_), changes.width.value_or(width_),
      changes.zIndex.value_or(zIndex_), changes.children ? std::move(changes.children) : children_);
}

Json DiagramModel::toJson() const {
  Json::object_t position;
  position.reserve(2);
  position.emplace_back("x", position_.x);
  position.emplace_back("y", position_.y);
  Json::array_t children;
  children.reserve(children_->size());
  for (const auto& element : *children_) children.push_back(element->toJson());

  Json::object_t object;
  // Members are written in a fixed order, id through children, so saved files keep the same
  // layout.
  object.reserve(6);
  object.emplace_back("id", id_);
  object.emplace_back("title", title_);
  object.emplace_back("position", std::move(position));
  object.emplace_back("width", width_);
  object.emplace_back("zIndex", zIndex_);
  object.emplace_back("children", std::move(children));
  return Json(std::move(object));
}

namespace detail {

DiagramPtr readDiagram(const Json& object, const JsonPath& at, const WideIntegers& wideIntegers) {
  // "position" first, then "id" and "title", then the coordinates: a file with
  // several faults names the first of them in this order.
  const Json* positionValue = member(object, "position");
  const JsonPath positionPath = at.member("position");
  if (positionValue != nullptr && !positionValue->is_object())
    fail(positionPath, "expected an object with x and y");
  DiagramModel::Options options;
  options.id = readString(object, "id", at);
  options.title = readString(object, "title", at);
  Point position;
  if (positionValue != nullptr) {
    // Once a position is given, both coordinates are required: {"x": 3} fails at position.y. A
    // diagram with no position at all keeps the default Point.
    for (const char* key : {"x", "y"}) {
      const auto value = readNumber(*positionValue, key, positionPath);
      if (!value) fail(positionPath.member(key), "missing; a position needs x and y");
      (key[0] == 'x' ? position.x : position.y) = *value;
    }
  }
  // A missing width becomes 400 and a missing zIndex becomes 0.
  const double width = readNumber(object, "width", at).value_or(400.0);
  const std::int64_t zIndex = readInteger(object, "zIndex", at, wideIntegers).value_or(0);
  options.children = readElements(object, "children", at, 1);
  return DiagramModel::create(position, zIndex, width, std::move(options));
}

}  // namespace detail

DiagramPtr DiagramModel::fromJson(const Json& object) {
  const detail::JsonPath start;
  if (!object.is_object()) detail::fail(start, "expected a diagram object");
  // Errors here start at the empty path, so messages name members relative to the diagram itself.
  return detail::readDiagram(object, start, {});
}

}  // namespace korvi
