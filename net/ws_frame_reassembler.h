#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <unordered_map>

#include "net/msg_recv_buffer.h"
#include "net/proto_dynamic.h"

namespace Mox::Dravel {

// Reassembles game-server frames from the messages of the WebSocket mode in its own reassembly
// buffer and hands each whole frame over at once, with one reused message object per id. Main
// thread only.
class WsFrameReassembler {
 public:
  enum class Outcome {
    Consumed,  // every byte was taken; an unfinished frame waits for the next message
    Invalid,   // a frame length outside 28 to 1048576 (see invalidLength)
    Stopped,   // the handler asked to stop; the rest of the message was dropped
  };
  // Returns false when the receiver must stop: it closed or replaced the connection.
  using FrameHandler = std::function<bool(ProtoDynamic& message)>;

  // Frames complete in order; frames before an invalid one are handed over first.
  Outcome Append(std::span<const std::uint8_t> bytes, const FrameHandler& handler);
  void Reset() { _msgBuffer.Reset(); }
  std::uint32_t invalidLength() const { return _invalidLength; }
  const MsgRecvBuffer& buffer() const { return _msgBuffer; }

 private:
  enum class FramesOutcome { NeedMore, Invalid, Stopped };
  FramesOutcome HandOverCompleteFrames(const FrameHandler& handler);
  ProtoDynamic& MessageFor(std::uint32_t protoId);

  MsgRecvBuffer _msgBuffer;
  std::unordered_map<std::uint32_t, std::unique_ptr<ProtoDynamic>> _protoCacheDict;
  std::uint32_t _invalidLength = 0;
};

}  // namespace Mox::Dravel
