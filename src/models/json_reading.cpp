/*
 * Reads save-file JSON into blocks and checks it as it goes, throwing a FormatError whose text
 * starts with the place of the fault, built from a JsonPath. Each reader takes the object, the
 * member key and the object's path, and reads absent and null members alike as nullopt.
 * readElement and readElements call each other once per level of blocks, and readElements stops
 * any nesting beyond kMaxElementDepth.
 */
#include "models/json_reading.h"

#include <limits>
#include <vector>

namespace korvi::detail {
namespace {

// The float test comes first, and unsigned values also pass is_number_integer, so both kinds of
// integer report as "an integer".
std::string kindOf(const Json& value) {
  if (value.is_number_float()) return "a number with a fraction";
  if (value.is_number_integer()) return "an integer";
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::object:
      return "an object";
    case Json::value_t::array:
      return "an array";
    case Json::value_t::string:
      return "a string";
    case Json::value_t::boolean:
      return "a boolean";
    default:
      return "a value of another kind";
  }
}

// The readers recurse once per level of blocks: what only a failure needs stays out
// of their stack frames.
[[noreturn, gnu::noinline]] void failType(const JsonPath& at, const char* expected,
                                          const Json& value) {
  fail(at, std::string("expected ") + expected + ", found " + kindOf(value));
}

[[noreturn, gnu::noinline]] void failTooDeep(const JsonPath& at) {
  fail(at, "blocks nest deeper than " + std::to_string(kMaxElementDepth) + " levels");
}

// Fails on a missing, non-string or unknown type. The match is case-sensitive, so "Instruction" is
// refused.
[[gnu::noinline]] KorviElementType readType(const Json& object, const JsonPath& at) {
  const Json* value = member(object, "type");
  if (value == nullptr) fail(at.member("type"), "missing; every block needs a type");
  if (!value->is_string()) failType(at.member("type"), "a string", *value);
  const auto& name = value->get_ref<const std::string&>();
  const auto type = elementTypeFromName(name);
  if (!type) {
    fail(at.member("type"), "\"" + name +
                                "\" is not a block type (instruction, loopWhile, loopDoWhile, "
                                "alternative, functionCall)");
  }
  return *type;
}

}  // namespace

std::string JsonPath::str() const {
  std::vector<const JsonPath*> chain;  // innermost first; the unnamed start is left out
  for (const JsonPath* p = this; p->parent != nullptr; p = p->parent) chain.push_back(p);
  // One part per key with the array indexes that follow it: "children[0]".
  std::vector<std::string> parts;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    // A key opens a new part, and an index joins the part before it. A path that begins with an
    // index gets an empty part, giving "[3]". For example, canvas, diagrams, entry 2, children,
    // entry 0 gives the parts canvas, diagrams[2], children[0].
    if ((*it)->key != nullptr || parts.empty()) parts.emplace_back((*it)->key ? (*it)->key : "");
    if ((*it)->key == nullptr) parts.back() += '[' + std::to_string((*it)->index) + ']';
  }
  if (parts.empty()) return "(top level)";

  // A very deep place keeps its first and last parts only.
  constexpr std::size_t kEnds = 4;
  // With 13 parts p0..p12, parts 4 to 8 are dropped and the text reads p0.p1.p2.p3 ...
  // p9.p10.p11.p12.
  const bool elide = parts.size() > 3 * kEnds;
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (elide && i >= kEnds && i < parts.size() - kEnds) continue;
    if (i > 0) text += elide && i == parts.size() - kEnds ? " ... " : ".";
    text += parts[i];
  }
  return text;
}

void fail(const JsonPath& at, const std::string& what) {
  throw FormatError(at.str() + ": " + what);
}

const Json* member(const Json& object, const char* key) {
  const auto it = object.find(key);
  // A null member counts as absent, so writing null is the same as leaving the member out.
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

std::optional<std::string> readString(const Json& object, const char* key, const JsonPath& at) {
  const Json* value = member(object, key);
  if (value == nullptr) return std::nullopt;
  if (!value->is_string()) failType(at.member(key), "a string", *value);
  return value->get_ref<const std::string&>();
}

std::optional<double> readNumber(const Json& object, const char* key, const JsonPath& at) {
  const Json* value = member(object, key);
  if (value == nullptr) return std::nullopt;
  if (!value->is_number()) failType(at.member(key), "a number", *value);
  // Integers are accepted here too and are converted to double.
  return value->get<double>();
}

std::optional<std::int64_t> readInteger(const Json& object, const char* key, const JsonPath& at,
                                        const WideIntegers& wideIntegers) {
  const Json* value = member(object, key);
  if (value == nullptr) return std::nullopt;
  // This runs before the kind check because the parser keeps such a value as a double, which would
  // otherwise be reported as a number with a fraction.
  if (const auto wide = wideIntegers.find(value); wide != wideIntegers.end())
    fail(at.member(key), "integer " + wide->second + " is outside the signed 64-bit range");
  if (!value->is_number_integer()) failType(at.member(key), "an integer", *value);
  // Values from 2^63 upward parse as unsigned and do not fit the result, so 9223372036854775808
  // fails here.
  if (value->is_number_unsigned() &&
      value->get<std::uint64_t>() >
          static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    fail(at.member(key), "integer " + value->dump() + " is outside the signed 64-bit range");
  }
  return value->get<std::int64_t>();
}

ElementList readElements(const Json& object, const char* key, const JsonPath& at, int depth) {
  const Json* value = member(object, key);
  if (value == nullptr) return makeElementList();
  const JsonPath here = at.member(key);
  if (!value->is_array()) failType(here, "an array of blocks", *value);
  // An empty list adds no level, so only a list whose blocks would sit at level 1001 fails.
  if (!value->empty() && depth > kMaxElementDepth) failTooDeep(here);
  std::vector<ElementPtr> elements;
  elements.reserve(value->size());
  for (std::size_t i = 0; i < value->size(); ++i) {
    const Json& entry = (*value)[i];
    const JsonPath entryPath = here.entry(i);
    if (!entry.is_object()) failType(entryPath, "a block object", entry);
    // The entry is read at the list's own depth, and readElement passes depth + 1 on to its three
    // lists.
    elements.push_back(readElement(entry, entryPath, depth));
  }
  return makeElementList(std::move(elements));
}

ElementPtr readElement(const Json& object, const JsonPath& at, int depth) {
  KorviElement::Options options;
  // The id is read before the type, so when both are wrong the id's fault is the one reported.
  options.id = readString(object, "id", at);
  const KorviElementType type = readType(object, at);
  // A missing text gives an empty string, not the kind's default text.
  std::string text = readString(object, "text", at).value_or(std::string());
  options.children = readElements(object, "children", at, depth + 1);
  options.trueBranch = readElements(object, "trueBranch", at, depth + 1);
  options.falseBranch = readElements(object, "falseBranch", at, depth + 1);
  options.customTrueWidth = readNumber(object, "customTrueWidth", at);
  return KorviElement::create(std::move(text), type, std::move(options));
}

}  // namespace korvi::detail
