#pragma once

#include <string>

namespace Mox::Dravel {

// Digests for scripts. Any thread.
class CommonUtil {
 public:
  // SHA-256 of the text's bytes (UTF-8), 64 lower-case hex digits.
  static std::string SHA256(const std::string& str);
  // HMAC-SHA256 keyed with signKey's bytes over str's bytes, padded Base64. A failing digest
  // throws std::runtime_error.
  static std::string HmacSHA256(const std::string& str, const std::string& signKey);
  static bool Is64Bit() { return sizeof(void*) == 8; }
};

}  // namespace Mox::Dravel
