#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace CorvelFramework {

// The platform handler's answers turned into statistics events and into results of module
// "platform_sdk" for the SDK's result callback. Main thread only.
class CVPlatformCallback {
 public:
  static constexpr std::string_view kTypeName = "CorvelFramework.CVPlatformCallback";
  using Text = std::optional<std::string>;

  static void CorvelInitPlatform(std::int64_t ret, const Text& param);
  // On 200 the result is param unchanged, after the game data took the members of sucObj's
  // Base64 "cvdk_ticket"; Error when sucObj holds no readable ticket (event 5002 is sent first).
  static void CorvelLoginPlatform(std::int64_t ret, const Text& param, const Text& sucObj);
  static void CorvelPayOrderIdPlatform(std::int64_t ret, const Text& param);
  static void CorvelPayPlatform(std::int64_t ret, const Text& param);
  static void CorvelLogoutPlatform(std::int64_t ret, const Text& param);
  static void CommonCallback(const std::string& func, std::int64_t ret, const Text& msg,
                             const Text& result);
  static void callback(const std::string& func, const std::string& result);
};

}  // namespace CorvelFramework
