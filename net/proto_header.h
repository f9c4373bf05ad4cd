#pragma once

#include <cstdint>

namespace Mox::Dravel {

// The fixed 28-byte big-endian header in front of every game-server frame, both directions.
struct ProtoHeader {
  static constexpr std::uint32_t kHeaderLength = 28;

  std::uint32_t length = 0;
  std::uint32_t proto = 0;
  std::int64_t userId = 0;
  std::uint32_t cseq = 0;
  std::uint32_t sseq = 0;
  std::uint32_t flag = 0;

  static constexpr std::uint32_t getHeaderLength() { return kHeaderLength; }
};

// Big-endian reads of the header fields, shared by the reassembler and the parser.
inline std::uint32_t ReadBigEndian32(const std::uint8_t* bytes) {
  return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
         (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
}

// The header part every message object shares.
class ProtoBase {
 public:
  static constexpr std::uint32_t getHeaderLength() { return ProtoHeader::kHeaderLength; }

  std::uint32_t protoId() const { return _header.proto; }
  void SetProtoId(std::uint32_t id) { _header.proto = id; }
  std::uint32_t length() const { return _header.length; }
  std::int64_t userId() const { return _header.userId; }
  std::uint32_t cseq() const { return _header.cseq; }
  std::uint32_t sseq() const { return _header.sseq; }
  std::uint32_t flag() const { return _header.flag; }
  std::uint32_t getDataLength() const { return _header.length - ProtoHeader::kHeaderLength; }

 protected:
  ProtoHeader _header;
};

}  // namespace Mox::Dravel
