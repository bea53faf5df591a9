// The engine's binary messenger: one handler per named channel, replies matched
// to their requests by an id so that a late or repeated answer cannot touch
// freed memory.
#ifndef KORVI_ENGINE_MESSENGER_H_
#define KORVI_ENGINE_MESSENGER_H_

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "korvi_engine.h"

struct KorviMessenger_ {
 public:
  using Handler = std::function<void(const uint8_t* message, size_t size,
                                     KorviMessageResponseHandle response)>;

  // An empty handler removes the channel's handler.
  void setHandler(const std::string& channel, Handler handler);
  bool send(const std::string& channel, const uint8_t* message, size_t size,
            KorviBinaryReply reply, void* userData);
  // False when the response is unknown (already answered or never issued).
  bool respond(KorviMessageResponseHandle response, const uint8_t* data, size_t size);

 private:
  struct PendingReply {
    KorviBinaryReply reply;
    void* userData;
  };
  std::map<std::string, std::shared_ptr<Handler>> handlers_;
  std::unordered_map<uintptr_t, PendingReply> pending_;
  uintptr_t nextResponseId_ = 1;
};

#endif  // KORVI_ENGINE_MESSENGER_H_
