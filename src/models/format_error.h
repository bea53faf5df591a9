#pragma once

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace korvi {

// JSON values of the save file keep the order in which keys were written.
using Json = nlohmann::ordered_json;

// Integers of a JSON text beyond the 64-bit range, which the parser can only keep
// as doubles: the text of each by the value made of it, so that a reader that
// expects an integer there names the real fault.
using WideIntegers = std::unordered_map<const Json*, std::string>;

// A save-file value that cannot be read; the text names the place and the fault.
class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace korvi
