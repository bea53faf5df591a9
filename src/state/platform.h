#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace korvi {

// Natural width of one word in logical pixels, as the block text is laid out.
using WordMeasurer = std::function<double(std::string_view word)>;

// The first view (window) the platform reports.
struct ViewInfo {
  double physicalWidth = 0;
  double devicePixelRatio = 0;
};
// Asked at the moment the value is needed; none when there is no view.
using ViewMetrics = std::function<std::optional<ViewInfo>()>;

// Key-value store of strings that outlives the run. Both operations are
// asynchronous; their callbacks may come on any thread.
class PreferenceStore {
 public:
  struct ReadResult {
    bool ok = false;                   // false: the store could not be used
    std::optional<std::string> value;  // none: the key holds no string
  };
  virtual ~PreferenceStore() = default;
  virtual void read(const std::string& key, std::function<void(ReadResult)> done) = 0;
  virtual void write(const std::string& key, const std::string& value,
                     std::function<void(bool ok)> done) = 0;
};

// Runs work on the UI thread, later.
using UiPoster = std::function<void(std::function<void()> work)>;

// What the state holders need from the platform; handed to the ProviderScope.
struct Platform {
  WordMeasurer measureWord;
  ViewMetrics viewMetrics;
  std::shared_ptr<PreferenceStore> preferences;
  UiPoster postToUi;
};

}  // namespace korvi
