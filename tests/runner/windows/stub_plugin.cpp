// A native plug-in library for the runner tests: its registration entry, named by
// KORVI_STUB_PLUGIN_ENTRY, claims a channel of the same name on the registrar's
// messenger, as a real plug-in does, so that the engine's log shows which entry
// got which registrar.
#include "app_plugins.h"

#define KORVI_STRINGIFY_(x) #x
#define KORVI_STRINGIFY(x) KORVI_STRINGIFY_(x)

namespace {

void Answer(KorviMessengerRef messenger, const uint8_t*, size_t, KorviMessageResponseHandle response,
            void*) {
  KorviMessengerSendResponse(messenger, response, nullptr, 0);
}

}  // namespace

extern "C" void KORVI_STUB_PLUGIN_ENTRY(KorviPluginRegistrarRef registrar) {
  KorviMessengerSetMessageHandler(KorviPluginRegistrarGetMessenger(registrar),
                                  KORVI_STRINGIFY(KORVI_STUB_PLUGIN_ENTRY), &Answer, nullptr);
}
