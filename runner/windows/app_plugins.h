#ifndef RUNNER_WINDOWS_APP_PLUGINS_H_
#define RUNNER_WINDOWS_APP_PLUGINS_H_

// The registration entries of the four native plug-in libraries and the names under
// which they ask for their registrars, as the plug-ins' own headers declare them.
// Each library defines KORVI_PLUGIN_BUILDING for its own entry; the runner imports
// all four.

#include "korvi_engine.h"

#ifdef KORVI_PLUGIN_BUILDING
#  define KORVI_PLUGIN_API __declspec(dllexport)
#else
#  define KORVI_PLUGIN_API __declspec(dllimport)
#endif

#define KORVI_CLIPBOARD_IMAGE_PLUGIN_NAME "KorviClipboardImagePlugin"
#define KORVI_PRINTING_PLUGIN_NAME "KorviPrintingPlugin"
#define KORVI_SHARING_PLUGIN_NAME "KorviSharingPlugin"
#define KORVI_LINK_OPENING_PLUGIN_NAME "KorviLinkOpeningPlugin"

#ifdef __cplusplus
extern "C" {
#endif

KORVI_PLUGIN_API void KorviClipboardImagePluginRegister(KorviPluginRegistrarRef registrar);
KORVI_PLUGIN_API void KorviPrintingPluginRegister(KorviPluginRegistrarRef registrar);
KORVI_PLUGIN_API void KorviSharingPluginRegister(KorviPluginRegistrarRef registrar);
KORVI_PLUGIN_API void KorviLinkOpeningPluginRegister(KorviPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif

#endif  // RUNNER_WINDOWS_APP_PLUGINS_H_
