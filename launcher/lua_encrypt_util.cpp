/*
 * Undoes a length-keyed exclusive-or scramble on script bytes.
 */
#include "launcher/lua_encrypt_util.h"

namespace Mox::Dravel {

std::vector<std::uint8_t> LuaEncryptUtil::GetDecryptBytes(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() < 2 || bytes[0] != kSignature[0] || bytes[1] != kSignature[1]) return bytes;
  std::vector<std::uint8_t> payload(bytes.begin() + 2, bytes.end());
  // The length counted excludes the two signature bytes: 5 input bytes leave a payload of 3, and 3
  // * 31 + 90 gives key 183.
  const std::uint8_t key = PayloadKey(payload.size());
  for (std::uint8_t& byte : payload) byte ^= key;
  return payload;
}

std::uint8_t LuaEncryptUtil::PayloadKey(std::size_t payloadLength) {
  return static_cast<std::uint8_t>((payloadLength * 31 + 0x5A) & 0xFF);
}

}  // namespace Mox::Dravel
