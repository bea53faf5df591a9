#ifndef RUNNER_WINDOWS_PLUGIN_REGISTRANT_H_
#define RUNNER_WINDOWS_PLUGIN_REGISTRANT_H_

#include "engine_client.h"

// Registers the native plug-ins with a new engine, each under its own name.
void RegisterAppPlugins(Engine* engine);

#endif  // RUNNER_WINDOWS_PLUGIN_REGISTRANT_H_
