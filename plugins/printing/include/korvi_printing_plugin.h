// Printing: registered so that the module finds its channel; answers every call with an error.
#ifndef KORVI_PRINTING_PLUGIN_H_
#define KORVI_PRINTING_PLUGIN_H_

#include "korvi_engine.h"
#include "korvi_plugin_export.h"

#ifdef __cplusplus
extern "C" {
#endif  // include guard

// The name under which the runner asks the engine for its registrar.
#define KORVI_PRINTING_PLUGIN_NAME "KorviPrintingPlugin"
#define KORVI_PRINTING_CHANNEL "korvi/printing"

KORVI_PLUGIN_EXPORT void KorviPrintingPluginRegister(KorviPluginRegistrarRef registrar);

#ifdef __cplusplus
}  // extern "C"
#endif  // include guard

#endif  // include guard
