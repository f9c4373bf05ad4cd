/*
 * Cuts length-prefixed frames out of a byte stream inside one fixed buffer. A receive writes into
 * the space handed out behind the pending bytes and commits its count; PeekFrame and ConsumeFrame
 * then alternate until bytes run short. The msgLength found by the peek is what the consume steps
 * over.
 */
#include "net/msg_recv_buffer.h"

#include <algorithm>
#include <cstring>

#include "net/proto_header.h"

namespace Mox::Dravel {

void MsgRecvBuffer::Reset() {
  recvBytes = 0;
  msgLength = 0;
  startPos = 0;
}

std::span<std::uint8_t> MsgRecvBuffer::ReceiveSpace() {
  if (startPos > MaxStartPos - 1) _MoveBuffer();
  const std::int32_t offset = startPos + recvBytes;
  const std::int32_t size = std::min(RecvBufferLength - offset, MaxMsgLength);
  return {_buffer.get() + offset, static_cast<std::size_t>(size)};
}

std::uint32_t MsgRecvBuffer::LengthAtStart() const {
  return ReadBigEndian32(_buffer.get() + startPos);
}

MsgRecvBuffer::FrameState MsgRecvBuffer::PeekFrame() {
  if (recvBytes <= 3) return FrameState::NeedMore;
  const std::uint32_t length = LengthAtStart();
  // Checked while still unsigned; as a signed value 0xFFFFFFFF would be -1.
  if (length < static_cast<std::uint32_t>(kMinMsgLength) ||
      length > static_cast<std::uint32_t>(MaxMsgLength)) {
    msgLength = 0;
    return FrameState::Invalid;
  }
  msgLength = static_cast<std::int32_t>(length);
  return recvBytes < msgLength ? FrameState::NeedMore : FrameState::Complete;
}

void MsgRecvBuffer::ConsumeFrame() {
  recvBytes -= msgLength;
  startPos += msgLength;
  if (recvBytes == 0) startPos = 0;
  // With more than three bytes left the next PeekFrame reads the next length.
  if (recvBytes <= 3) msgLength = 0;
}

void MsgRecvBuffer::_MoveBuffer() {
  if (recvBytes == 0 || startPos == 0) return;
  // memmove, since the ranges overlap when, say, 100 bytes move down by 10.
  std::memmove(_buffer.get(), _buffer.get() + startPos, static_cast<std::size_t>(recvBytes));
  startPos = 0;
}

}  // namespace Mox::Dravel
