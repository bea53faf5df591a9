/*
 * Serves a plug-in's Channel on the engine's messenger. Each message is decoded into a method call
 * and given to the channel's handler, and the reply is encoded and sent back on the message's
 * response handle. The Channel's address travels as the handler's user data, so the Channel must
 * outlive the registration.
 */
#include "plugin_channel.h"

namespace korvi::plugins {
namespace {

void onMessage(KorviMessengerRef messenger, const uint8_t* message, size_t size,
               KorviMessageResponseHandle response, void* userData) {
  const auto* channel = static_cast<const Channel*>(userData);
  const auto call = codec::decodeMethodCall(message, size);
  // Input that does not decode never reaches the handler, but the caller still gets a reply: a
  // bad_call error.
  const codec::MethodReply reply =
      call ? channel->handle(*call) : errorReply("bad_call", "malformed method call");
  const codec::Bytes bytes = codec::encodeReply(reply);
  KorviMessengerSendResponse(messenger, response, bytes.data(), bytes.size());
}

}  // namespace

void serve(KorviPluginRegistrarRef registrar, const Channel& channel) {
  KorviMessengerSetMessageHandler(KorviPluginRegistrarGetMessenger(registrar), channel.name,
                                  onMessage, const_cast<Channel*>(&channel));
}

codec::MethodReply errorReply(std::string code, std::string message) {
  codec::MethodReply reply;
  reply.error = codec::MethodError{std::move(code), std::move(message), codec::Value()};
  return reply;
}

codec::MethodReply notImplemented(const codec::MethodCall&) {
  return errorReply("not_implemented", "not implemented");
}

}  // namespace korvi::plugins
