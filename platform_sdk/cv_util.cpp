/*
 * Supplies identity, time, signing and query text to the rest of the SDK. The device id and cookie
 * are made from OpenSSL random bytes on first use and then read back from the player preferences,
 * so they stay the same across runs while those are kept. Signing computes an HMAC-SHA256 and
 * encodes it as Base64. Times are whole seconds from the system clock unless SetClock has
 * installed another.
 */
#include "platform_sdk/cv_util.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <algorithm>
#include <stdexcept>

#include "platform/engine/format.h"
#include "platform/engine/log.h"
#include "platform/engine/player_prefs.h"
#include "platform_sdk/text_form.h"

namespace CorvelBasecore {
namespace {

CVUtil::Clock& ClockInUse() {
  static CVUtil::Clock clock;
  return clock;
}

std::vector<unsigned char> RandomBytes(std::size_t count) {
  std::vector<unsigned char> bytes(count);
  // A failed draw raises, so callers do not go on with zero-filled bytes.
  if (count > 0 && RAND_bytes(bytes.data(), static_cast<int>(count)) != 1) {
    throw std::runtime_error("no random bytes available");
  }
  return bytes;
}

bool Unreserved(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
         (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' || byte == '.' || byte == '~';
}

std::string EscapeDataString(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  for (const char c : text) {
    // The unsigned value matters: a char above 127 may be negative, and shifting it would index
    // outside kHex. A space becomes %20 and ä becomes %C3%A4.
    const auto byte = static_cast<unsigned char>(c);
    if (Unreserved(byte)) {
      escaped += c;
    } else {
      escaped += '%';
      escaped += kHex[byte >> 4];
      escaped += kHex[byte & 0x0f];
    }
  }
  return escaped;
}

}  // namespace

// Sets made to tell the caller whether the value is new. Stored text that is empty counts as
// missing and is replaced.
std::string CVUtil::Stored(const char* key, const std::function<std::string()>& make, bool& made) {
  std::string value = engine::PlayerPrefs::GetString(key);
  made = value.empty();
  if (made) {
    value = make();
    engine::PlayerPrefs::SetString(key, value);
    engine::PlayerPrefs::Save();
  }
  return value;
}

std::string CVUtil::GetDeviceId() {
  bool made = false;
  const std::string id = Stored(
      kDeviceIdKey, [] { return "5_0_0_0_0_" + NewGuid() + "_0"; }, made);
  if (made) engine::Debug::Log("-------new DeviceId:" + id);
  engine::Debug::Log("-------GetDeviceId:" + id);
  return id;
}

std::string CVUtil::DeviceCookie(int length) {
  // 52 * 4 = 208: bytes from 208 up are drawn again, so every letter has the same chance.
  static constexpr unsigned kLetters = 52;
  static constexpr unsigned kUniformBelow = 256 / kLetters * kLetters;
  std::string cookie;
  // A pass may fall short when bytes are dropped, so drawing goes on until the length is reached.
  // Byte 30 gives index 30 and the letter E; byte 60 gives index 8 and the letter i.
  while (static_cast<int>(cookie.size()) < length) {
    for (const unsigned char byte : RandomBytes(static_cast<std::size_t>(length))) {
      if (byte >= kUniformBelow || static_cast<int>(cookie.size()) == length) continue;
      const unsigned index = byte % kLetters;
      cookie += index < 26 ? static_cast<char>('a' + index) : static_cast<char>('A' + index - 26);
    }
  }
  return cookie;
}

reflect::Map CVUtil::getSDK() {
  reflect::Map sdk;
  sdk.Set("device_id", GetDeviceId());
  bool made = false;
  sdk.Set("device_cookie",
          Stored(
              kDeviceCookieKey, [] { return DeviceCookie(kDeviceCookieLength); }, made));
  return sdk;
}

std::int64_t CVUtil::Timestamp() {
  const auto now = ClockInUse() ? ClockInUse()() : std::chrono::system_clock::now();
  return std::chrono::floor<std::chrono::seconds>(now.time_since_epoch()).count();
}

std::string CVUtil::GetTimestamp() {
  return std::to_string(Timestamp());
}

std::optional<std::string> CVUtil::AssembleParam(const std::optional<reflect::Map>& parameters,
                                                 bool urlEncode) {
  // Empty input ends here, so the query below has at least one trailing & for pop_back to remove.
  if (!parameters || parameters->empty()) return std::nullopt;
  std::vector<const reflect::Map::Entry*> entries;
  for (const auto& entry : *parameters) entries.push_back(&entry);
  // Sorting by key makes the text independent of insertion order: b=2 and a=1 give a=1&b=2. The
  // pointers stay valid because parameters is not changed.
  std::sort(entries.begin(), entries.end(),
            [](const auto* a, const auto* b) { return a->first < b->first; });
  std::string query;
  for (const auto* entry : entries) {
    const std::string value = CorvelFramework::TextForm(entry->second);
    query += entry->first + "=" + (urlEncode ? EscapeDataString(value) : value) + "&";
  }
  query.pop_back();
  return query;
}

std::string CVUtil::BASE64HMACSHA256(const std::string& message, const std::string& secretKey) {
  const std::vector<std::uint8_t> mac = CalculateHMACSHA256(message, secretKey);
  // The 32 bytes of the MAC give 4 * (34 / 3) = 44 characters. EVP_EncodeBlock also writes a
  // closing zero, which lands on the string's own terminator.
  std::string encoded(4 * ((mac.size() + 2) / 3), '\0');
  EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()), mac.data(),
                  static_cast<int>(mac.size()));
  return encoded;
}

std::vector<std::uint8_t> CVUtil::CalculateHMACSHA256(const std::string& message,
                                                      const std::string& secretKey) {
  std::vector<std::uint8_t> mac(EVP_MAX_MD_SIZE);
  unsigned int length = 0;
  if (HMAC(EVP_sha256(), secretKey.data(), static_cast<int>(secretKey.size()),
           reinterpret_cast<const unsigned char*>(message.data()), message.size(), mac.data(),
           &length) == nullptr) {
    throw std::runtime_error("HMAC-SHA256 failed");
  }
  // The buffer starts at the largest digest size and is cut to the 32 bytes that SHA-256 writes.
  mac.resize(length);
  return mac;
}

std::string CVUtil::ErrorMsg(int code, const std::string& msg) {
  return engine::Format("[{0}]{1}", code, msg);
}

void CVUtil::SetClock(Clock clock) {
  // Passing an empty clock brings back the system clock.
  ClockInUse() = std::move(clock);
}

std::string CVUtil::NewGuid() {
  std::vector<unsigned char> bytes = RandomBytes(16);
  // The masks keep the random low bits and fix the high ones: 0xAB becomes 0x4B here, and 0xFF in
  // byte 8 becomes 0xBF.
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);  // version 4
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
  static constexpr char kHex[] = "0123456789abcdef";
  std::string guid;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Dashes before bytes 4, 6, 8 and 10 give groups of 8, 4, 4, 4 and 12 digits, 36 characters in
    // all.
    if (i == 4 || i == 6 || i == 8 || i == 10) guid += '-';
    guid += kHex[bytes[i] >> 4];
    guid += kHex[bytes[i] & 0x0f];
  }
  return guid;
}

}  // namespace CorvelBasecore
