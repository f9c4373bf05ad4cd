/*
 * Builds a frame in a reused stream, most significant byte first, with the length field counting
 * the header as well as the payload.
 */
#include "net/proto_writer.h"

#include "net/proto_header.h"

namespace Mox::Dravel {

std::vector<std::uint8_t> ProtoWriter::write(std::uint32_t protoId, std::int64_t userId,
                                             std::uint32_t cseq, std::uint32_t sseq,
                                             std::uint32_t flag,
                                             std::span<const std::uint8_t> data) {
  _stream.clear();
  WriteBigEndian(ProtoHeader::kHeaderLength + data.size(), 4);
  WriteBigEndian(protoId, 4);
  WriteBigEndian(static_cast<std::uint64_t>(userId), 8);
  WriteBigEndian(cseq, 4);
  WriteBigEndian(sseq, 4);
  WriteBigEndian(flag, 4);
  _stream.insert(_stream.end(), data.begin(), data.end());
  // Returned as a copy, so the next write can clear the stream without touching this frame.
  return _stream;
}

void ProtoWriter::WriteBigEndian(std::uint64_t value, int bytes) {
  // Four bytes use shifts 24, 16, 8 and 0.
  for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) {
    _stream.push_back(static_cast<std::uint8_t>(value >> shift));
  }
}

}  // namespace Mox::Dravel
