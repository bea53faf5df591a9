/*
 * Tests the state holders on their own: UI state, clipboard, theme mode with its asynchronous
 * preference store, the tutorial step, and the ProviderScope that builds them. Watched wraps a
 * notifier and counts its publishes. FakeStore queues every read and write as a deferred answer,
 * and ThemeModeTest hands the theme holder a poster that queues UI work. settle() then drains both
 * queues until both are quiet, so tests can inspect the state before and after the answers.
 */
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>

#include "providers/canvas_provider.h"
#include "providers/clipboard_provider.h"
#include "providers/element_tree_ops.h"
#include "providers/theme_mode_provider.h"
#include "providers/tutorial_provider.h"
#include "providers/ui_state_provider.h"
#include "test_support.h"

namespace korvi {
namespace {

using namespace korvi::testing;

template <class Notifier>
struct Watched {
  template <class... Args>
  explicit Watched(Args&&... args) : notifier(std::forward<Args>(args)...) {
    // Counts every publish, whatever the old and new values are.
    subscription = notifier.listen([this](const auto&, const auto&) { ++published; });
  }
  Notifier notifier;
  int published = 0;
  Subscription subscription;
};

TEST(UIStateNotifierTest, EveryOperationPublishesAndTouchesOnlyItsFields) {
  Watched<UIStateNotifier> ui;
  auto& n = ui.notifier;
  const auto initial = n.state();
  EXPECT_EQ(initial->selectedDiagramId(), std::nullopt);
  EXPECT_FALSE(initial->isPasteMode() || initial->isDraggingFromSidebar() ||
               initial->isEditingElement());

  // A call that changes nothing still makes a new state object and publishes.
  n.exitPasteMode();  // already off: still a new object
  EXPECT_EQ(ui.published, 1);
  EXPECT_NE(n.state(), initial);

  n.setFocusedElement("e1", "d1");
  n.enterPasteMode();
  n.startSidebarDrag();
  n.startEditingElement();
  n.selectDiagram("d2");
  n.selectDiagram(std::nullopt);  // keeps the selection
  EXPECT_EQ(n.state()->selectedDiagramId(), "d2");
  n.clearSelection();
  EXPECT_EQ(n.state()->selectedDiagramId(), std::nullopt);
  n.endEditingElement();
  n.endSidebarDrag();
  n.setFocusedElement(std::nullopt, std::nullopt);  // once set, never none again
  const auto& s = *n.state();
  EXPECT_TRUE(s.isPasteMode());
  EXPECT_FALSE(s.isDraggingFromSidebar());
  EXPECT_FALSE(s.isEditingElement());
  EXPECT_EQ(s.focusedElementId(), "e1");
  EXPECT_EQ(s.focusedDiagramId(), "d1");
  n.selectDiagram("d3");
  EXPECT_EQ(n.state()->selectedDiagramId(), "d3");
  // Twelve calls are made above, from exitPasteMode to selectDiagram("d3"), and each published
  // once.
  EXPECT_EQ(ui.published, 12);  // one per call
}

TEST(ClipboardNotifierTest, CopyKeepsAFreshDeepCopyAndItsSource) {
  Watched<ClipboardNotifier> clip;
  auto& n = clip.notifier;
  EXPECT_EQ(n.state(), ClipboardState::empty());
  EXPECT_FALSE(n.state()->hasElement() || n.state()->hasDiagram());

  const auto alt = block(T::alternative, "c",
                         {.trueBranch = list({instruction("t")}),
                          .falseBranch = list({instruction("f")}),
                          .customTrueWidth = 80.0});
  // The copy gets new ids throughout and drops the custom true-branch width, while the source's id
  // and diagram are kept.
  n.copy(alt, "d1");
  const auto& s = *n.state();
  EXPECT_TRUE(s.hasElement());
  EXPECT_FALSE(s.hasDiagram());
  EXPECT_FALSE(s.isCut());
  ASSERT_EQ(s.copiedElements()->size(), 1u);
  const auto& copy = s.copiedElements()->at(0);
  EXPECT_NE(copy->id(), alt->id());
  EXPECT_EQ(copy->trueBranch()->at(0)->text(), "t");
  EXPECT_NE(copy->trueBranch()->at(0)->id(), alt->trueBranch()->at(0)->id());
  EXPECT_EQ(copy->customTrueWidth(), std::nullopt);
  EXPECT_EQ(s.cutElementIds(), std::vector<std::string>{alt->id()});
  EXPECT_EQ(s.sourceDiagramId(), "d1");
  EXPECT_EQ(s.copiedDiagrams(), nullptr);

  // Editing the source builds new objects; the slot keeps what was copied.
  const auto edited = ElementTreeOps::updateText(list({alt}), alt->id(), "neu");
  EXPECT_EQ(n.state()->copiedElements()->at(0)->text(), "c");
  EXPECT_EQ(edited->at(0)->text(), "neu");
}

TEST(ClipboardNotifierTest, OneSlotAndClearPublishesOnlyWhenFilled) {
  Watched<ClipboardNotifier> clip;
  auto& n = clip.notifier;
  // Clearing an already empty slot publishes nothing.
  n.clear();
  EXPECT_EQ(clip.published, 0);

  n.cut(instruction("x"), "d1");
  EXPECT_TRUE(n.state()->isCut());
  const auto diagram = DiagramModel::create({0, 0}, 1, 400);
  // Copying a diagram replaces the cut element and its source fields, and stores the diagram
  // object itself rather than a copy.
  n.copyDiagram(diagram);
  EXPECT_FALSE(n.state()->hasElement());
  EXPECT_FALSE(n.state()->isCut());
  EXPECT_EQ(n.state()->sourceDiagramId(), std::nullopt);
  EXPECT_EQ(n.state()->cutElementIds(), std::nullopt);
  ASSERT_TRUE(n.state()->hasDiagram());
  EXPECT_EQ(n.state()->copiedDiagrams()->at(0), diagram);  // the object itself

  n.copy(instruction("y"), "d1");
  EXPECT_FALSE(n.state()->hasDiagram());
  EXPECT_TRUE(n.state()->hasElement());
  // cut, copyDiagram and copy published once each.
  EXPECT_EQ(clip.published, 3);

  n.clear();
  EXPECT_EQ(n.state(), ClipboardState::empty());
  // The second clear finds the slot empty, so the count stays at 4.
  n.clear();
  EXPECT_EQ(clip.published, 4);
}

// A preference store whose answers wait until the test releases them.
class FakeStore : public PreferenceStore {
 public:
  void read(const std::string& key, std::function<void(ReadResult)> done) override {
    pending.push_back([this, key, done] {
      // An unusable store answers with a default ReadResult; otherwise it reports success with the
      // stored value, or nullopt if the key is missing.
      if (!available) return done({});
      const auto it = values.find(key);
      done({true, it == values.end() ? std::nullopt : std::optional(it->second)});
    });
  }
  void write(const std::string& key, const std::string& value,
             std::function<void(bool)> done) override {
    pending.push_back([this, key, value, done] {
      // A write takes effect only when the store is usable, and its callback reports that.
      if (available) values[key] = value;
      done(available);
    });
  }
  void answerAll() {
    // Answers queued while answering are run too, because the queue is checked again after each
    // one.
    while (!pending.empty()) {
      auto next = std::move(pending.front());
      // The answer is popped before it runs, so a callback that queues more work finds it behind
      // the others.
      pending.pop_front();
      next();
    }
  }

