#include "net/ws_frame_reassembler.h"

#include <algorithm>
#include <cstring>

#include "platform/engine/log.h"

namespace Mox::Dravel {

using engine::Debug;
using engine::LogType;

WsFrameReassembler::Outcome WsFrameReassembler::Append(std::span<const std::uint8_t> bytes,
                                                       const FrameHandler& handler) {
  // A message may be larger than the room behind the pending bytes (several frames, or a frame
  // that began near the end of the buffer): it goes in as pieces that fit, each parsed, and the
  // pending bytes moved to the front, before the next. Nothing is written past the buffer.
  while (!bytes.empty()) {
    const std::span<std::uint8_t> space = _msgBuffer.ReceiveSpace();
    const std::size_t piece = std::min(space.size(), bytes.size());
    std::memcpy(space.data(), bytes.data(), piece);
    _msgBuffer.Commit(static_cast<std::int32_t>(piece));
    bytes = bytes.subspan(piece);
    switch (HandOverCompleteFrames(handler)) {
      case FramesOutcome::Invalid:
        return Outcome::Invalid;
      case FramesOutcome::Stopped:
        return Outcome::Stopped;
      case FramesOutcome::NeedMore:
        break;
    }
    if (!_msgBuffer.PendingFrameFits()) {
      Debug::LogFormat(LogType::Error,
                       "Debug Info: TcpSession.ReceiveCallback: Not enough buffer size: msgLength "
                       "{0} > (buffer total size {1} - buffer startPos {2})",
                       _msgBuffer.msgLength, MsgRecvBuffer::RecvBufferLength, _msgBuffer.startPos);
      _msgBuffer._MoveBuffer();
    }
  }
  return Outcome::Consumed;
}

WsFrameReassembler::FramesOutcome WsFrameReassembler::HandOverCompleteFrames(
    const FrameHandler& handler) {
  while (true) {
    switch (_msgBuffer.PeekFrame()) {
      case MsgRecvBuffer::FrameState::NeedMore:
        return FramesOutcome::NeedMore;
      case MsgRecvBuffer::FrameState::Invalid:
        // The stream cannot be resynchronised after a bad length: start afresh.
        _invalidLength = _msgBuffer.LengthAtStart();
        _msgBuffer.Reset();
        return FramesOutcome::Invalid;
      case MsgRecvBuffer::FrameState::Complete:
        break;
    }
    const std::uint8_t* frame = _msgBuffer.data() + _msgBuffer.startPos;
    const std::uint32_t protoId = ReadBigEndian32(frame + 4);
    ProtoDynamic& message = MessageFor(protoId);
    message.SetProtoId(protoId);
    message.AcceptBuffer(_msgBuffer.data(), static_cast<std::uint32_t>(_msgBuffer.startPos),
                         static_cast<std::uint32_t>(_msgBuffer.msgLength));
    // Consumed before the hand-over: a handler that fails, or that resets the buffer by closing,
    // must not see this frame again.
    _msgBuffer.ConsumeFrame();
    if (!handler(message)) return FramesOutcome::Stopped;
  }
}

// Frames are handed over one at a time on the main thread and never kept queued, so the
// cached object of an id is always free again when the next frame of that id comes.
ProtoDynamic& WsFrameReassembler::MessageFor(std::uint32_t protoId) {
  std::unique_ptr<ProtoDynamic>& cached = _protoCacheDict[protoId];
  if (!cached) cached = std::make_unique<ProtoDynamic>();
  return *cached;
}

}  // namespace Mox::Dravel
