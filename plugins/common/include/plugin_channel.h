// A method channel served by a plug-in: calls decoded, replies encoded with the
// engine's codec.
#ifndef KORVI_PLUGIN_CHANNEL_H_
#define KORVI_PLUGIN_CHANNEL_H_

#include <string>

#include "korvi_codec.h"
#include "korvi_engine.h"

namespace korvi::plugins {

using MethodHandler = codec::MethodReply (*)(const codec::MethodCall& call);

struct Channel {
  const char* name;
  MethodHandler handle;
};

// Serves channel on the registrar's messenger. The engine keeps a pointer to
// channel: give it one with static storage.
void serve(KorviPluginRegistrarRef registrar, const Channel& channel);

codec::MethodReply errorReply(std::string code, std::string message);

// The answer of a channel whose methods do nothing on this platform.
codec::MethodReply notImplemented(const codec::MethodCall& call);

}  // namespace korvi::plugins

#endif  // KORVI_PLUGIN_CHANNEL_H_
