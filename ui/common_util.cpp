/*
 * Computes SHA-256 and HMAC-SHA256 with OpenSSL's one-shot calls and turns the raw bytes into
 * text, hex for the first and Base64 for the second. Each call works on its own buffers, so the
 * methods share no state.
 */
#include "ui/common_util.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>
#include <stdexcept>

namespace Mox::Dravel {

std::string CommonUtil::SHA256(const std::string& str) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  if (EVP_Digest(str.data(), str.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("CommonUtil.SHA256: the digest failed");
  }
  std::string hex(length * 2, '0');
  static constexpr char kDigits[] = "0123456789abcdef";
  for (unsigned int i = 0; i < length; ++i) {
    // High half first: byte 0xba becomes b, then a.
    hex[2 * i] = kDigits[digest[i] >> 4];
    hex[2 * i + 1] = kDigits[digest[i] & 0xf];
  }
  return hex;
}

std::string CommonUtil::HmacSHA256(const std::string& str, const std::string& signKey) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> mac{};
  unsigned int length = 0;
  if (HMAC(EVP_sha256(), signKey.data(), static_cast<int>(signKey.size()),
           reinterpret_cast<const unsigned char*>(str.data()), str.size(), mac.data(),
           &length) == nullptr) {
    throw std::runtime_error("CommonUtil.HmacSHA256: the digest failed");
  }
  // Four characters per three bytes, rounded up, and the terminator EVP_EncodeBlock writes.
  std::string encoded(4 * ((length + 2) / 3) + 1, '\0');
  // For the 32-byte MAC the buffer holds 45 characters; the call returns 44, without the
  // terminator, and the resize below cuts that last one off.
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()), mac.data(),
                                      static_cast<int>(length));
  encoded.resize(static_cast<std::size_t>(written));
  return encoded;
}

}  // namespace Mox::Dravel
