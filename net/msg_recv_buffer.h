#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace Mox::Dravel {

// The reassembly buffer of one connection: received bytes are appended behind the pending ones
// and whole frames are read in place. Used by one receiver at a time (the session's receive
// worker, under the session's lock).
class MsgRecvBuffer {
 public:
  static constexpr std::int32_t RecvBufferLength = 1049600;
  static constexpr std::int32_t MaxMsgLength = 1048576;
  static constexpr std::int32_t MaxStartPos = 1048576;
  static constexpr std::int32_t kMinMsgLength = 28;

  enum class FrameState { NeedMore, Complete, Invalid };

  MsgRecvBuffer() : _buffer(std::make_unique<std::uint8_t[]>(RecvBufferLength)) {}

  void Reset();
  // Where the next receive writes, after moving the pending bytes to the front once the start
  // position has run past the last possible frame start.
  std::span<std::uint8_t> ReceiveSpace();
  void Commit(std::int32_t received) { recvBytes += received; }
  // Reads the length of the frame at the start position; Complete when all of it is here.
  FrameState PeekFrame();
  // Steps over the frame just read.
  void ConsumeFrame();
  // False when the frame being assembled would not fit behind the start position.
  bool PendingFrameFits() const { return RecvBufferLength - startPos >= msgLength; }
  void _MoveBuffer();

  // The length field at the start position, as read (also when it is invalid).
  std::uint32_t LengthAtStart() const;
  const std::uint8_t* data() const { return _buffer.get(); }

  std::int32_t recvBytes = 0;
  std::int32_t startPos = 0;
  std::int32_t msgLength = 0;

 private:
  std::unique_ptr<std::uint8_t[]> _buffer;
};

}  // namespace Mox::Dravel
