// The engine's standard output streams after the runner opened a console.
#include "korvi_engine.h"

#if defined(_WIN32)
#  include <cstdio>

// The engine may carry a C runtime of its own (a build by another toolchain, or a
// runtime linked in): the runner's reopening of its streams then leaves the
// engine's on the handles the process started with. Reopen them here, in the
// engine's runtime; a stream that cannot be reopened stays as it was.
void KorviEngineResyncOutputStreams(void) {
  FILE* unused = nullptr;
  freopen_s(&unused, "CONOUT$", "w", stdout);
  freopen_s(&unused, "CONOUT$", "w", stderr);
}
#else
// One C runtime per process: the runner's streams are the engine's.
void KorviEngineResyncOutputStreams(void) {}
#endif
