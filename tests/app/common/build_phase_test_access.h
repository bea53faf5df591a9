#pragma once

// What tests and benchmarks read of a scene's build phase beyond its interface.

#include "toolkit/build_phase.h"

#include <cstddef>

namespace korvi {

struct BuildPhaseTestAccess {
  // The root passes the phase has run that laid anything out.
  static std::size_t rootPasses(const BuildPhase& phase) { return phase.rootPasses_; }
};

}  // namespace korvi
