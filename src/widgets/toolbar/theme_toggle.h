#pragma once

// Shows the colour scheme in force and switches to the next one on a click
// (system -> light -> dark -> system), which the holder also stores.

#include "state/state_notifier.h"
#include "widgets/toolbar/toolbar_button.h"

namespace korvi {

class ProviderScope;

class ThemeToggle : public ToolbarIconButton {
  Q_OBJECT
 public:
  explicit ThemeToggle(ProviderScope& scope, QWidget* parent = nullptr);

 private:
  void show(int mode);

  Subscription mode_;
};

}  // namespace korvi
