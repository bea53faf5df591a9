// Starts the engine with a UI module and ends: engine_probe MODULE ASSETS_DIR.
// The module does its work in its entry point; the exit code says whether the
// engine could be created.
#include <cstdio>

#include "korvi_engine.h"

#if defined(_WIN32)
#  define KORVI_PROBE_MAIN wmain
using ArgChar = wchar_t;
#else
#  define KORVI_PROBE_MAIN main
using ArgChar = char;
#endif

int KORVI_PROBE_MAIN(int argc, ArgChar** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: engine_probe MODULE ASSETS_DIR\n");
    return 2;
  }
  KorviEngineProperties properties{};
  properties.module_path = argv[1];
  properties.assets_path = argv[2];
  KorviEngineRef engine = KorviEngineCreate(&properties);
  if (!engine) return 1;
  KorviEngineDestroy(engine);
  return 0;
}
