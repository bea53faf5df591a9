#pragma once

#include "theme/theme_data.h"

namespace korvi {

struct AppThemeDark {
  // A new dark theme object on every call.
  static ThemeData build();
};

}  // namespace korvi
