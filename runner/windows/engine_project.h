#ifndef RUNNER_WINDOWS_ENGINE_PROJECT_H_
#define RUNNER_WINDOWS_ENGINE_PROJECT_H_

#include <string>
#include <vector>

// What the engine is started from: where its assets and the UI module lie and what
// the module's entry point gets. The paths are relative; the engine resolves them.
struct EngineProject {
  // The three paths under one base folder, e.g. L"data".
  explicit EngineProject(const std::wstring& baseFolder);

  std::wstring assetsPath;
  std::wstring icuDataPath;
  std::wstring modulePath;
  std::string entrypointName;  // empty: the module's default entry point
  std::vector<std::string> entrypointArguments;
};

#endif  // RUNNER_WINDOWS_ENGINE_PROJECT_H_
