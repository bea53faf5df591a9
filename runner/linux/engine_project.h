// The description of the UI module the engine is started from.
#ifndef KORVI_RUNNER_ENGINE_PROJECT_H_
#define KORVI_RUNNER_ENGINE_PROJECT_H_

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "korvi_engine.h"

struct EngineProject {
  std::string assetsPath;
  std::string icuDataPath;
  std::string modulePath;
  std::string entrypointName;  // empty: the module's default entry point
  std::vector<std::string> entrypointArguments;
  std::array<int64_t, 4> settings{};

  // The three paths under one base folder, relative to the executable.
  static EngineProject fromBaseFolder(const std::string& base);

  // Creates the engine; the project must outlive the call only.
  KorviEngineRef createEngine() const;
};

// The arguments after the program name, in order (UTF-8 on Linux already).
std::vector<std::string> collectEntrypointArguments(int argc, const char* const* argv);

#endif  // KORVI_RUNNER_ENGINE_PROJECT_H_
