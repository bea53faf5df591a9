/*
 * Registers the four native plug-ins with the engine wrapper, fetching each registrar by its
 * plug-in's name, in the same order as the Linux runner.
 */
#include "plugin_registrant.h"

#include "app_plugins.h"

void RegisterAppPlugins(Engine* engine) {
  KorviClipboardImagePluginRegister(
      engine->GetRegistrarForPlugin(KORVI_CLIPBOARD_IMAGE_PLUGIN_NAME));
  KorviPrintingPluginRegister(engine->GetRegistrarForPlugin(KORVI_PRINTING_PLUGIN_NAME));
  KorviSharingPluginRegister(engine->GetRegistrarForPlugin(KORVI_SHARING_PLUGIN_NAME));
  KorviLinkOpeningPluginRegister(engine->GetRegistrarForPlugin(KORVI_LINK_OPENING_PLUGIN_NAME));
}
