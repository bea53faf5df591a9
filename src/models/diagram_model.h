/*
 * Declares one canvas diagram as an immutable value, held through shared pointers to const, along
 * with its point type, list alias and argument bundles. create makes new diagrams and copyWith
 * makes altered ones, and each returns a fresh object, so anyone holding an old pointer keeps
 * seeing the old diagram. Its blocks are held as an ElementList, and toJson and fromJson carry it
 * to and from the save file.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "models/format_error.h"
#include "models/korvi_element.h"

namespace korvi {

// A point in canvas units.
struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
};

class DiagramModel;
using DiagramPtr = std::shared_ptr<const DiagramModel>;
using DiagramList = std::shared_ptr<const std::vector<DiagramPtr>>;

// Wraps the vector once as const, so a list can be shared between holders but not edited.
inline DiagramList makeDiagramList(std::vector<DiagramPtr> diagrams = {}) {
  return std::make_shared<const std::vector<DiagramPtr>>(std::move(diagrams));
}

inline constexpr const char* kDefaultDiagramTitle = "Struktogramm";

// Arguments of DiagramModel::create and copyWith; absent means "not given".
struct DiagramOptions {
  std::optional<std::string> id = {};
  std::optional<std::string> title = {};
  ElementList children = {};
};
struct DiagramChanges {
  std::optional<std::string> title = {};
  std::optional<Point> position = {};
  std::optional<double> width = {};
  std::optional<std::int64_t> zIndex = {};
  ElementList children = {};
};

// One diagram on the canvas. Immutable; shared by pointer, compared by identity.
class DiagramModel {
  // A tag only this class can name. Its explicit constructor rules out `{}`, so the public
  // constructor, which make_shared needs, cannot be called from outside.
  struct Private {
    explicit Private() = default;
  };

 public:
  using Options = DiagramOptions;
  using Changes = DiagramChanges;

  static DiagramPtr create(Point position, std::int64_t zIndex, double width, Options options = {});
  DiagramPtr copyWith(Changes changes = {}) const;

  Json toJson() const;
  // Throws FormatError.
  static DiagramPtr fromJson(const Json& object);

  const std::string& id() const { return id_; }
  const std::string& title() const { return title_; }
  Point position() const { return position_; }
  double width() const { return width_; }
  std::int64_t zIndex() const { return zIndex_; }
  const ElementList& children() const { return children_; }

  DiagramModel(Private, std::string id, std::string title, Point position, double width,
               std::int64_t zIndex, ElementList children);

 private:
  std::string id_;
  std::string title_;
  Point position_;
  double width_;
  std::int64_t zIndex_;
  ElementList children_;
};

}  // namespace korvi
