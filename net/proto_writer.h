#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace Mox::Dravel {

// Writes client frames: the header big-endian, then the payload. Reuses one growing stream for
// every frame. Main thread only.
class ProtoWriter {
 public:
  std::vector<std::uint8_t> write(std::uint32_t protoId, std::int64_t userId, std::uint32_t cseq,
                                  std::uint32_t sseq, std::uint32_t flag,
                                  std::span<const std::uint8_t> data);

 private:
  void WriteBigEndian(std::uint64_t value, int bytes);

  std::vector<std::uint8_t> _stream;
};

}  // namespace Mox::Dravel
