// RegisterAppPlugins against a recording stand-in of the engine and the plug-ins.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated_plugin_registrant.h"
#include "korvi_clipboard_image_plugin.h"
#include "korvi_link_opening_plugin.h"
#include "korvi_printing_plugin.h"
#include "korvi_sharing_plugin.h"

namespace {

// calls logs each registration as "plug-in with name"; askedNames logs the requested registrar
// names in order; registrars holds one fixed handle per request.
std::vector<std::string> calls;
std::vector<std::string> askedNames;
KorviPluginRegistrarRef registrars[8];

KorviPluginRegistrarRef registrarFor(const std::string& name) {
  askedNames.push_back(name);
  // The n-th request gets registrars[n-1], so at most eight requests fit.
  return registrars[askedNames.size() - 1];
}

// Maps a handle back to the name it was handed out for, so the log shows which registrar each
// plug-in received; a handle never handed out is logged as unknown.
void registered(const char* plugin, KorviPluginRegistrarRef registrar) {
  for (size_t i = 0; i < askedNames.size(); ++i)
    if (registrars[i] == registrar) {
      calls.push_back(std::string(plugin) + " with " + askedNames[i]);
      return;
    }
  calls.push_back(std::string(plugin) + " with an unknown registrar");
}

}  // namespace

extern "C" {
// These extern "C" definitions take the place of the engine and plug-in functions
// RegisterAppPlugins calls, so the test records the calls with no engine present.
KorviPluginRegistrarRef KorviEngineGetPluginRegistrar(KorviEngineRef, const char* name) {
  return registrarFor(name);
}
void KorviClipboardImagePluginRegister(KorviPluginRegistrarRef r) { registered("clipboard", r); }
void KorviPrintingPluginRegister(KorviPluginRegistrarRef r) { registered("printing", r); }
void KorviSharingPluginRegister(KorviPluginRegistrarRef r) { registered("sharing", r); }
void KorviLinkOpeningPluginRegister(KorviPluginRegistrarRef r) { registered("link opening", r); }
}

TEST(RegisterAppPlugins, RegistersTheFourPlugInsInOrderEachWithItsOwnRegistrar) {
  // Distinct handles 0x1000 + i, so a plug-in given another plug-in's registrar shows up under the
  // wrong name.
  for (size_t i = 0; i < std::size(registrars); ++i)
    registrars[i] = reinterpret_cast<KorviPluginRegistrarRef>(static_cast<uintptr_t>(0x1000 + i));
  // The engine handle is only passed through to the recording functions, which ignore it.
  RegisterAppPlugins(reinterpret_cast<KorviEngineRef>(uintptr_t{0x42}));
  EXPECT_EQ(askedNames, (std::vector<std::string>{
                            KORVI_CLIPBOARD_IMAGE_PLUGIN_NAME, KORVI_PRINTING_PLUGIN_NAME,
                            KORVI_SHARING_PLUGIN_NAME, KORVI_LINK_OPENING_PLUGIN_NAME}));
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "clipboard with " KORVI_CLIPBOARD_IMAGE_PLUGIN_NAME,
                       "printing with " KORVI_PRINTING_PLUGIN_NAME,
                       "sharing with " KORVI_SHARING_PLUGIN_NAME,
                       "link opening with " KORVI_LINK_OPENING_PLUGIN_NAME}));
}
