// Opening links: registered so that the module finds its channel; answers every call with an error.
#ifndef KORVI_LINK_OPENING_PLUGIN_H_
#define KORVI_LINK_OPENING_PLUGIN_H_

#include "korvi_engine.h"
#include "korvi_plugin_export.h"

#ifdef __cplusplus
extern "C" {
#endif  // include guard

// The name under which the runner asks the engine for its registrar.
#define KORVI_LINK_OPENING_PLUGIN_NAME "KorviLinkOpeningPlugin"
#define KORVI_LINK_OPENING_CHANNEL "korvi/link_opening"

KORVI_PLUGIN_EXPORT void KorviLinkOpeningPluginRegister(KorviPluginRegistrarRef registrar);

#ifdef __cplusplus
}  // extern "C"
#endif  // include guard

#endif  // include guard
