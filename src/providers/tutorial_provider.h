#pragma once

#include <optional>

#include "state/provider.h"
#include "state/state_notifier.h"

namespace korvi {

// The guided tour's current step, counted from 0, or none while no tour runs.
// The step list and its end belong to the tour overlay.
class TutorialNotifier : public StateNotifier<std::optional<int>> {
 public:
  TutorialNotifier();

  void start();    // step 0, also during a tour
  void advance();  // next step, if a tour runs
  void back();     // previous step, if a tour runs and is past step 0
  void finish();   // no tour
};

extern const Provider<TutorialNotifier> tutorialProvider;

}  // namespace korvi
