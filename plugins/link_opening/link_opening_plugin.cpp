/*
 * Serves the link-opening channel from static storage; every call gets a not_implemented error
 * reply.
 */
#include "korvi_link_opening_plugin.h"
#include "plugin_channel.h"

static const korvi::plugins::Channel kChannel{KORVI_LINK_OPENING_CHANNEL, korvi::plugins::notImplemented};

void KorviLinkOpeningPluginRegister(KorviPluginRegistrarRef registrar) { korvi::plugins::serve(registrar, kChannel); }
