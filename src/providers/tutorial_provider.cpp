/*
 * Holds the tour step as an optional counter that start, advance, back and finish move, each
 * publishing through setState.
 */
#include "providers/tutorial_provider.h"

#include <limits>

namespace korvi {

TutorialNotifier::TutorialNotifier() : StateNotifier(std::nullopt) {}

void TutorialNotifier::start() { setState(0); }

void TutorialNotifier::advance() {
  // The bound keeps the increment from passing the largest int.
  if (state() && *state() < std::numeric_limits<int>::max()) setState(*state() + 1);
}

void TutorialNotifier::back() {
  if (state() && *state() > 0) setState(*state() - 1);
}

void TutorialNotifier::finish() { setState(std::nullopt); }

const Provider<TutorialNotifier> tutorialProvider([](ProviderScope&) {
  return std::make_unique<TutorialNotifier>();
});

}  // namespace korvi
