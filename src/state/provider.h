#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "state/platform.h"

namespace korvi {

class ProviderScope;

// Describes how to make one state holder. Providers are constants; the holder
// itself lives in a ProviderScope.
template <class T>
class Provider {
 public:
  using Factory = std::function<std::unique_ptr<T>(ProviderScope&)>;
  explicit Provider(Factory factory) : factory_(std::move(factory)) {}
  std::unique_ptr<T> create(ProviderScope& scope) const { return factory_(scope); }

 private:
  Factory factory_;
};

// Creates each holder on its first read and keeps it for the scope's life.
// Holders go in the reverse order of their creation.
class ProviderScope {
 public:
  explicit ProviderScope(Platform platform = {}) : platform_(std::move(platform)) {}
  ProviderScope(const ProviderScope&) = delete;
  ProviderScope& operator=(const ProviderScope&) = delete;
  ~ProviderScope() {
    while (!holders_.empty()) holders_.pop_back();
  }

  const Platform& platform() const { return platform_; }

  template <class T>
  T& read(const Provider<T>& provider) {
    for (const auto& holder : holders_) {
      if (holder.key == &provider) return *static_cast<T*>(holder.object.get());
    }
    std::shared_ptr<T> object = provider.create(*this);
    T& result = *object;
    holders_.push_back(Holder{&provider, std::move(object)});
    return result;
  }

 private:
  struct Holder {
    const void* key;
    std::shared_ptr<void> object;
  };
  Platform platform_;
  std::vector<Holder> holders_;
};

}  // namespace korvi
