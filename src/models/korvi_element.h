#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "models/format_error.h"

namespace korvi {

// The kinds of block; the names are also the save file's strings.
enum class KorviElementType { instruction, loopWhile, loopDoWhile, alternative, functionCall };

// "alternative", as written to the save file.
std::string_view elementTypeName(KorviElementType type);
// The kind of that exact (case-sensitive) name, or none.
std::optional<KorviElementType> elementTypeFromName(std::string_view name);
// "KorviElementType.alternative".
std::string toString(KorviElementType type);
// The text a new block of the kind starts with ("Anweisung", ...).
std::string_view defaultElementText(KorviElementType type);
std::ostream& operator<<(std::ostream& out, KorviElementType type);

class KorviElement;
using ElementPtr = std::shared_ptr<const KorviElement>;
// Lists have identity of their own. An edit rebuilds every block and list of the
// diagram it changes (the tree rewrites walk the whole tree, element_tree_ops.h);
// only the other diagrams' blocks stay the same objects.
using ElementList = std::shared_ptr<const std::vector<ElementPtr>>;

inline ElementList makeElementList(std::vector<ElementPtr> elements = {}) {
  return std::make_shared<const std::vector<ElementPtr>>(std::move(elements));
}

// Deepest nesting of blocks a document may have, for opening a file and for every
// edit (a diagram's top-level blocks are level 1). The walks over a tree recurse
// once per level; the hungriest, reading a file, takes some 600 bytes a level in
// an optimised build, so at this depth every walk stays within three quarters of a
// 1 MiB stack (what a Windows main thread may have). It stays at 1000 because
// earlier versions saved documents this deep, and those must keep opening.
inline constexpr int kMaxElementDepth = 1000;

// Arguments of KorviElement::create and copyWith; absent means "not given".
struct ElementOptions {
  std::optional<std::string> id = {};
  ElementList children = {}, trueBranch = {}, falseBranch = {};
  std::optional<double> customTrueWidth = {};
};
struct ElementChanges {
  std::optional<std::string> text = {};
  ElementList children = {}, trueBranch = {}, falseBranch = {};
  std::optional<double> customTrueWidth = {};
};

// One block. Immutable; shared by pointer, compared by identity.
class KorviElement {
  struct Private {
    explicit Private() = default;
  };

 public:
  using Options = ElementOptions;
  using Changes = ElementChanges;

  // An absent id gets a new one, an absent list a new empty list.
  static ElementPtr create(std::string text, KorviElementType type, Options options = {});
  // Absent changes keep the receiver's values (and list objects); id and type always stay.
  ElementPtr copyWith(Changes changes = {}) const;
  // The whole subtree with new ids and without customTrueWidth anywhere.
  ElementPtr deepCopy() const;

  Json toJson() const;
  // Throws FormatError.
  static ElementPtr fromJson(const Json& object);

  const std::string& id() const { return id_; }
  KorviElementType type() const { return type_; }
  const std::string& text() const { return text_; }
  const ElementList& children() const { return children_; }
  const ElementList& trueBranch() const { return trueBranch_; }
  const ElementList& falseBranch() const { return falseBranch_; }
  std::optional<double> customTrueWidth() const { return customTrueWidth_; }

  KorviElement(Private, std::string id, KorviElementType type, std::string text,
               ElementList children, ElementList trueBranch, ElementList falseBranch,
               std::optional<double> customTrueWidth);

 private:
  std::string id_;
  KorviElementType type_;
  std::string text_;
  ElementList children_, trueBranch_, falseBranch_;
  std::optional<double> customTrueWidth_;
};

}  // namespace korvi
