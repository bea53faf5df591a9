#include "providers/theme_mode_provider.h"

#include <utility>

namespace korvi {
namespace {

// Stands in when the platform gives no store: reads fail, writes are lost.
class UnavailableStore : public PreferenceStore {
 public:
  void read(const std::string&, std::function<void(ReadResult)> done) override { done({}); }
  void write(const std::string&, const std::string&, std::function<void(bool)> done) override {
    done(false);
  }
};

}  // namespace

std::string_view themeModeName(ThemeMode mode) {
  switch (mode) {
    case ThemeMode::light:
      return "light";
    case ThemeMode::dark:
      return "dark";
    case ThemeMode::system:
      break;
  }
  return "system";
}

ThemeMode ThemeModeNotifier::parse(const std::optional<std::string>& stored) {
  if (stored == "dark") return ThemeMode::dark;
  if (stored == "light") return ThemeMode::light;
  return ThemeMode::system;
}

ThemeModeNotifier::ThemeModeNotifier(std::shared_ptr<PreferenceStore> store, UiPoster postToUi)
    : StateNotifier(ThemeMode::system),
      store_(store ? std::move(store) : std::make_shared<UnavailableStore>()),
      postToUi_(std::move(postToUi)) {
  load();
}

ThemeModeNotifier::~ThemeModeNotifier() = default;

// The store may answer on any thread and after this holder is gone: the returned
// function may be called anywhere, and the work it is given runs on the UI thread
// only while the holder lives (holders go on the UI thread too).
std::function<void(std::function<void()>)> ThemeModeNotifier::uiThread() const {
  return [post = postToUi_, alive = std::weak_ptr<char>(alive_)](std::function<void()> work) {
    auto guarded = [alive, work = std::move(work)] {
      if (alive.lock()) work();
    };
    if (post) {
      post(std::move(guarded));
    } else {
      guarded();
    }
  };
}

void ThemeModeNotifier::load(std::function<void()> done) {
  store_->read(kPreferenceKey,
               [this, ui = uiThread(), done = std::move(done)](PreferenceStore::ReadResult result) {
                 ui([this, done, result = std::move(result)] {
                   if (result.ok) setState(parse(result.value));
                   if (done) done();
                 });
               });
}

void ThemeModeNotifier::set(ThemeMode mode, std::function<void()> done) {
  setState(mode);
  store_->write(kPreferenceKey, std::string(themeModeName(mode)),
                [ui = uiThread(), done = std::move(done)](bool) {
                  ui([done] {
                    if (done) done();
                  });
                });
}

void ThemeModeNotifier::cycle(std::function<void()> done) {
  const ThemeMode next = state() == ThemeMode::system  ? ThemeMode::light
                         : state() == ThemeMode::light ? ThemeMode::dark
                                                       : ThemeMode::system;
  set(next, std::move(done));
}

const Provider<ThemeModeNotifier> themeModeProvider([](ProviderScope& scope) {
  return std::make_unique<ThemeModeNotifier>(scope.platform().preferences,
                                             scope.platform().postToUi);
});

}  // namespace korvi
