#pragma once

#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <utility>
#include <vector>

namespace korvi {

// Ends a listener registration when it goes out of scope (or on cancel()).
class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      cancel();
      cancel_ = std::exchange(other.cancel_, nullptr);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { cancel(); }

  void cancel() {
    if (auto cancel = std::exchange(cancel_, nullptr)) cancel();
  }
  bool active() const { return static_cast<bool>(cancel_); }

 private:
  std::function<void()> cancel_;
};

// Holds one state and tells its listeners about every change, in subscription order.
// Object states are shared_ptrs and compare by identity; value states (enums,
// optionals) compare by value: both are just operator==.
//
// A change published while the listeners hear another one is told once that round
// has ended, so every listener hears the changes in the order they were made. The
// held state is always the newest: a listener that reads state() may be ahead of the
// change it is being told about.
template <class T>
class StateNotifier {
 public:
  using Listener = std::function<void(const T& previous, const T& current)>;

  explicit StateNotifier(T initial) : state_(std::move(initial)) {}
  virtual ~StateNotifier() = default;
  StateNotifier(const StateNotifier&) = delete;
  StateNotifier& operator=(const StateNotifier&) = delete;

  const T& state() const { return state_; }

  // A listener added during a notification first hears the next change; a listener
  // removed during a notification is not called any more, not even for this one.
  [[nodiscard]] Subscription listen(Listener listener) {
    auto entry = std::make_shared<Entry>(Entry{std::move(listener), true});
    // Only this cancel erases the entry, so its position stays valid until then, and
    // the cancels of many listeners cost one step each.
    const auto at = listeners_->insert(listeners_->end(), entry);
    std::weak_ptr<List> weakList = listeners_;
    std::weak_ptr<Entry> weakEntry = entry;
    return Subscription([weakList, weakEntry, at] {
      auto entry = weakEntry.lock();
      if (!entry) return;
      entry->active = false;
      if (auto list = weakList.lock()) list->erase(at);
    });
  }

 protected:
  // Publishes when the new state differs from the held one. Called during a
  // notification, it sets the state at once and tells the change after the round.
  void setState(T next) {
    if (next == state_) return;
    T previous = std::exchange(state_, std::move(next));
    pending_.emplace_back(std::move(previous), state_);
    if (notifying_) return;
    notifying_ = true;
    // A throwing listener leaves the notifier usable; the changes not yet told are dropped.
    struct Reset {
      StateNotifier* self;
      ~Reset() {
        self->notifying_ = false;
        self->pending_.clear();
      }
    } reset{this};
    while (!pending_.empty()) {
      const std::pair<T, T> change = std::move(pending_.front());
      pending_.pop_front();
      const std::vector<EntryPtr> snapshot(listeners_->begin(), listeners_->end());
      for (const auto& entry : snapshot) {
        if (entry->active) entry->listener(change.first, change.second);
      }
    }
  }

 private:
  struct Entry {
    Listener listener;
    bool active;
  };
  using EntryPtr = std::shared_ptr<Entry>;
  using List = std::list<EntryPtr>;

  T state_;
  std::deque<std::pair<T, T>> pending_;  // changes made during a notification
  bool notifying_ = false;
  std::shared_ptr<List> listeners_ = std::make_shared<List>();
};

}  // namespace korvi
