#include "net/proto_dynamic.h"

namespace Mox::Dravel {

bool ProtoDynamic::AcceptBuffer(const std::uint8_t* buffer, std::uint32_t startPos,
                                std::uint32_t msgLength) {
  if (buffer == nullptr || msgLength < ProtoHeader::kHeaderLength) return false;
  const std::uint8_t* frame = buffer + startPos;
  _header.length = msgLength;
  _header.cseq = ReadBigEndian32(frame + 16);
  _header.sseq = ReadBigEndian32(frame + 20);
  _header.flag = ReadBigEndian32(frame + 24);
  const std::uint32_t payloadLength = msgLength - ProtoHeader::kHeaderLength;
  // An empty payload is none, never the previous message's bytes.
  if (payloadLength == 0) {
    _buffer.reset();
    return true;
  }
  // Exactly the payload: a longer reused array would hand zeros or an older payload's tail on;
  // the vector keeps its capacity, so the reuse stays.
  if (!_buffer) _buffer.emplace();
  _buffer->assign(frame + ProtoHeader::kHeaderLength, frame + msgLength);
  return true;
}

void ProtoDynamic::Dispose() {
  _buffer.reset();
  SetUsing(false);
}

}  // namespace Mox::Dravel
