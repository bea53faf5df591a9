/*
 * Tests StateNotifier and ProviderScope. A notifier publishes only real changes: by identity for
 * shared pointers and by value otherwise. Listeners run in subscription order, and a cancel or a
 * new listen made during a callback takes effect within the same round. A setState made inside a
 * callback updates the state at once, but its notification is queued until the current round ends.
 * Subscriptions cancel when destroyed and may outlive their notifier. ProviderScope builds each
 * holder lazily, keeps it, and destroys holders in reverse order of completion.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "state/provider.h"
#include "state/state_notifier.h"

namespace korvi {
namespace {

// Makes the protected setState callable from the tests.
template <class T>
class TestNotifier : public StateNotifier<T> {
 public:
  using StateNotifier<T>::StateNotifier;
  using StateNotifier<T>::setState;
};

using Object = std::shared_ptr<const std::string>;

TEST(StateNotifierTest, ObjectStatePublishesByIdentityValueStateByValue) {
  auto first = std::make_shared<const std::string>("a");
  TestNotifier<Object> objects(first);
  std::vector<std::pair<Object, Object>> seen;
  auto sub = objects.listen(
      [&](const Object& prev, const Object& next) { seen.emplace_back(prev, next); });
  objects.setState(first);  // same object: nothing
  auto equalText = std::make_shared<const std::string>("a");
  // The two strings are equal, but shared pointers compare by address, so this counts as a change.
  objects.setState(equalText);  // equal text, other object: published
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].first, first);
  EXPECT_EQ(seen[0].second, equalText);
  EXPECT_EQ(objects.state(), equalText);

  TestNotifier<std::optional<int>> values(std::nullopt);
  int calls = 0;
  auto valueSub = values.listen([&](const auto&, const auto&) { ++calls; });
  // nullopt to nullopt and 3 to 3 are skipped; only 3 and the return to nullopt notify, giving 2
  // calls.
  values.setState(std::nullopt);
  values.setState(3);
  values.setState(3);
  values.setState(std::nullopt);
  EXPECT_EQ(calls, 2);
}

TEST(StateNotifierTest, ListenersRunInOrderAndMayUnsubscribeDuringACallback) {
  TestNotifier<int> notifier(0);
  std::vector<std::pair<char, int>> log;  // listener, new state
  Subscription a, b, c;
  a = notifier.listen([&](int, int next) {
    log.emplace_back('a', next);
    if (next == 1) a.cancel();  // itself
    if (next == 1) c.cancel();  // a later one: not called for this change either
  });
  b = notifier.listen([&](int prev, int next) {
    EXPECT_EQ(prev, next - 1);
    log.emplace_back('b', next);
  });
  c = notifier.listen([&](int, int next) { log.emplace_back('c', next); });
  notifier.setState(1);
  notifier.setState(2);
  // `c` hears nothing because `a` cancelled it before its turn in the first round, and `a`
  // cancelled itself, so only `b` hears 2.
  EXPECT_EQ(log, (std::vector<std::pair<char, int>>{{'a', 1}, {'b', 1}, {'b', 2}}));
}

// Cancels at the front, in the middle and at the end leave the others in the order
// they came, with later listeners after them.
TEST(StateNotifierTest, CancelsKeepTheOthersInSubscriptionOrder) {
  TestNotifier<int> notifier(0);
  std::vector<int> heard;
  std::vector<Subscription> subscriptions;
  const auto listenAs = [&](int who) {
    subscriptions.push_back(notifier.listen([&heard, who](int, int) { heard.push_back(who); }));
  };
  for (int who = 0; who < 6; ++who) listenAs(who);
  for (int who : {1, 3, 5}) subscriptions[who].cancel();
  listenAs(6);
  subscriptions[0].cancel();
  listenAs(7);
  notifier.setState(1);
  // Listeners 1, 3, 5 and 0 are cancelled, and 6 and 7 join after the survivors in the order they
  // subscribed.
  EXPECT_EQ(heard, (std::vector<int>{2, 4, 6, 7}));
}

TEST(StateNotifierTest, SubscriptionEndsWithItsScopeAndMayOutliveTheNotifier) {
  int calls = 0;
  Subscription outliving;
  {
    TestNotifier<int> notifier(0);
    {
      auto sub = notifier.listen([&](int, int) { ++calls; });
      notifier.setState(1);
    }
    // `sub` ended with its scope, so this change is heard by no one.
    notifier.setState(2);
    Subscription moved = notifier.listen([&](int, int) { ++calls; });
    outliving = std::move(moved);
    // Moving leaves the source inactive, so only `outliving` holds the listener.
    EXPECT_FALSE(moved.active());
    notifier.setState(3);
  }
  outliving.cancel();  // the notifier is gone: harmless
  // Heard changes 1 and 3; 2 had no listener.
  EXPECT_EQ(calls, 2);
}

TEST(StateNotifierTest, ListenerAddedDuringACallbackHearsOnlyLaterChanges) {
  TestNotifier<int> notifier(0);
  std::vector<int> late;
  Subscription inner;
  auto outer = notifier.listen([&](int, int) {
    // The guard makes the inner listener subscribe once; it is added during change 1 but is not
    // told about it.
    if (!inner.active()) inner = notifier.listen([&](int, int next) { late.push_back(next); });
  });
  notifier.setState(1);
  notifier.setState(2);
  EXPECT_EQ(late, std::vector<int>{2});
}

TEST(StateNotifierTest, APublishDuringANotificationIsToldAfterTheRoundInOrder) {
  TestNotifier<int> notifier(0);
  std::vector<std::string> log;  // listener, previous -> current, (held state when told)
  const auto record = [&](char who, int prev, int next) {
    log.push_back(std::string(1, who) + ":" + std::to_string(prev) + "->" + std::to_string(next) +
                  " (" + std::to_string(notifier.state()) + ")");
  };
  auto a = notifier.listen([&](int prev, int next) {
    record('a', prev, next);
    if (next < 3) notifier.setState(next + 1);  // nested, and nested again in its own round
  });
  auto b = notifier.listen([&](int prev, int next) { record('b', prev, next); });
  notifier.setState(1);
  // The held state runs ahead of the notifications. When `b` hears 0->1, the state is already 2
  // because `a` set it. Each queued change then gets a full round, a then b, in order.
  EXPECT_EQ(log, (std::vector<std::string>{"a:0->1 (1)", "b:0->1 (2)", "a:1->2 (2)",
                                           "b:1->2 (3)", "a:2->3 (3)", "b:2->3 (3)"}));

  // Once the round is over, a publish is told at once again.
  log.clear();
  notifier.setState(7);
  EXPECT_EQ(log, (std::vector<std::string>{"a:3->7 (7)", "b:3->7 (7)"}));
}

TEST(StateNotifierTest, AThrowingListenerLeavesTheNotifierUsable) {
  TestNotifier<int> notifier(0);
  std::vector<int> heard;
  auto a = notifier.listen([&](int, int next) {
    if (next == 1) {
      notifier.setState(2);  // queued, then dropped with the throw
      throw std::runtime_error("listener failed");
    }
  });
  auto b = notifier.listen([&](int, int next) { heard.push_back(next); });
  // `a` throws before `b` is told, so `b` never hears 1, and the queued change to 2 is never told
  // either.
  EXPECT_THROW(notifier.setState(1), std::runtime_error);
  // The value set inside the failing listener is kept although its notification was dropped.
  EXPECT_EQ(notifier.state(), 2);
  notifier.setState(5);
  EXPECT_EQ(heard, std::vector<int>{5});
}

// Records its value into `gone` when destroyed, so the test can see the order of destruction.
struct Counter {
  explicit Counter(int start, std::vector<int>* gone) : value(start), gone(gone) {}
  ~Counter() { gone->push_back(value); }
  int value;
  std::vector<int>* gone;
};

TEST(ProviderScopeTest, CreatesEachHolderOnFirstReadAndKeepsIt) {
  std::vector<int> gone;
  int made = 0;
  const Provider<Counter> first([&](ProviderScope& scope) {
    ++made;
    const double width = scope.platform().measureWord("abc");
    return std::make_unique<Counter>(static_cast<int>(width), &gone);
  });
  const Provider<Counter> second([&](ProviderScope& scope) {
    ++made;
    return std::make_unique<Counter>(scope.read(first).value + 1, &gone);
  });
  {
    Platform platform;
    platform.measureWord = [](std::string_view word) { return 10.0 * word.size(); };
    ProviderScope scope(platform);
    EXPECT_EQ(made, 0);
    Counter& b = scope.read(second);
    // measureWord gives 10 per character, so "abc" measures 30 and `second` adds 1; reading
    // `second` first also builds `first` through scope.read.
    EXPECT_EQ(b.value, 31);
    EXPECT_EQ(&scope.read(second), &b);
    EXPECT_EQ(scope.read(first).value, 30);
    EXPECT_EQ(made, 2);
  }
  // Reverse order of creation: `first` was finished inside `second`'s factory, so it goes last.
  EXPECT_EQ(gone, (std::vector<int>{31, 30}));
}

}  // namespace
}  // namespace korvi