  bool available = true;
  std::map<std::string, std::string> values;
  std::deque<std::function<void()>> pending;
};

class ThemeModeTest : public ::testing::Test {
 protected:
  std::unique_ptr<ThemeModeNotifier> make() {
    return std::make_unique<ThemeModeNotifier>(
        store, [this](std::function<void()> work) { uiQueue.push_back(std::move(work)); });
  }
  // Lets the store answer and the UI thread run what it was given.
  void settle() {
    // Repeats until both queues are empty, because UI work can issue new store requests and store
    // answers can post new UI work.
    while (!store->pending.empty() || !uiQueue.empty()) {
      store->answerAll();
      while (!uiQueue.empty()) {
        auto work = std::move(uiQueue.front());
        uiQueue.pop_front();
        work();
      }
    }
  }

  std::shared_ptr<FakeStore> store = std::make_shared<FakeStore>();
  std::deque<std::function<void()>> uiQueue;
};

TEST_F(ThemeModeTest, ParseIsExact) {
  // Only the exact lowercase words are recognized; other case, spaces, other words, an empty
  // string or no value all give system.
  const std::pair<std::optional<std::string>, ThemeMode> cases[] = {
      {"dark", ThemeMode::dark},    {"light", ThemeMode::light},      {"system", ThemeMode::system},
      {"Dark", ThemeMode::system},  {"auto", ThemeMode::system},      {"", ThemeMode::system},
      {" dark", ThemeMode::system}, {std::nullopt, ThemeMode::system}};
  for (const auto& [stored, mode] : cases) {
    EXPECT_EQ(ThemeModeNotifier::parse(stored), mode) << stored.value_or("(none)");
  }
}

TEST_F(ThemeModeTest, StartsAtSystemThenTakesTheStoredChoice) {
  store->values["theme_mode"] = "light";
  auto theme = make();
  // The constructor starts a read of "theme_mode" but shows system until the answer is settled.
  EXPECT_EQ(theme->state(), ThemeMode::system);  // the constructor does not wait
  settle();
  EXPECT_EQ(theme->state(), ThemeMode::light);

  bool done = false;
  // Cycling goes light, then dark, then system; the new mode is published at once, and the
  // callback waits for the store's write.
  theme->cycle([&] { done = true; });
  EXPECT_EQ(theme->state(), ThemeMode::dark);  // published at once
  EXPECT_FALSE(done);
  settle();
  EXPECT_TRUE(done);
  theme->cycle();
  settle();
  EXPECT_EQ(theme->state(), ThemeMode::system);
  EXPECT_EQ(store->values["theme_mode"], "system");
}

TEST_F(ThemeModeTest, NoStoredValueCyclesToLight) {
  auto theme = make();
  settle();
  std::vector<ThemeMode> seen;
  auto sub = theme->listen([&](ThemeMode, ThemeMode next) { seen.push_back(next); });
  // Setting the current mode publishes nothing, so the listener sees only the cycle from system to
  // light.
  theme->set(ThemeMode::system);  // the same mode again: nobody is told
  theme->cycle();
  settle();
  EXPECT_EQ(seen, std::vector<ThemeMode>{ThemeMode::light});
  EXPECT_EQ(store->values["theme_mode"], "light");
}

TEST_F(ThemeModeTest, AnUnusableStoreKeepsTheModeForTheRun) {
  store->values["theme_mode"] = "dark";
  store->available = false;
  auto theme = make();
  bool loaded = false;
  // An unusable store still finishes the load and calls back, and the mode stays system.
  theme->load([&] { loaded = true; });
  settle();
  EXPECT_TRUE(loaded);
  EXPECT_EQ(theme->state(), ThemeMode::system);
  theme->set(ThemeMode::light);
  settle();
  EXPECT_EQ(theme->state(), ThemeMode::light);
  // The in-memory mode changes, but the failed write leaves the stored value as it was.
  EXPECT_EQ(store->values["theme_mode"], "dark");
}

TEST_F(ThemeModeTest, ASetBeforeLoadEndsIsOverriddenButStored) {
  store->values["theme_mode"] = "dark";
  auto theme = make();
  // The write of light is queued behind the pending read, so the read's answer of dark sets the
  // mode while the store ends with light.
  theme->set(ThemeMode::light);
  settle();
  EXPECT_EQ(theme->state(), ThemeMode::dark);
  EXPECT_EQ(store->values["theme_mode"], "light");
}

TEST_F(ThemeModeTest, AnswersAfterTheHolderIsGoneAreDropped) {
  auto theme = make();
  bool done = false;
  theme->set(ThemeMode::dark, [&] { done = true; });
  theme.reset();
  // The write still reaches the store, but the callback for the destroyed holder is not run.
  settle();
  EXPECT_FALSE(done);
  EXPECT_EQ(store->values["theme_mode"], "dark");
}

TEST(TutorialNotifierTest, StepsWithinARunningTour) {
  Watched<TutorialNotifier> tour;
  auto& n = tour.notifier;
  // Without a running tour, these calls publish nothing and leave no step.
  n.advance();
  n.back();
  n.finish();
  EXPECT_EQ(n.state(), std::nullopt);
  EXPECT_EQ(tour.published, 0);

  n.start();
  // Stepping back at step 0 publishes nothing.
  n.back();  // at step 0: nothing new
  EXPECT_EQ(n.state(), 0);
  EXPECT_EQ(tour.published, 1);
  for (int i = 0; i < 10; ++i) n.advance();
  EXPECT_EQ(n.state(), 10);  // no upper bound of its own
  n.back();
  EXPECT_EQ(n.state(), 9);
  // Starting again resets a running tour to step 0.
  n.start();
  EXPECT_EQ(n.state(), 0);
  n.finish();
  EXPECT_EQ(n.state(), std::nullopt);
}

TEST(ProvidersTest, TheScopeMakesEachHolderOnceFromThePlatform) {
  auto store = std::make_shared<FakeStore>();
  store->values["theme_mode"] = "dark";
  Platform platform;
  platform.measureWord = FakeMeasurer{};
  platform.viewMetrics = logicalWidth(200);
  platform.preferences = store;
  // Without a poster, the theme holder applies the store's answer right away, inside answerAll().
  ProviderScope scope(platform);  // no poster: continuations run where the store answers

  CanvasNotifier& canvas = scope.read(canvasProvider);
  // Reading a provider twice returns the same holder.
  EXPECT_EQ(&scope.read(canvasProvider), &canvas);
  // The first diagram's width follows from the 200 logical width given to the platform.
  EXPECT_EQ(canvas.state()->diagrams()->at(0)->width(), 150);

  EXPECT_EQ(scope.read(themeModeProvider).state(), ThemeMode::system);
  store->answerAll();
  EXPECT_EQ(scope.read(themeModeProvider).state(), ThemeMode::dark);

  EXPECT_EQ(scope.read(uiStateProvider).state()->selectedDiagramId(), std::nullopt);
  EXPECT_EQ(scope.read(clipboardProvider).state(), ClipboardState::empty());
  EXPECT_EQ(scope.read(tutorialProvider).state(), std::nullopt);
}

TEST(ProvidersTest, HoldersWorkWithoutPlatformServices) {
  ProviderScope scope;
  // Without a view metric, the first diagram is 400 wide.
  EXPECT_EQ(scope.read(canvasProvider).state()->diagrams()->at(0)->width(), 400);
  auto& theme = scope.read(themeModeProvider);
  bool done = false;
  // Without a store, the cycle finishes at once, moving the mode from system to light and calling
  // back.
  theme.cycle([&] { done = true; });
  EXPECT_TRUE(done);
  EXPECT_EQ(theme.state(), ThemeMode::light);
}

}  // namespace
}  // namespace korvi
