#ifndef KORVI_RUNNER_GENERATED_PLUGIN_REGISTRANT_H_
#define KORVI_RUNNER_GENERATED_PLUGIN_REGISTRANT_H_

#include "korvi_engine.h"

// Registers the native plug-ins with a new engine, in a fixed order.
void RegisterAppPlugins(KorviEngineRef engine);

#endif  // KORVI_RUNNER_GENERATED_PLUGIN_REGISTRANT_H_
