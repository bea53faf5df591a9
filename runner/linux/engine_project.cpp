/*
 * Builds an EngineProject from one base folder and turns it into engine creation properties. The
 * properties borrow the project's strings only for the KorviEngineCreate call.
 */
#include "engine_project.h"

EngineProject EngineProject::fromBaseFolder(const std::string& base) {
  EngineProject project;
  project.assetsPath = base + "/assets";
  project.icuDataPath = base + "/icudtl.dat";
  project.modulePath = base + "/app.so";
  return project;
}

KorviEngineRef EngineProject::createEngine() const {
  // argv holds pointers into entrypointArguments, so it stays valid only while this project is
  // unchanged.
  std::vector<const char*> argv;
  for (const std::string& arg : entrypointArguments) argv.push_back(arg.c_str());
  KorviEngineProperties properties{};
  properties.assets_path = assetsPath.c_str();
  properties.icu_data_path = icuDataPath.c_str();
  properties.module_path = modulePath.c_str();
  properties.entrypoint = entrypointName.c_str();
  properties.entrypoint_argc = static_cast<int>(argv.size());
  // An empty argument list is passed as null rather than as a pointer into an empty vector.
  properties.entrypoint_argv = argv.empty() ? nullptr : argv.data();
  for (size_t i = 0; i < settings.size(); ++i) properties.settings[i] = settings[i];
  return KorviEngineCreate(&properties);
}

std::vector<std::string> collectEntrypointArguments(int argc, const char* const* argv) {
  std::vector<std::string> arguments;
  // Starts at 1 to skip the program name, and a null entry becomes an empty string; for example,
  // argc 3 gives two strings.
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i] ? argv[i] : "");
  return arguments;
}
