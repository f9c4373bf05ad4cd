#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Mox::Dravel {

// Descrambles script bytes written with the "NB" signature: the payload after it is combined
// by exclusive or with one key byte derived from its length. Nothing calls it (the script
// loader reads scripts as they are) and scripts cannot reach it.
class LuaEncryptUtil {
 public:
  static constexpr std::uint8_t kSignature[2] = {'N', 'B'};

  // Bytes without the signature, fewer than two included, come back unchanged.
  static std::vector<std::uint8_t> GetDecryptBytes(const std::vector<std::uint8_t>& bytes);
  // The key rule, shared with whatever writes such scripts.
  static std::uint8_t PayloadKey(std::size_t payloadLength);
};

}  // namespace Mox::Dravel
