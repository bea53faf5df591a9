#pragma once

// Helpers of the save-file reader, shared by the model classes; not part of the API.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "models/diagram_model.h"
#include "models/format_error.h"
#include "models/korvi_element.h"

namespace korvi::detail {

// A place in the value being read, as a chain on the reader's stack; turned into
// text ("canvas.diagrams[2].children[0].type") only when reading fails.
struct JsonPath {
  const JsonPath* parent = nullptr;
  const char* key = nullptr;  // a member name; nullptr for an array entry
  std::size_t index = 0;

  JsonPath member(const char* name) const { return JsonPath{this, name, 0}; }
  JsonPath entry(std::size_t i) const { return JsonPath{this, nullptr, i}; }
  std::string str() const;
};

[[noreturn]] void fail(const JsonPath& at, const std::string& what);

// The member's value, or nullptr when it is absent or null.
const Json* member(const Json& object, const char* key);

std::optional<std::string> readString(const Json& object, const char* key, const JsonPath& at);
std::optional<double> readNumber(const Json& object, const char* key, const JsonPath& at);
std::optional<std::int64_t> readInteger(const Json& object, const char* key, const JsonPath& at,
                                        const WideIntegers& wideIntegers);
// The blocks of an array member; an empty list when it is absent or null.
ElementList readElements(const Json& object, const char* key, const JsonPath& at, int depth);
// `depth` is the nesting level of this block (1 for a diagram's top-level block).
ElementPtr readElement(const Json& object, const JsonPath& at, int depth);
DiagramPtr readDiagram(const Json& object, const JsonPath& at, const WideIntegers& wideIntegers);

}  // namespace korvi::detail
