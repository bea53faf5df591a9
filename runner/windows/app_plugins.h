#ifndef RUNNER_WINDOWS_APP_PLUGINS_H_
#define RUNNER_WINDOWS_APP_PLUGINS_H_

// The registration entries of the four native plug-in libraries. Each library
// defines KORVI_PLUGIN_BUILDING for its own entry; the runner imports all four.

#include "korvi_engine.h"

#ifdef KORVI_PLUGIN_BUILDING
#  define KORVI_PLUGIN_API __declspec(dllexport)
#else
#  define KORVI_PLUGIN_API __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

KORVI_PLUGIN_API void ClipboardImagePluginRegisterWithRegistrar(KorviPluginRegistrarRef registrar);
KORVI_PLUGIN_API void PrintingPluginRegisterWithRegistrar(KorviPluginRegistrarRef registrar);
KORVI_PLUGIN_API void SharingPluginRegisterWithRegistrar(KorviPluginRegistrarRef registrar);
KORVI_PLUGIN_API void LinkOpeningPluginRegisterWithRegistrar(KorviPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif

#endif  // RUNNER_WINDOWS_APP_PLUGINS_H_
