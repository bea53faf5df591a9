// Sharing: registered so that the module finds its channel; answers every call with an error.
#ifndef KORVI_SHARING_PLUGIN_H_
#define KORVI_SHARING_PLUGIN_H_

#include "korvi_engine.h"
#include "korvi_plugin_export.h"

#ifdef __cplusplus
extern "C" {
#endif  // include guard

// The name under which the runner asks the engine for its registrar.
#define KORVI_SHARING_PLUGIN_NAME "KorviSharingPlugin"
#define KORVI_SHARING_CHANNEL "korvi/sharing"

KORVI_PLUGIN_EXPORT void KorviSharingPluginRegister(KorviPluginRegistrarRef registrar);

#ifdef __cplusplus
}  // extern "C"
#endif  // include guard

#endif  // include guard
