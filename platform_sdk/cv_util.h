#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/reflect/value.h"

namespace CorvelBasecore {

// What the SDK's requests share: the installation's device id and cookie in the engine's
// settings store, the Unix time, the sorted query string and the Base64 HMAC-SHA256 signature.
// Signing keys always come from configuration or the handlers. Main thread only.
class CVUtil {
 public:
  static constexpr std::string_view kTypeName = "CorvelBasecore.CVUtil";
  static constexpr const char* kDeviceIdKey = "CORVELdeviceId";
  static constexpr const char* kDeviceCookieKey = "CORVELdeviceCookie";
  static constexpr int kDeviceCookieLength = 11;

  using Clock = std::function<std::chrono::system_clock::time_point()>;

  // The stored device id, made and stored first when missing or empty.
  static std::string GetDeviceId();
  // `length` random ASCII letters, each upper- or lower-case with equal chance.
  static std::string DeviceCookie(int length);
  // {"device_id", "device_cookie"}, in that order; the cookie is made and stored when missing.
  static reflect::Map getSDK();

  static std::int64_t Timestamp();
  static std::string GetTimestamp();

  // key=value pairs joined by "&", keys in byte order, values in their text form (nil as "");
  // with urlEncode each value's UTF-8 bytes as "%XX" but letters, digits and "-_.~". None for
  // none or an empty dictionary.
  static std::optional<std::string> AssembleParam(const std::optional<reflect::Map>& parameters,
                                                  bool urlEncode);

  static std::string BASE64HMACSHA256(const std::string& message, const std::string& secretKey);
  // HMAC-SHA256 keyed with the UTF-8 bytes of secretKey over the UTF-8 bytes of message.
  static std::vector<std::uint8_t> CalculateHMACSHA256(const std::string& message,
                                                       const std::string& secretKey);
  static std::string ErrorMsg(int code, const std::string& msg);

  // Replaces the clock behind Timestamp; an empty clock restores the system's. Host code only.
  static void SetClock(Clock clock);

 private:
  static std::string NewGuid();
  // A stored text, or one made by `make` and saved when the stored one is missing or empty.
  static std::string Stored(const char* key, const std::function<std::string()>& make, bool& made);
};

}  // namespace CorvelBasecore
