#pragma once

#include "state/state_notifier.h"

namespace korvi {

// Raised while an image of a diagram is being captured, so that the views leave
// out what does not belong in an exported picture (selection emphasis, split
// handles). Listeners hear every change at once; setting the held value again
// tells nobody.
class ExportFlag : public StateNotifier<bool> {
 public:
  ExportFlag() : StateNotifier<bool>(false) {}
  bool value() const { return state(); }
  void set(bool exporting) { setState(exporting); }

  // Each capture raises the flag once and lowers it once: it stays raised while
  // any capture is recording its frames.
  void raise() {
    ++pending_;
    setState(true);
  }
  void lower() {
    if (pending_ > 0 && --pending_ == 0) setState(false);
  }

 private:
  int pending_ = 0;
};

// The one flag of the run, created on first use.
ExportFlag& exportingNotifier();

}  // namespace korvi
