#pragma once

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace korvi {

// JSON values of the save file keep the order in which keys were written.
using Json = nlohmann::ordered_json;

// A save-file value that cannot be read; the text names the place and the fault.
class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace korvi
