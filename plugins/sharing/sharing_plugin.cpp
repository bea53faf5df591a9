/*
 * Serves the sharing channel from static storage; every call gets a not_implemented error reply.
 */
#include "korvi_sharing_plugin.h"
#include "plugin_channel.h"

static const korvi::plugins::Channel kChannel{KORVI_SHARING_CHANNEL, korvi::plugins::notImplemented};

void KorviSharingPluginRegister(KorviPluginRegistrarRef registrar) { korvi::plugins::serve(registrar, kChannel); }
