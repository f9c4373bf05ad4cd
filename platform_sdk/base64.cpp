/*
 * Wraps OpenSSL's block encoder and decoder, sizing each output string before the call.
 */
#include "platform_sdk/base64.h"

#include <openssl/evp.h>

#include "platform/reflect/error.h"

namespace CorvelFramework {

std::string Base64Encode(const std::string& bytes) {
  // Every started group of three bytes takes four characters: 4 bytes give 8. The encoder also
  // writes a closing zero, which lands on the string's own terminator.
  std::string encoded(4 * ((bytes.size() + 2) / 3), '\0');
  EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()),
                  reinterpret_cast<const unsigned char*>(bytes.data()),
                  static_cast<int>(bytes.size()));
  return encoded;
}

std::string Base64Decode(const std::string& text) {
  if (text.size() % 4 != 0) throw reflect::Error("not Base64: bad length");
  std::string decoded(3 * (text.size() / 4), '\0');
  const int written = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(decoded.data()),
                                      reinterpret_cast<const unsigned char*>(text.data()),
                                      static_cast<int>(text.size()));
  if (written < 0) throw reflect::Error("not Base64");
  // The decoder writes a zero byte for each padding character.
  std::size_t padding = 0;
  while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
  // "QQ==" decodes to 3 bytes with 2 of padding, leaving the single byte "A".
  decoded.resize(static_cast<std::size_t>(written) - padding);
  return decoded;
}

}  // namespace CorvelFramework
