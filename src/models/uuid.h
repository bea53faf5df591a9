#pragma once

#include <string>

namespace korvi {

// A random UUID of version 4 (RFC 4122) from the operating system's secure source,
// as 36 lowercase characters. Throws std::system_error when the source fails.
std::string newId();

}  // namespace korvi
