// Puts images on the system clipboard: "writeImage" with {"fileName": an absolute path of a PNG file}.
#ifndef KORVI_CLIPBOARD_IMAGE_PLUGIN_H_
#define KORVI_CLIPBOARD_IMAGE_PLUGIN_H_

#include "korvi_engine.h"
#include "korvi_plugin_export.h"

#ifdef __cplusplus
extern "C" {
#endif  // include guard

// The name under which the runner asks the engine for its registrar.
#define KORVI_CLIPBOARD_IMAGE_PLUGIN_NAME "KorviClipboardImagePlugin"
#define KORVI_CLIPBOARD_IMAGE_CHANNEL "korvi/clipboard_image"

KORVI_PLUGIN_EXPORT void KorviClipboardImagePluginRegister(KorviPluginRegistrarRef registrar);

#ifdef __cplusplus
}  // extern "C"
#endif  // include guard

#endif  // include guard
