#pragma once

#include "app/main_screen.h"
#include "state/state_notifier.h"
#include "theme/theme_scope.h"

namespace korvi {

class ProviderScope;
class SystemColorScheme;

// The application root: picks the light or dark theme from the colour-scheme
// holder (and, for "system", from the desktop) and shows the main screen.
class KorviApp : public ThemeScope {
  Q_OBJECT
 public:
  static constexpr const char* kTitle = "Korvi-Designer";

  KorviApp(ProviderScope& scope, SystemColorScheme& system, QWidget* parent = nullptr);
  ~KorviApp() override;

  MainScreenState* home() const { return home_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void build(bool animate);

  ProviderScope& scope_;
  SystemColorScheme& system_;
  MainScreenState* home_ = nullptr;
  Subscription themeMode_;
};

}  // namespace korvi
