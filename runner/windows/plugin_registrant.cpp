#include "plugin_registrant.h"

#include "app_plugins.h"

void RegisterAppPlugins(Engine* engine) {
  ClipboardImagePluginRegisterWithRegistrar(engine->GetRegistrarForPlugin("ClipboardImagePlugin"));
  PrintingPluginRegisterWithRegistrar(engine->GetRegistrarForPlugin("PrintingPlugin"));
  SharingPluginRegisterWithRegistrar(engine->GetRegistrarForPlugin("SharingPlugin"));
  LinkOpeningPluginRegisterWithRegistrar(engine->GetRegistrarForPlugin("LinkOpeningPlugin"));
}
