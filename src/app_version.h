#pragma once

namespace korvi {

// The version text at the foot of the palette's column.
inline constexpr const char* kAppVersion = "v1.54";

}  // namespace korvi
