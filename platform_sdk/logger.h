#pragma once

#include <string_view>

namespace CorvelFramework {

// The SDK's tagged lines: "[Corvel]:" and the message, at the information level.
class Logger {
 public:
  static constexpr std::string_view kTypeName = "CorvelFramework.Logger";
  static constexpr std::string_view kTag = "[Corvel]:";

  static void i(std::string_view msg);
  static void d(std::string_view msg);
};

}  // namespace CorvelFramework
