/*
 * Serves the printing channel from static storage; every call gets a not_implemented error reply.
 */
#include "korvi_printing_plugin.h"
#include "plugin_channel.h"

static const korvi::plugins::Channel kChannel{KORVI_PRINTING_CHANNEL, korvi::plugins::notImplemented};

void KorviPrintingPluginRegister(KorviPluginRegistrarRef registrar) { korvi::plugins::serve(registrar, kChannel); }
