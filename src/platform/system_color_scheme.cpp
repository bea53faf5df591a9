#include "platform/system_color_scheme.h"

namespace korvi {

// Construction, the watch and the portal's values live in the platform's file.

void SystemColorScheme::setAppsUseLightTheme(std::optional<uint32_t> value) {
  setDark(value && *value == 0);
}

void SystemColorScheme::setDark(bool dark) {
  if (dark == dark_) return;
  dark_ = dark;
  emit changed();
}

}  // namespace korvi
