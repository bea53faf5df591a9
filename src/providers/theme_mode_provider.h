#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "state/platform.h"
#include "state/provider.h"
#include "state/state_notifier.h"

namespace korvi {

enum class ThemeMode { system, light, dark };

// "system", "light" or "dark": the stored form.
std::string_view themeModeName(ThemeMode mode);

// The colour scheme: follow the system, light or dark; kept in the preference store
// under "theme_mode". The store answers asynchronously; the holder continues on the
// UI thread. Completion callbacks run there too, after the step is done.
class ThemeModeNotifier : public StateNotifier<ThemeMode> {
 public:
  static constexpr const char* kPreferenceKey = "theme_mode";

  // "dark" and "light" exactly; anything else, or none, is system.
  static ThemeMode parse(const std::optional<std::string>& stored);

  // Starts at system and starts load() without waiting for it.
  ThemeModeNotifier(std::shared_ptr<PreferenceStore> store, UiPoster postToUi);
  ~ThemeModeNotifier() override;

  // Publishes the stored mode; a store that cannot be used changes nothing.
  void load(std::function<void()> done = {});
  // Publishes at once, then stores; a failed write is not reported.
  void set(ThemeMode mode, std::function<void()> done = {});
  // system -> light -> dark -> system.
  void cycle(std::function<void()> done = {});

 private:
  std::function<void(std::function<void()>)> uiThread() const;

  std::shared_ptr<PreferenceStore> store_;
  UiPoster postToUi_;
  std::shared_ptr<char> alive_ = std::make_shared<char>();
};

extern const Provider<ThemeModeNotifier> themeModeProvider;

}  // namespace korvi
