/*
 * Routes each message to the one handler of its channel and gives it a response handle that is
 * only an id into pending_. respond looks the id up and erases it, so each message is answered at
 * most once. A channel without a handler is answered at once with an empty reply.
 */
#include "messenger.h"

#include <cstdio>
#include <memory>

void KorviMessenger_::setHandler(const std::string& channel, Handler handler) {
  if (handler)
    handlers_[channel] = std::make_shared<Handler>(std::move(handler));
  else
    handlers_.erase(channel);
}

bool KorviMessenger_::send(const std::string& channel, const uint8_t* message, size_t size,
                           KorviBinaryReply reply, void* userData) {
  auto it = handlers_.find(channel);
  if (it == handlers_.end()) {
    if (reply) reply(nullptr, 0, userData);
    return false;
  }
  // Ids start at 1 and only grow, so no handle is null.
  const uintptr_t id = nextResponseId_++;
  // Registered before the handler runs, so a handler that responds synchronously finds its entry.
  pending_[id] = PendingReply{reply, userData};
  // Held by a copy: the handler may replace itself while it runs.
  std::shared_ptr<Handler> handler = it->second;
  (*handler)(message, size, reinterpret_cast<KorviMessageResponseHandle>(id));
  return true;
}

bool KorviMessenger_::respond(KorviMessageResponseHandle response, const uint8_t* data,
                              size_t size) {
  auto it = pending_.find(reinterpret_cast<uintptr_t>(response));
  if (it == pending_.end()) {
    std::fprintf(stderr, "korvi_engine: response to an unknown or answered message ignored.\n");
    return false;
  }
  // Copied and erased before the reply runs, so a reply that sends or responds again finds
  // pending_ consistent.
  const PendingReply pending = it->second;
  pending_.erase(it);
  if (pending.reply) pending.reply(data, size, pending.userData);
  return true;
}
