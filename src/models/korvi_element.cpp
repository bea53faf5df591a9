/*
 * Implements the names of the block kinds and the immutable block: creating it, copying it with
 * changes, deep copying it and converting it to and from JSON. Every method builds a new object
 * through the private-tag constructor and never alters an existing one. A copyWith result shares
 * every unchanged list object with its source, while deepCopy rebuilds the whole subtree. Writing
 * leaves out empty lists and an absent width, and reading turns them back into empty lists and no
 * width.
 */
#include "models/korvi_element.h"

#include <array>
#include <utility>

#include "models/json_reading.h"
#include "models/uuid.h"

namespace korvi {
namespace {

// Indexed by the enum's value, so its order must match KorviElementType.
constexpr std::array<std::string_view, 5> kTypeNames = {"instruction", "loopWhile", "loopDoWhile",
                                                        "alternative", "functionCall"};

ElementList deepCopyList(const ElementList& list) {
  std::vector<ElementPtr> copies;
  copies.reserve(list->size());
  // Each element's deepCopy recurses in turn, so the copy shares no block or list with the source.
  for (const auto& element : *list) copies.push_back(element->deepCopy());
  return makeElementList(std::move(copies));
}

void writeList(Json::object_t& object, const char* key, const ElementList& list) {
  if (list->empty()) return;
  Json::array_t array;
  array.reserve(list->size());
  for (const auto& element : *list) array.push_back(element->toJson());
  object.emplace_back(key, std::move(array));
}

}  // namespace

std::string_view elementTypeName(KorviElementType type) {
  // at() throws std::out_of_range for a value outside the enum instead of reading past the array.
  return kTypeNames.at(static_cast<std::size_t>(type));
}

std::optional<KorviElementType> elementTypeFromName(std::string_view name) {
  for (std::size_t i = 0; i < kTypeNames.size(); ++i) {
    if (kTypeNames[i] == name) return static_cast<KorviElementType>(i);
  }
  return std::nullopt;
}

std::string toString(KorviElementType type) {
  return "KorviElementType." + std::string(elementTypeName(type));
}

std::ostream& operator<<(std::ostream& out, KorviElementType type) { return out << toString(type); }

std::string_view defaultElementText(KorviElementType type) {
  switch (type) {
    case KorviElementType::instruction: return "Anweisung";
    case KorviElementType::loopWhile: return "Wiederhole solange ...";
    case KorviElementType::loopDoWhile: return "Wiederhole bis ...";
    case KorviElementType::alternative: return "Bedingung";
    case KorviElementType::functionCall: return "Aufruf: funktion()";
  }
  // Reached only for a value outside the enum, which gets an empty text.
  return {};
}

KorviElement::KorviElement(Private, std::string id, KorviElementType type, std::string text,
                           ElementList children, ElementList trueBranch, ElementList falseBranch,
                           std::optional<double> customTrueWidth)
    : id_(std::move(id)),
      type_(type),
      text_(std::move(text)),
      children_(std::move(children)),
      trueBranch_(std::move(trueBranch)),
      falseBranch_(std::move(falseBranch)),
      customTrueWidth_(customTrueWidth) {}

ElementPtr KorviElement::create(std::string text, KorviElementType type, Options options) {
  // Null lists become fresh empty lists, so a block's lists are never null. deepCopyList and
  // writeList rely on this and dereference them without a check.
  return std::make_shared<const KorviElement>(
      Private{}, options.id ? std::move(*options.id) : newId(), type, std::move(text),
      options.children ? std::move(options.children) : makeElementList(),
      options.trueBranch ? std::move(options.trueBranch) : makeElementList(),
      options.falseBranch ? std::move(options.falseBranch) : makeElementList(),
      options.customTrueWidth);
}

ElementPtr KorviElement::copyWith(Changes changes) const {
  // An absent customTrueWidth keeps the old value, so copyWith cannot clear a width.
  return std::make_shared<const KorviElement>(
      Private{}, id_, type_, changes.text ? std::move(*changes.text) : text_,
      changes.children ? std::move(changes.children) : children_,
      changes.trueBranch ? std::move(changes.trueBranch) : trueBranch_,
      changes.falseBranch ? std::move(changes.falseBranch) : falseBranch_,
      changes.customTrueWidth ? changes.customTrueWidth : customTrueWidth_);
}

ElementPtr KorviElement::deepCopy() const {
  // Recurses through all three lists by way of deepCopyList, with one call per block of the
  // subtree.
  return std::make_shared<const KorviElement>(Private{}, newId(), type_, text_,
                                              deepCopyList(children_), deepCopyList(trueBranch_),
                                              deepCopyList(falseBranch_), std::nullopt);
}

Json KorviElement::toJson() const {
  Json::object_t object;
  // Seven is the most members a block writes: id, type, text, three lists and the width.
  object.reserve(7);
  object.emplace_back("id", id_);
  object.emplace_back("type", std::string(elementTypeName(type_)));
  object.emplace_back("text", text_);
  writeList(object, "children", children_);
  writeList(object, "trueBranch", trueBranch_);
  writeList(object, "falseBranch", falseBranch_);
  if (customTrueWidth_) object.emplace_back("customTrueWidth", *customTrueWidth_);
  return Json(std::move(object));
}

ElementPtr KorviElement::fromJson(const Json& object) {
  // The unnamed start prints as "(top level)", and the block is read as level 1, like a diagram's
  // top-level block.
  const detail::JsonPath start;
  if (!object.is_object()) detail::fail(start, "expected a block object");
  return detail::readElement(object, start, 1);
}

}  // namespace korvi
