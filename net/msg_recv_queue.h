#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "net/proto_dynamic.h"

namespace Mox::Dravel {

// The receive ring: one producer (the session's receive worker) pushes, one consumer (the main
// thread) pops. One slot stays empty, so it holds at most MaxMsgNum - 1 messages. Reset may run
// on either side and is serialised with Pop by one lock; so is the producer's pause at a full
// ring.
class MsgRecvQueue {
 public:
  static constexpr std::int32_t MaxMsgNum = 1000;

  // False when full; the message is then left untouched.
  bool Push(std::shared_ptr<ProtoDynamic> message);
  // None when empty.
  std::shared_ptr<ProtoDynamic> Pop();
  std::int32_t Count() const;
  bool Full() const { return Count() == MaxMsgNum - 1; }
  // Producer: true when the ring is full, and the producer is then paused until the consumer
  // takes the pause. Checked and marked under the lock Pop takes, so a pop cannot fall between
  // the check and the mark and leave the pause unseen.
  bool PauseIfFull();
  // Consumer, after popping: true once per pause; the caller then resumes the producer.
  bool TakePause();
  // Empties the ring and disposes what it held, so those messages' ids reuse their cached
  // objects again instead of making new copies for ever. Drops a pause.
  void Reset();

 private:
  std::array<std::shared_ptr<ProtoDynamic>, MaxMsgNum> _msgNode;
  std::atomic<std::int32_t> _readIndex{0};
  std::atomic<std::int32_t> _writeIndex{0};
  std::mutex _consumerLock;
  bool _paused = false;
};

}  // namespace Mox::Dravel
