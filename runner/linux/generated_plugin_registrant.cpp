/*
 * Registers the four native plug-ins with an engine, clipboard image first and link opening last.
 * Each uses the registrar the engine returns for that plug-in's name.
 */
#include "generated_plugin_registrant.h"

#include "korvi_clipboard_image_plugin.h"
#include "korvi_link_opening_plugin.h"
#include "korvi_printing_plugin.h"
#include "korvi_sharing_plugin.h"

void RegisterAppPlugins(KorviEngineRef engine) {
  KorviClipboardImagePluginRegister(
      KorviEngineGetPluginRegistrar(engine, KORVI_CLIPBOARD_IMAGE_PLUGIN_NAME));
  KorviPrintingPluginRegister(KorviEngineGetPluginRegistrar(engine, KORVI_PRINTING_PLUGIN_NAME));
  KorviSharingPluginRegister(KorviEngineGetPluginRegistrar(engine, KORVI_SHARING_PLUGIN_NAME));
  KorviLinkOpeningPluginRegister(
      KorviEngineGetPluginRegistrar(engine, KORVI_LINK_OPENING_PLUGIN_NAME));
}
